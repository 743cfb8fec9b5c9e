#include "text/DecodeAnnexAText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "text/linux/IconvCheck.h"

namespace {

using namespace std::string_literals;  // "..."s keeps embedded zero bytes

const std::string kFffd = "\xEF\xBF\xBD";

// The result replaces whatever the caller's string held.
std::string Decode(std::string_view text, TextCharset defaultCharset = TextCharset::Iso6937) {
    std::string result = "previous content";
    DecodeAnnexAText(text, defaultCharset, result);
    return result;
}

struct DecodeCase {
    const char* name;
    std::string text;
    std::string expected;
    TextCharset defaultCharset = TextCharset::Iso6937;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

std::string CaseName(const ::testing::TestParamInfo<DecodeCase>& info) {
    return info.param.name;
}

class DecodeAnnexATextCases : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeAnnexATextCases, Decodes) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(Decode(c.text, c.defaultCharset), c.expected);
}

// One case a line: byte runs are split where a hex escape would run on.
// clang-format off

// Each selector with a character that its table has and the neighbouring tables do not,
// worked out from the published tables.
const DecodeCase kSelectorCases[] = {
    {"NoSelectorIsDefault6937", "Caf\xC2\x65", "Café"},
    {"NoSelectorIsDefaultLatin1", "Caf\xE9", "Café", TextCharset::Iso8859_1},
    {"NoSelectorIsDefaultLatin9", "\xA4", "€", TextCharset::Iso8859_15},
    {"NoSelectorDefaultUtf8", "Caf\xC3\xA9", "Café", TextCharset::Utf8},
    {"Iso8859_5", "\x01\xC0", "Р"},            // U+0420
    {"Iso8859_6", "\x02\xC7", "ا"},            // U+0627
    {"Iso8859_7", "\x03\xE1", "α"},            // U+03B1
    {"Iso8859_8", "\x04\xE0", "א"},            // U+05D0
    {"Iso8859_9", "\x05\xD0", "Ğ"},            // U+011E, Ð in Latin-1
    {"Iso8859_10", "\x06\xA1", "Ą"},           // U+0104
    {"Iso8859_11", "\x07\xA1", "ก"},           // U+0E01
    {"Iso8859_13", "\x09\xFF", "’"},           // U+2019
    {"Iso8859_14", "\x0A\xA1", "Ḃ"},           // U+1E02
    {"Iso8859_15", "\x0B\xA4\xBD", "€œ"},      // U+20AC U+0153; ¤ ½ in Latin-1
    {"ThreeByteLatin1", "\x10\x00\x01\xA4"s, "¤"},
    {"ThreeByteLatin2", "\x10\x00\x02\xA1"s, "Ą"},
    {"ThreeByteLatin9", "\x10\x00\x0F\xA4"s, "€"},
    {"Ucs2", "\x11\x00\x41\x04\x10"s, "AА"},  // U+0041 U+0410
    {"Ucs2SurrogatePair", "\x11\xD8\x3D\xDE\x00"s, "😀"},
    {"KsX1001", "\x12\xB0\xA1\xC7\xD1", "가한"},     // U+AC00 U+D55C
    {"Gb2312", "\x13\xD6\xD0\xCE\xC4", "中文"},      // U+4E2D U+6587
    {"Big5", "\x14\xA4\xA4\xA4\xE5", "中文"},
    {"Utf8", "\x15\xC3\xA9\xE2\x82\xAC", "é€"},
    {"SelectorOnly", "\x15", ""},
    {"ThreeByteSelectorOnly", "\x10\x00\x05"s, ""},
    {"Empty", "", ""},
};
INSTANTIATE_TEST_SUITE_P(Selectors, DecodeAnnexATextCases, ::testing::ValuesIn(kSelectorCases),
                         CaseName);

// A selector that names no table we know: the text cannot be read, and says so.
const DecodeCase kUnknownSelectorCases[] = {
    {"Zero", "\x00Title"s, kFffd},
    {"NoPartTwelve", "\x08Title", kFffd},
    {"Reserved0C", "\x0CTitle", kFffd},
    {"Reserved0F", "\x0FTitle", kFffd},
    {"Reserved16", "\x16Title", kFffd},
    {"Reserved1E", "\x1ETitle", kFffd},
    {"EncodingTypeId", "\x1F\x01\x8B\x3C\xF0", kFffd},
    {"ThreeBytePartZero", "\x10\x00\x00Title"s, kFffd},
    {"ThreeBytePartTwelve", "\x10\x00\x0CTitle"s, kFffd},
    {"ThreeBytePartSixteen", "\x10\x00\x10Title"s, kFffd},
    {"ThreeByteHighByteNotZero", "\x10\x01\x01Title"s, kFffd},
    {"ThreeByteCutAfterTwo", "\x10\x00"s, kFffd},
    {"ThreeByteCutAfterOne", "\x10", kFffd},
};
INSTANTIATE_TEST_SUITE_P(UnknownSelectors, DecodeAnnexATextCases,
                         ::testing::ValuesIn(kUnknownSelectorCases), CaseName);

