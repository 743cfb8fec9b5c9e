#include "text/XmltvLanguage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;  // "..."s keeps embedded zero bytes

struct LanguageCase {
    std::string code;
    std::string expected;
};

void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << '"' << c.code << '"';
}

class XmltvLanguageCases : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(XmltvLanguageCases, Maps) {
    EXPECT_EQ(XmltvLanguage(GetParam().code), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, XmltvLanguageCases,
    ::testing::Values(
        // Bibliographic and terminological codes alike.
        LanguageCase{"ger", "de"}, LanguageCase{"deu", "de"}, LanguageCase{"fre", "fr"},
        LanguageCase{"fra", "fr"}, LanguageCase{"eng", "en"}, LanguageCase{"por", "pt"},
        LanguageCase{"dut", "nl"}, LanguageCase{"nld", "nl"}, LanguageCase{"aar", "aa"},
        LanguageCase{"zul", "zu"}, LanguageCase{"ENG", "en"}, LanguageCase{"Ger", "de"},
        // No two-letter form: three lower-case letters, listed in ISO 639-2 or not.
        LanguageCase{"haw", "haw"}, LanguageCase{"MUL", "mul"}, LanguageCase{"qaa", "qaa"},
        LanguageCase{"XyZ", "xyz"},
        // Not three letters: no lang attribute.
        LanguageCase{"EN ", ""}, LanguageCase{"e", ""}, LanguageCase{"", ""},
        LanguageCase{"ge\0"s, ""}, LanguageCase{"engl", ""}, LanguageCase{"e1g", ""},
        LanguageCase{"\xE9ng", ""}, LanguageCase{"en@", ""}, LanguageCase{"`en", ""}));

}  // namespace
