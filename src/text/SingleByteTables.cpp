/*
 * Builds the lookup tables of the single-byte charsets by asking the platform converter once about
 * every byte, and for ISO/IEC 6937 about every diacritic-and-base pair. Each table is built at
 * most once per charset under its own once_flag. It is then shared for the rest of the process, so
 * later decoding never goes to the converter for these tables.
 */
#include "text/SingleByteTables.h"

#include <memory>
#include <mutex>
#include <string>

#include "text/CharsetConverter.h"
#include "text/TextCodePoint.h"

namespace {

// The table index is the enum value itself, from the first value up to and including Iso8859_15.
constexpr size_t kSingleByteCount = static_cast<size_t>(TextCharset::Iso8859_15) + 1;

// The length is the number of bytes WriteTextCodePoint wrote, which can be anything from 0 to 4.
TextUnit UnitOf(char32_t codePoint) {
    TextUnit unit{};
    unit.length = static_cast<uint8_t>(WriteTextCodePoint(codePoint, unit.bytes) - unit.bytes);
    return unit;
}

// The one character `bytes` stand for, or U+FFFD when they are not exactly one.
char32_t CharacterOf(TextCharset charset, std::string_view bytes) {
    std::u32string codePoints;
    PlatformCharsetConverter().Decode(charset, bytes, codePoints);
    // A byte or pair that decodes to no code point, or to several, becomes U+FFFD.
    return codePoints.size() == 1 ? codePoints[0] : 0xFFFD;
}

std::unique_ptr<SingleByteTable> Build(TextCharset charset) {
    auto table = std::make_unique<SingleByteTable>();
    for (int byte = 0; byte < 256; ++byte) {
        const char raw = static_cast<char>(byte);
        table->units[byte] = UnitOf(CharacterOf(charset, std::string_view(&raw, 1)));
    }
    // The flag starts out true and is cleared by any byte from 0x20 to 0x7E that does not map to
    // that same single byte.
    table->printableAsciiIsItself = true;
    for (int byte = 0x20; byte < 0x7F; ++byte) {
        const TextUnit& unit = table->units[byte];
        if (unit.length != 1 || unit.bytes[0] != static_cast<char>(byte))
            table->printableAsciiIsItself = false;
    }
    if (charset != TextCharset::Iso6937)
        return table;
    // EN 300 468 puts the euro sign where ISO/IEC 6937 has none.
    table->units[0xA4] = UnitOf(0x20AC);
    constexpr int kDiacritics =
        SingleByteTable::kLastDiacritic - SingleByteTable::kFirstDiacritic + 1;
    // There are 15 diacritics times 96 bases, so 1440 entries. They start value-initialized with
    // length 0, which Composed reads as "does not compose".
    table->composed.resize(kDiacritics * SingleByteTable::kBaseCount);
    for (int d = 0; d < kDiacritics; ++d) {
        for (size_t b = 0; b < SingleByteTable::kBaseCount; ++b) {
            const char pair[2] = {static_cast<char>(SingleByteTable::kFirstDiacritic + d),
                                  static_cast<char>(SingleByteTable::kFirstBase + b)};
            const char32_t composed = CharacterOf(charset, std::string_view(pair, 2));
            // Pairs that the converter does not turn into one character keep length 0.
            if (composed != 0xFFFD)
                table->composed[d * SingleByteTable::kBaseCount + b] = UnitOf(composed);
        }
    }
    return table;
}

}  // namespace

const SingleByteTable& SingleByteTableFor(TextCharset charset) {
    static std::array<std::once_flag, kSingleByteCount> built;
    static std::array<std::unique_ptr<SingleByteTable>, kSingleByteCount> tables;
    const size_t index = static_cast<size_t>(charset);
    // Each charset has its own once_flag, so tables for different charsets can be built at the
    // same time, and each one is built only once.
    std::call_once(built[index], [&] { tables[index] = Build(charset); });
    return *tables[index];
}
