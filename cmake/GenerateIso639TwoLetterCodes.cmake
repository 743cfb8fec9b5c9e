# cmake -DINPUT=iso_639-2.json -DOUTPUT=file.cpp -P GenerateIso639TwoLetterCodes.cmake
# Writes the table of Iso639TwoLetterCodes() from iso-codes' ISO 639-2 data: each alpha_3
# and bibliographic code that has an alpha_2, sorted by the three letters.
file(READ "${INPUT}" json)
string(JSON count LENGTH "${json}" "639-2")
math(EXPR last "${count} - 1")
set(pairs)
foreach(i RANGE ${last})
  string(JSON entry GET "${json}" "639-2" ${i})
  string(JSON alpha2 ERROR_VARIABLE noAlpha2 GET "${entry}" alpha_2)
  if(noAlpha2)
    continue()
  endif()
  string(JSON alpha3 GET "${entry}" alpha_3)
  string(JSON bibliographic ERROR_VARIABLE noBibliographic GET "${entry}" bibliographic)
  set(codes ${alpha3})
  if(NOT noBibliographic)
    list(APPEND codes ${bibliographic})
  endif()
  if(NOT alpha2 MATCHES "^[a-z][a-z]$")
    message(FATAL_ERROR "${INPUT}: unexpected alpha_2 \"${alpha2}\"")
  endif()
  foreach(code ${codes})
    if(NOT code MATCHES "^[a-z][a-z][a-z]$")
      message(FATAL_ERROR "${INPUT}: unexpected three-letter code \"${code}\"")
    endif()
    list(APPEND pairs "${code}=${alpha2}")
  endforeach()
endforeach()
list(SORT pairs)
list(REMOVE_DUPLICATES pairs)
if(NOT pairs)
  message(FATAL_ERROR "${INPUT}: no ISO 639-2 code with an ISO 639-1 form")
endif()

set(rows "")
foreach(pair ${pairs})
  string(REPLACE "=" ";" parts "${pair}")
  list(GET parts 0 three)
  list(GET parts 1 two)
  string(APPEND rows "    {\"${three}\", \"${two}\"},\n")
endforeach()
file(WRITE "${OUTPUT}"
"// Generated from ${INPUT} by GenerateIso639TwoLetterCodes.cmake; do not edit.
#include \"text/Iso639TwoLetterCodes.h\"

namespace {

constexpr Iso639TwoLetterCode kCodes[] = {
${rows}};

}  // namespace

std::span<const Iso639TwoLetterCode> Iso639TwoLetterCodes() {
    return kCodes;
}
")
