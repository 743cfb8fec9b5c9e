/*
 * Decodes an Annex A text field into UTF-8. Select reads the selector bytes to pick a table.
 * Single-byte tables are then decoded through a prebuilt per-byte lookup and the others through
 * the platform converter, and Trim strips blanks and line breaks at both ends. Both decoding paths
 * first copy the bytes unchanged when they are all printable ASCII and the table maps those to
 * themselves. A selector naming no known table gives kUtf8Replacement alone.
 */
#include "text/DecodeAnnexAText.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "text/CharsetConverter.h"
#include "text/SingleByteTables.h"
#include "text/TextCodePoint.h"
#include "text/Utf8.h"

namespace {

struct Selection {
    TextCharset charset;
    size_t selectorLength;
};

// The table a text is written in and how many selector bytes precede its first character;
// nullopt when the selector names no table we know.
std::optional<Selection> Select(std::string_view text, TextCharset defaultCharset) {
    // Reading byte 0 is allowed because the caller has already returned on an empty text.
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t first = byte(0);
    if (first >= 0x20)
        return Selection{defaultCharset, 0};
    if (first >= 0x01 && first <= 0x0B) {
        // 0x01 gives part 5 and 0x0B gives part 15; 0x08 would be part 12, which Iso8859Part
        // refuses, so that selector is unknown.
        const std::optional<TextCharset> part = Iso8859Part(first + 4);
        return part ? std::optional(Selection{*part, 1}) : std::nullopt;
    }
    switch (first) {
        case 0x10: {
            // The sequence 0x10 0x00 N takes three bytes: 10 00 02 selects ISO/IEC 8859-2. A third
            // byte of 0, 12 or above 15 gives nullopt.
            if (text.size() < 3 || byte(1) != 0x00)
                return std::nullopt;
            const std::optional<TextCharset> part = Iso8859Part(byte(2));
            return part ? std::optional(Selection{*part, 3}) : std::nullopt;
        }
        case 0x11:
            return Selection{TextCharset::Ucs2, 1};
        case 0x12:
            return Selection{TextCharset::KsX1001, 1};
        case 0x13:
            return Selection{TextCharset::Gb2312, 1};
        case 0x14:
            return Selection{TextCharset::Big5, 1};
        case 0x15:
            return Selection{TextCharset::Utf8, 1};
        default:
            return std::nullopt;
    }
}

// Eight bytes at a time: a byte of 0x80 or more, below 0x20, or 0x7F in `word` sets that
// byte's high bit in the result (the bit tricks are exact for whether any byte does).
constexpr uint64_t NonPrintableAscii(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kHighBits = 0x8080808080808080;
    // Subtracting 0x20 from every byte sets the high bit of a byte below 0x20, and the mask with
    // ~word keeps it only where that byte's own high bit was clear. The XOR turns a 0x7F byte into
    // zero, and subtracting 1 then sets its high bit. A borrow can only reach a higher byte from a
    // byte that is already flagged, so whether the result is nonzero stays exact.
    const uint64_t below20 = (word - 0x20 * kOnes) & ~word;
    const uint64_t delete7F = ((word ^ 0x7F * kOnes) - kOnes) & ~(word ^ 0x7F * kOnes);
    return (word | below20 | delete7F) & kHighBits;
}

bool IsPrintableAscii(std::string_view bytes) {
    size_t i = 0;
    // Whole 8-byte words are loaded with memcpy, which needs no alignment, and the leftover bytes
    // are then checked one at a time.
    for (; i + sizeof(uint64_t) <= bytes.size(); i += sizeof(uint64_t)) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        if (NonPrintableAscii(word))
            return false;
    }
    for (; i < bytes.size(); ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        if (b < 0x20 || b > 0x7E)
            return false;
    }
    return true;
}

void DecodeSingleByte(const SingleByteTable& table, std::string_view bytes, std::string& result) {
    if (table.printableAsciiIsItself && IsPrintableAscii(bytes)) {
        result.assign(bytes);
        return;
    }
    // Whole units are copied and the length decides how much counts: room for four bytes
    // past each one.
    result.resize(bytes.size() * sizeof(TextUnit::bytes));
    char* out = result.data();
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        const TextUnit* unit = &table.units[byte];
        // A diacritic with a composable byte after it uses up both bytes. A diacritic at the very
        // end, or one before a byte it does not compose with, keeps its own unit, and the next
        // byte is read on its own.
        if (byte >= SingleByteTable::kFirstDiacritic && byte <= SingleByteTable::kLastDiacritic &&
            i + 1 < bytes.size()) {
            if (const TextUnit* composed =
                    table.Composed(byte, static_cast<uint8_t>(bytes[i + 1]))) {
                unit = composed;
                ++i;
            }
        }
        std::memcpy(out, unit->bytes, sizeof unit->bytes);
        out += unit->length;
    }
    result.resize(static_cast<size_t>(out - result.data()));
}

void DecodeThroughConverter(TextCharset charset, std::string_view bytes, std::string& result) {
    // Printable ASCII is itself in UTF-8, so such text skips the converter.
    if (charset == TextCharset::Utf8 && IsPrintableAscii(bytes)) {
        result.assign(bytes);
        return;
    }
    thread_local std::u32string codePoints;
    codePoints.clear();
    PlatformCharsetConverter().Decode(charset, bytes, codePoints);
    // The converter gives at most one code point per byte, and each code point needs at most 4
    // UTF-8 bytes.
    result.resize(codePoints.size() * 4);
    char* out = result.data();
    for (const char32_t c : codePoints)
        out = WriteTextCodePoint(c, out);
    result.resize(static_cast<size_t>(out - result.data()));
}

bool IsBlank(char c) {
    return c == ' ' || c == '\n';
}

// Only space and "\n" count as blanks. The end is cut first, so a text made only of blanks leaves
// begin at 0 and ends up empty.
void Trim(std::string& text) {
    size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1]))
        --end;
    size_t begin = 0;
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    text.resize(end);
    text.erase(0, begin);
}

}  // namespace

void DecodeAnnexAText(std::string_view text, TextCharset defaultCharset, std::string& result) {
    result.clear();
    if (text.empty())
        return;
    const std::optional<Selection> selection = Select(text, defaultCharset);
    if (!selection) {
        result = kUtf8Replacement;
        return;
    }
    // The selector bytes are dropped and only the characters after them are decoded.
    const std::string_view characters = text.substr(selection->selectorLength);
    if (IsSingleByte(selection->charset))
        DecodeSingleByte(SingleByteTableFor(selection->charset), characters, result);
    else
        DecodeThroughConverter(selection->charset, characters, result);
    Trim(result);
}
