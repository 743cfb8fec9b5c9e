#include "text/CharsetConverter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;  // "..."s keeps embedded zero bytes

// What the decoder relies on from every platform's converter.
std::u32string Decode(TextCharset charset, std::string_view bytes) {
    std::u32string codePoints = U"<";
    PlatformCharsetConverter().Decode(charset, bytes, codePoints);
    return codePoints;
}

TEST(CharsetConverter, AppendsToWhatIsThere) {
    EXPECT_EQ(Decode(TextCharset::Iso8859_1, "ab"), U"<ab");
    EXPECT_EQ(Decode(TextCharset::Iso8859_1, ""), U"<");
}

// ISO/IEC 6937's diacritic and letter are one character, not a letter and a combining mark.
TEST(CharsetConverter, Iso6937DiacriticComposesWithLetter) {
    EXPECT_EQ(Decode(TextCharset::Iso6937, "\xC2\x65\xC8\x75\xCF\x63"), U"<\u00E9\u00FC\u010D");
}

// Control codes are left for the caller to read.
TEST(CharsetConverter, ControlCodesPassAsCodePoints) {
    EXPECT_EQ(Decode(TextCharset::Iso8859_5, "\x86\x8A\x0A"), U"<\u0086\u008A\n");
    EXPECT_EQ(Decode(TextCharset::Iso6937, "\x8A"), U"<\u008A");
}

// A bad byte costs one U+FFFD and reading resumes at the next byte, or the next two-byte
// unit of UCS-2, so the text after it is not lost or shifted.
TEST(CharsetConverter, ResumesAfterBadBytes) {
    EXPECT_EQ(Decode(TextCharset::KsX1001, "\xB0\x41\xB0\xA1"), U"<\uFFFDA\uAC00");
    EXPECT_EQ(Decode(TextCharset::Ucs2, "\xDC\x00\x00\x41\xD8\x3D"s), U"<\uFFFDA\uFFFD");
    EXPECT_EQ(Decode(TextCharset::Utf8,
                     "\xFF"
                     "a\xE2\x82"),
              U"<\uFFFDa\uFFFD");
    EXPECT_EQ(Decode(TextCharset::Iso8859_6, "\xA1\xC7"), U"<\uFFFD\u0627");
}

}  // namespace
