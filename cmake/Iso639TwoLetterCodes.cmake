# The ISO 639-2 to 639-1 table of src/text, generated at build time from Debian's iso-codes
# (package iso-codes). It is data, so a cross build uses the build machine's copy.
find_file(EPG_ISO_639_2_JSON iso_639-2.json
          PATHS /usr/share/iso-codes/json
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT EPG_ISO_639_2_JSON)
  message(FATAL_ERROR "iso_639-2.json not found: install Debian's iso-codes")
endif()

function(epg_iso639_table target)
  set(generated ${CMAKE_BINARY_DIR}/generated/text/Iso639TwoLetterCodes.cpp)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/GenerateIso639TwoLetterCodes.cmake)
  add_custom_command(
    OUTPUT ${generated}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${EPG_ISO_639_2_JSON} -DOUTPUT=${generated} -P ${script}
    DEPENDS ${EPG_ISO_639_2_JSON} ${script}
    COMMENT "Generating the ISO 639-2 to 639-1 table"
    VERBATIM)
  target_sources(${target} PRIVATE ${generated})
endfunction()
