#pragma once
// What each byte of a single-byte character table becomes in a decoded text, worked out
// once per table from the platform's converter: a per-byte lookup keeps the converter off
// the path of every title and description.

#include <array>
#include <cstdint>
#include <vector>

#include "text/TextCharset.h"

// The 0 to 4 UTF-8 bytes that one character becomes.
struct TextUnit {
    char bytes[4];
    uint8_t length;
};

struct SingleByteTable {
    std::array<TextUnit, 256> units;
    // Bytes 0x20-0x7E stand for themselves: an all-ASCII text can be taken as it is.
    bool printableAsciiIsItself;
    // ISO/IEC 6937 only: a diacritic followed by the byte it composes with.
    std::vector<TextUnit> composed;

    static constexpr uint8_t kFirstDiacritic = 0xC1;
    static constexpr uint8_t kLastDiacritic = 0xCF;
    // Diacritics compose with letters and the space (to their spacing form): bytes
    // 0x20-0x7F.
    static constexpr uint8_t kFirstBase = 0x20;
    static constexpr size_t kBaseCount = 0x60;

    // The character that `diacritic` (0xC1-0xCF) and the byte after it compose to; nullptr
    // where they do not compose (or the table has no diacritics).
    const TextUnit* Composed(uint8_t diacritic, uint8_t base) const {
        if (composed.empty() || base < kFirstBase || base >= kFirstBase + kBaseCount)
            return nullptr;
        const TextUnit& unit =
            composed[(diacritic - kFirstDiacritic) * kBaseCount + (base - kFirstBase)];
        return unit.length ? &unit : nullptr;
    }
};

// The table of a single-byte charset (IsSingleByte). Built on first use and then shared;
// safe from any thread.
const SingleByteTable& SingleByteTableFor(TextCharset charset);
