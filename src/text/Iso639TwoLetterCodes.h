#pragma once
#include <span>

// An ISO 639-2 code and the ISO 639-1 code of the same language.
struct Iso639TwoLetterCode {
    char threeLetters[4];
    char twoLetters[3];
};

// Every ISO 639-2 code, terminological and bibliographic, that has an ISO 639-1 form, sorted
// by the three letters. Generated at build time from Debian's iso-codes data.
std::span<const Iso639TwoLetterCode> Iso639TwoLetterCodes();