// ISO/IEC 6937: a non-spacing diacritic comes before its letter.
const DecodeCase kIso6937Cases[] = {
    {"Acute", "\xC2\x65", "é"},
    {"Diaeresis", "\xC8\x75", "ü"},
    {"Caron", "\xCF\x63", "č"},
    {"Grave", "\xC1\x41", "À"},
    {"Circumflex", "\xC3\x6F", "ô"},
    {"Tilde", "\xC4\x6E", "ñ"},
    {"Macron", "\xC5\x61", "ā"},
    {"Breve", "\xC6\x67", "ğ"},
    {"DotAbove", "\xC7\x7A", "ż"},
    {"RingAbove", "\xCA\x61", "å"},
    {"Cedilla", "\xCB\x63", "ç"},
    {"DoubleAcute", "\xCD\x6F", "ő"},
    {"Ogonek", "\xCE\x65", "ę"},
    {"InAWord", "M\xC8\x75nchen Caf\xC2\x65", "München Café"},
    {"BeforeSpaceIsSpacingForm", "x\xC2 y", "x´y"},
    {"BeforeDigit", "\xC2\x31", kFffd + "1"},
    {"BeforeDiacritic", "\xC2\xC2\x65", kFffd + "é"},
    {"BeforeControlCode", "a\xC2\x8A" "b", "a" + kFffd + "\nb"},
    {"AtEnd", "caf\xC2", "caf" + kFffd},
    {"UnassignedDiacriticPosition", "\xC9\x61", kFffd + "a"},
    {"EuroSign", "5 \xA4", "5 €"},
    {"Currency", "\xA8", "¤"},
    {"Letters", "\xE9\xFB\xD3", "Øß©"},
    {"Unassigned", "a\xC0" "b", "a" + kFffd + "b"},
};
INSTANTIATE_TEST_SUITE_P(Iso6937, DecodeAnnexATextCases, ::testing::ValuesIn(kIso6937Cases),
                         CaseName);

// Control codes: 0x8A breaks the line, the others go; a line break never comes from C0.
const DecodeCase kControlCases[] = {
    {"LineBreak", "Line 1\x8ALine 2", "Line 1\nLine 2"},
    {"LineBreakUnderSelector", "\x05" "a\x8A" "b", "a\nb"},
    {"Emphasis", "\x86Title\x87: more", "Title: more"},
    {"OtherC1", "a\x80\x85\x9F" "b", "ab"},
    {"C0", "a\x01\x09\x0A\x0D\x1F" "b", "ab"},
    {"ZeroInside", "a\x00" "b"s, "ab"},
    {"Delete", "a\x7F" "b", "ab"},
    {"Ucs2LineBreak", "\x11\x00\x41\xE0\x8A\x00\x42"s, "A\nB"},
    {"Ucs2Emphasis", "\x11\xE0\x86\x00\x41\xE0\x87"s, "A"},
    {"Ucs2C1LineBreak", "\x11\x00\x41\x00\x8A\x00\x42"s, "A\nB"},
    {"Ucs2C0", "\x11\x00\x41\x00\x0A\x00\x42"s, "AB"},
    {"Utf8LineBreak", "\x15" "a\xC2\x8A" "b", "a\nb"},
    {"Utf8PrivateUseLineBreak", "\x15" "a\xEE\x82\x8A" "b", "a\nb"},
    {"Utf8Emphasis", "\x15\xC2\x86" "a\xC2\x87", "a"},
    {"Utf8C0", "\x15" "a\x0A" "b", "ab"},
    {"BlanksAndBreaksTrimmed", "  \x8A Title \x8A\x8A  ", "Title"},
    {"InsideKept", "a  b\x8A\x8A" "c", "a  b\n\nc"},
    {"OnlyControlCodes", "\x86\x87\x8A", ""},
    {"OnlyBlanks", "   ", ""},
    {"Ucs2OnlyBlanks", "\x11\x00\x20\xE0\x8A\x00\x20"s, ""},
};
INSTANTIATE_TEST_SUITE_P(ControlCodes, DecodeAnnexATextCases, ::testing::ValuesIn(kControlCases),
                         CaseName);

