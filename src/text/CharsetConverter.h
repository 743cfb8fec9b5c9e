#pragma once
#include <string>
#include <string_view>

#include "text/TextCharset.h"

// Bytes in one of the broadcast's character tables to Unicode. The tables are the
// platform's well-kept ones (glibc's iconv on Linux, the system's code pages on Windows),
// reached through this one interface.
class CharsetConverter {
public:
    virtual ~CharsetConverter() = default;

    // Appends the characters of `bytes`, read in `charset`, to `codePoints`, at most one code
    // point per byte. A byte that starts no character appends U+FFFD and reading goes on
    // with the next byte (with the next two-byte unit in UCS-2, which is read as UTF-16, so
    // that a surrogate pair gives its character); so does a character cut off by the end.
    // In ISO/IEC 6937 a non-spacing diacritic (0xC1-0xCF) followed by a letter gives the
    // precomposed character where Unicode has one. Control codes come out as the code points
    // the table gives them (0x8A of ISO/IEC 8859 as U+008A): what they mean is the caller's.
    virtual void Decode(TextCharset charset, std::string_view bytes,
                        std::u32string& codePoints) = 0;
};

// The converter of the platform the program runs on. It lives as long as the process and
// may be called from any thread.
CharsetConverter& PlatformCharsetConverter();
