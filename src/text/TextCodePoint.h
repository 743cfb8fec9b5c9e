#pragma once
#include "text/Utf8.h"

// What one decoded character of a broadcast text becomes in the document, the same for
// every character table: the DVB line break (0x8A, or 0xE08A in the two-byte table) a
// "\n"; the other DVB control codes (0x80-0x9F, 0xE080-0xE09F), the C0 codes and DEL
// nothing; what XML cannot carry (U+FFFE, U+FFFF, surrogates) U+FFFD; anything else its
// UTF-8 form. Writes at most 4 bytes at `out` and returns the end of what it wrote.
constexpr char* WriteTextCodePoint(char32_t c, char* out) {
    if (c == 0x8A || c == 0xE08A) {
        *out = '\n';
        return out + 1;
    }
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || (c >= 0xE080 && c <= 0xE09F))
        return out;
    if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF || c > 0x10FFFF)
        c = 0xFFFD;
    return out + EncodeUtf8(c, out);
}