// A byte or sequence without a character is U+FFFD; the rest of the text stays.
const DecodeCase kInvalidCases[] = {
    {"Iso8859_6Unassigned", "\x02\xA1" "x", kFffd + "x"},
    {"Iso8859_11Unassigned", "\x07\xDB" "x", kFffd + "x"},
    {"Ucs2OddByteAtEnd", "\x11\x00\x41\x00"s, "A" + kFffd},
    {"Ucs2HighSurrogateAtEnd", "\x11\x00\x41\xD8\x3D"s, "A" + kFffd},
    {"Ucs2UnpairedHighSurrogate", "\x11\xD8\x3D\x00\x41"s, kFffd + "A"},
    {"Ucs2UnpairedLowSurrogate", "\x11\xDE\x00\x00\x41"s, kFffd + "A"},
    {"Ucs2NonCharacter", "\x11\xFF\xFE\x00\x41"s, kFffd + "A"},
    {"KsX1001CutOff", "\x12\xB0\xA1\xB0", "가" + kFffd},
    {"KsX1001BadTrail", "\x12\xB0\x41", kFffd + "A"},
    {"Gb2312CutOff", "\x13\xD6", kFffd},
    {"Big5CutOff", "\x14\xA4\xA4\xA4", "中" + kFffd},
    {"Utf8CutOffAtEnd", "\x15" "a\xE2\x82", "a" + kFffd},
    {"Utf8CutOffInside", "\x15\xE2\x82" "b", kFffd + kFffd + "b"},
    {"Utf8LoneContinuation", "\x15" "a\x8A" "b", "a" + kFffd + "b"},
    {"Utf8Overlong", "\x15\xC0\x80" "a", kFffd + kFffd + "a"},
    {"Utf8Surrogate", "\x15\xED\xA0\x80", kFffd + kFffd + kFffd},
    {"Utf8BeyondUnicode", "\x15\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
    {"Utf8NonCharacter", "\x15\xEF\xBF\xBF" "a", kFffd + "a"},
};
INSTANTIATE_TEST_SUITE_P(Invalid, DecodeAnnexATextCases, ::testing::ValuesIn(kInvalidCases),
                         CaseName);

// clang-format on

// Well-formed UTF-8 of characters XML 1.0 allows, with "\n" the only C0 code and nothing
// to trim at either end.
::testing::AssertionResult IsDocumentText(std::string_view text) {
    const std::optional<std::u32string> codePoints = DecodeUtf8WithIconv(text);
    if (!codePoints)
        return ::testing::AssertionFailure() << "ill-formed UTF-8";
    for (const char32_t c : *codePoints) {
        if ((c < 0x20 && c != '\n') || c == 0xFFFE || c == 0xFFFF)
            return ::testing::AssertionFailure()
                   << "no XML character: U+" << std::hex << static_cast<uint32_t>(c);
    }
    if (!text.empty() &&
        (text.front() == ' ' || text.front() == '\n' || text.back() == ' ' || text.back() == '\n'))
        return ::testing::AssertionFailure() << "untrimmed";
    return ::testing::AssertionSuccess();
}

// Random bytes behind every first byte, in every default table.
TEST(DecodeAnnexATextRandom, AlwaysDocumentText) {
    std::mt19937 random(20240427);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<size_t> length(0, 48);
    std::string text;
    std::string result;
    for (int i = 0; i < 40000; ++i) {
        text.clear();
        // First bytes 0x00-0x20 in turn, so that every selector gets its share.
        text += static_cast<char>(i % 0x21);
        for (size_t n = length(random); n > 0; --n)
            text += static_cast<char>(byte(random));
        const auto charset = static_cast<TextCharset>(i % kTextCharsetCount);
        DecodeAnnexAText(text, charset, result);
        ASSERT_TRUE(IsDocumentText(result)) << "case " << i;
    }
}

// The tables are built on first use and the converter keeps state per thread: parsers on
// several threads must not race for either.
TEST(DecodeAnnexATextThreaded, FirstUseFromManyThreads) {
    const std::vector<DecodeCase> cases = {
        {"", "M\xC8\x75nchen \xA4", "München €"},
        {"", "\x0B\xA4", "€"},
        {"", "\x01\xC0", "Р"},
        {"", "\x12\xB0\xA1", "가"},
        {"", "\x11\x04\x10"s, "А"},
    };
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (size_t t = 0; t < failures.size(); ++t) {
        threads.emplace_back([&, t] {
            std::string result;
            for (int round = 0; round < 200; ++round) {
                for (const DecodeCase& c : cases) {
                    DecodeAnnexAText(c.text, TextCharset::Iso6937, result);
                    failures[t] += result != c.expected;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(failures.size(), 0));
}

}  // namespace
