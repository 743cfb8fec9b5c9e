#pragma once
#include <string>
#include <string_view>

#include "text/TextCharset.h"

// A broadcast text field (EN 300 468 Annex A, with its optional selector bytes) as UTF-8,
// not XML-escaped: the writer escapes.
//
// - The selector picks the table: none (first byte 0x20-0xFF) `defaultCharset`; 0x01-0x0B
//   ISO/IEC 8859-5 to -15; 0x10 0x00 N ISO/IEC 8859-N; 0x11 ISO/IEC 10646 two-byte; 0x12
//   KS X 1001; 0x13 GB 2312; 0x14 Big5; 0x15 UTF-8. Any other first byte below 0x20 (the
//   reserved values, a 0x10 sequence that is cut off or names no part, and 0x1F, whose
//   encoding_type_id announces an encoding such as a compression that we do not read)
//   leaves the table unknown: the result is one U+FFFD, neither garbage nor silently nothing.
// - The line break (0x8A; 0xE08A in the two-byte table; U+008A and U+E08A in UTF-8) becomes
//   "\n"; the other control codes (0x80-0x9F and their two-byte forms, emphasis included),
//   the C0 codes and DEL are dropped.
// - A byte or sequence without a character (also a cut-off one, an unpaired surrogate)
//   becomes U+FFFD and the rest is kept. In ISO/IEC 6937 a diacritic and the letter after it
//   become one precomposed character where Unicode has one; a diacritic before anything it
//   does not compose with is U+FFFD, and the byte after it is read on its own.
// - Blanks and line breaks at either end are trimmed: a text of only those and control codes
//   gives an empty result.
//
// For any input bytes the result is well-formed UTF-8 of characters XML 1.0 allows, with no
// C0 code but "\n". `result` is replaced.
void DecodeAnnexAText(std::string_view text, TextCharset defaultCharset, std::string& result);
