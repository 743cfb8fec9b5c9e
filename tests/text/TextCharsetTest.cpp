/*
 * Tests the charset name table in three ways. Every enum value's own name leads back to it.
 * CharsetByName takes several spellings and refuses others. KnownCharsetNames gives a single line
 * in a fixed order.
 */
#include "text/TextCharset.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Every charset's own name leads back to it: the name list and the enum stay in step.
TEST(TextCharsetNames, OwnNameLeadsBack) {
    // The enum is walked by index, so every value from 0 to kTextCharsetCount - 1 must be a
    // charset with a name.
    for (size_t i = 0; i < kTextCharsetCount; ++i) {
        const auto charset = static_cast<TextCharset>(i);
        EXPECT_EQ(CharsetByName(CharsetName(charset)), charset) << CharsetName(charset);
    }
}

// A spelling and what CharsetByName must give for it; nullopt means the spelling must be refused.
struct NameCase {
    const char* name;
    std::optional<TextCharset> charset;
};

class CharsetByNameCases : public ::testing::TestWithParam<NameCase> {};

TEST_P(CharsetByNameCases, Finds) {
    EXPECT_EQ(CharsetByName(GetParam().name), GetParam().charset) << GetParam().name;
}

// The accepted spellings cover lower case, '_' or ' ' in place of '-', no separator ("utf8"), and
// other names such as EUC-KR and ISO-10646. The refused ones include parts 12 and 16, the bare
// family name, "Latin-1", "" and "-".
INSTANTIATE_TEST_SUITE_P(
    Names, CharsetByNameCases,
    ::testing::Values(
        NameCase{"ISO-6937", TextCharset::Iso6937}, NameCase{"iso6937", TextCharset::Iso6937},
        NameCase{"ISO-8859-1", TextCharset::Iso8859_1},
        NameCase{"iso_8859_15", TextCharset::Iso8859_15},
        NameCase{"ISO 8859-11", TextCharset::Iso8859_11},
        NameCase{"ISO-8859-13", TextCharset::Iso8859_13}, NameCase{"utf8", TextCharset::Utf8},
        NameCase{"Big5", TextCharset::Big5}, NameCase{"EUC-KR", TextCharset::KsX1001},
        NameCase{"GB2312", TextCharset::Gb2312}, NameCase{"ISO-10646", TextCharset::Ucs2},
        NameCase{"ISO-8859-12", std::nullopt}, NameCase{"ISO-8859-16", std::nullopt},
        NameCase{"ISO-8859", std::nullopt}, NameCase{"Latin-1", std::nullopt},
        NameCase{"", std::nullopt}, NameCase{"-", std::nullopt}));

// The list goes into a single error line, so it must hold no newline. The checked start and end
// fix both the order and the spellings, for example KS-X-1001 and not EUC-KR.
TEST(TextCharsetNames, KnownNamesForTheErrorLine) {
    const std::string names = KnownCharsetNames();
    EXPECT_EQ(names.find('\n'), std::string::npos);
    EXPECT_TRUE(names.starts_with("ISO-6937, ISO-8859-1, ISO-8859-2, "));
    EXPECT_TRUE(
        names.ends_with(", ISO-8859-11, ISO-8859-13, ISO-8859-14, ISO-8859-15, UCS-2, "
                        "KS-X-1001, GB-2312, BIG5, UTF-8"));
}

}  // namespace
