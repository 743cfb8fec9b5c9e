/*
 * Checks each single-byte table against glibc's iconv, one byte at a time, for the language code
 * that selects it. It also checks that DecodeDvbString gives the same text for each byte it passes
 * through.
 */
#include "text/CharacterTables.h"

#include <gtest/gtest.h>

#include <string>

#include "text/DecodeDvbString.h"
#include "text/linux/IconvCheck.h"
#include "text/Utf8.h"

namespace {

// A language code, the iconv name of the charset expected for it, and the table
// SelectCharacterTable must pick for that code.
struct CharacterSet {
    const char* language;
    const char* iconvName;
    CharacterTable table;
};

// EncodeUtf8 writes at most four bytes and returns how many it wrote; U+20AC, for example, gives
// E2 82 AC, a length of 3.
std::string Utf8Of(char32_t codePoint) {
    char bytes[4];
    return std::string(bytes, EncodeUtf8(codePoint, bytes));
}

class CharacterTableAgainstIconv : public ::testing::TestWithParam<CharacterSet> {};

// Every byte of our own table against glibc's: same character, or U+FFFD where glibc has
// none. The bytes that DecodeDvbString passes through must come out the same way there.
TEST_P(CharacterTableAgainstIconv, EveryByteMatches) {
    const CharacterSet& set = GetParam();
    ASSERT_EQ(SelectCharacterTable(set.language), set.table);
    const std::array<char32_t, 256>& codePoints = CodePoints(set.table);
    std::string decoded;
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(::testing::Message() << set.iconvName << " byte 0x" << std::hex << byte);
        const std::string raw(1, static_cast<char>(byte));
        // A byte that iconv cannot convert gives nullopt, and the table is then expected to hold
        // U+FFFD.
        const std::string expected =
            IconvConvert("UTF-8", set.iconvName, raw).value_or(Utf8Of(kReplacementCharacter));
        EXPECT_EQ(Utf8Of(codePoints[byte]), expected);
        // C0 codes and the three markup characters are skipped here, because DecodeDvbString does
        // not pass them through unchanged.
        if (byte < 0x20 || byte == '&' || byte == '<' || byte == '>')
            continue;
        // The comparison needs decoded to hold only this byte's text, so DecodeDvbString must
        // replace what decoded held, not append to it.
        DecodeDvbString(set.language, raw, decoded);
        EXPECT_EQ(decoded, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllSets, CharacterTableAgainstIconv,
    ::testing::Values(CharacterSet{"eng", "CP1252", CharacterTable::Windows1252},
                      CharacterSet{"rus", "ISO-8859-5", CharacterTable::Iso8859_5},
                      CharacterSet{"ara", "ISO-8859-6", CharacterTable::Iso8859_6},
                      CharacterSet{"heb", "ISO-8859-8", CharacterTable::Iso8859_8}),
    [](const ::testing::TestParamInfo<CharacterSet>& info) {
        // The language code names each instance, as in
        // AllSets/CharacterTableAgainstIconv.EveryByteMatches/eng.
        return std::string(info.param.language);
    });

}  // namespace
