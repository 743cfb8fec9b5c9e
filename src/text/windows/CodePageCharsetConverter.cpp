// The system's code pages as the character tables of broadcast texts: each character is
// converted on its own (MultiByteToWideChar with MB_ERR_INVALID_CHARS), so that a byte that
// starts none becomes U+FFFD alone and reading goes on with the next byte.
#include <windows.h>

#include <array>
#include <string>

#include "text/CharsetConverter.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

UINT CodePage(TextCharset charset) {
    constexpr std::array<UINT, kTextCharsetCount> kCodePages = {
        20269,  // ISO/IEC 6937
        28591, 28592, 28593, 28594, 28595, 28596, 28597, 28598, 28599,
        28600,  // 8859-10
        874,    // 8859-11: Thai, as TIS-620
        28603, 28604, 28605,
        0,      // UCS-2: read here, no code page
        51949,  // EUC-KR (949, its superset, where the system lacks it)
        936,    // GB 2312 (as GBK, a superset)
        950,    // Big5
        CP_UTF8,
    };
    const UINT codePage = kCodePages[static_cast<size_t>(charset)];
    if (codePage == 51949 && !::IsValidCodePage(codePage))
        return 949;
    return codePage;
}

// Whether the bytes left, which decode to nothing, are the start of a character that the end
// cut off: they then give one U+FFFD together.
bool CutOffByTheEnd(UINT codePage, std::string_view rest) {
    const auto lead = static_cast<unsigned char>(rest[0]);
    if (codePage == CP_UTF8) {
        const size_t length = lead >= 0xC2 && lead < 0xE0   ? 2
                              : lead >= 0xE0 && lead < 0xF0 ? 3
                              : lead >= 0xF0 && lead < 0xF5 ? 4
                                                            : 0;
        if (length <= rest.size())
            return false;
        for (size_t k = 1; k < rest.size(); ++k) {
            if ((static_cast<unsigned char>(rest[k]) & 0xC0) != 0x80)
                return false;
        }
        return true;
    }
    return rest.size() == 1 && ::IsDBCSLeadByteEx(codePage, lead);
}

// The characters of `bytes` as code points; false when they are not exactly one character
// (or a letter with its diacritic, which is composed) of the code page.
bool DecodeOne(UINT codePage, const char* bytes, int count, char32_t& code) {
    wchar_t wide[4];
    const int n = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, count, wide, 4);
    if (n == 1) {
        code = wide[0];
        return !(code >= 0xD800 && code < 0xE000);
    }
    if (n == 2 && wide[0] >= 0xD800 && wide[0] < 0xDC00 && wide[1] >= 0xDC00 && wide[1] < 0xE000) {
        code = 0x10000 + ((static_cast<char32_t>(wide[0]) - 0xD800) << 10) + (wide[1] - 0xDC00);
        return true;
    }
    if (n == 2) {
        // A diacritic and its letter (ISO/IEC 6937): the precomposed character where Unicode
        // has one.
        wchar_t composed[4];
        const int c = ::NormalizeString(NormalizationC, wide, 2, composed, 4);
        if (c == 1) {
            code = composed[0];
            return true;
        }
    }
    return false;
}

class CodePageCharsetConverter final : public CharsetConverter {
public:
    void Decode(TextCharset charset, std::string_view bytes, std::u32string& codePoints) override {
        if (charset == TextCharset::Ucs2) {
            DecodeUcs2(bytes, codePoints);
            return;
        }
        const UINT codePage = CodePage(charset);
        // The longest character: four bytes of UTF-8, two of the others (a 6937 diacritic
        // and its letter, a double-byte character).
        const size_t longest = charset == TextCharset::Utf8 ? 4 : 2;
        for (size_t i = 0; i < bytes.size();) {
            if (i + longest > bytes.size() && CutOffByTheEnd(codePage, bytes.substr(i))) {
                bool decodes = false;
                char32_t unused;
                for (size_t length = 1; i + length <= bytes.size() && !decodes; ++length)
                    decodes = DecodeOne(codePage, bytes.data() + i, static_cast<int>(length), unused);
                if (!decodes) {
                    codePoints.push_back(kReplacement);
                    break;
                }
            }
            char32_t code = kReplacement;
            size_t used = 1;
            for (size_t length = 1; length <= longest && i + length <= bytes.size(); ++length) {
                // KS X 1001 and GB 2312 in EUC form: both bytes of a character lie in
                // 0xA1-0xFE. The code pages that read them are supersets (949, 936) that
                // would take more.
                const bool euc = charset == TextCharset::KsX1001 || charset == TextCharset::Gb2312;
                if (euc && length == 2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA1)
                    break;
                if (DecodeOne(codePage, bytes.data() + i, static_cast<int>(length), code)) {
                    used = length;
                    break;
                }
                code = kReplacement;
            }
            codePoints.push_back(code);
            i += used;
        }
    }

private:
    // Big-endian UTF-16: a surrogate pair gives its character, a lone surrogate or a byte
    // left over U+FFFD.
    static void DecodeUcs2(std::string_view bytes, std::u32string& codePoints) {
        auto unit = [&](size_t at) {
            return static_cast<char32_t>(static_cast<unsigned char>(bytes[at]) << 8 |
                                         static_cast<unsigned char>(bytes[at + 1]));
        };
        size_t i = 0;
        while (i + 2 <= bytes.size()) {
            const char32_t first = unit(i);
            if (first >= 0xD800 && first < 0xDC00 && i + 4 <= bytes.size()) {
                const char32_t second = unit(i + 2);
                if (second >= 0xDC00 && second < 0xE000) {
                    codePoints.push_back(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
                    i += 4;
                    continue;
                }
            }
            codePoints.push_back(first >= 0xD800 && first < 0xE000 ? kReplacement : first);
            i += 2;
        }
        if (i < bytes.size())
            codePoints.push_back(kReplacement);
    }
};

}  // namespace

CharsetConverter& PlatformCharsetConverter() {
    static CodePageCharsetConverter converter;
    return converter;
}
