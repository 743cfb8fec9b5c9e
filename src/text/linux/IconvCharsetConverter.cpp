// glibc's iconv as the character tables of broadcast texts.

#include <iconv.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

#include "text/CharsetConverter.h"

namespace {

const char* IconvName(TextCharset charset) {
    constexpr std::array<const char*, kTextCharsetCount> kIconvNames = {
        "ISO_6937",    "ISO-8859-1",  "ISO-8859-2",  "ISO-8859-3",  "ISO-8859-4",
        "ISO-8859-5",  "ISO-8859-6",  "ISO-8859-7",  "ISO-8859-8",  "ISO-8859-9",
        "ISO-8859-10", "ISO-8859-11", "ISO-8859-13", "ISO-8859-14", "ISO-8859-15",
        "UTF-16BE",    "EUC-KR",      "EUC-CN",      "BIG5",        "UTF-8",
    };
    return kIconvNames[static_cast<size_t>(charset)];
}

// The machine's own byte order, so that iconv writes straight into char32_t.
constexpr const char* kCodePoints =
    std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";

const iconv_t kNotOpened = reinterpret_cast<iconv_t>(-2);
const iconv_t kUnavailable = reinterpret_cast<iconv_t>(-1);  // what iconv_open fails with

// One descriptor per charset and thread, opened on first use and kept: opening one costs
// far more than converting a title, and a descriptor must not be shared between threads.
class Descriptors {
public:
    Descriptors() { descriptors.fill(kNotOpened); }
    ~Descriptors() {
        for (const iconv_t descriptor : descriptors) {
            if (descriptor != kNotOpened && descriptor != kUnavailable)
                iconv_close(descriptor);
        }
    }
    Descriptors(const Descriptors&) = delete;
    Descriptors& operator=(const Descriptors&) = delete;

    // kUnavailable when this system's iconv lacks the charset.
    iconv_t For(TextCharset charset) {
        iconv_t& descriptor = descriptors[static_cast<size_t>(charset)];
        if (descriptor == kNotOpened)
            descriptor = iconv_open(kCodePoints, IconvName(charset));
        return descriptor;
    }

private:
    std::array<iconv_t, kTextCharsetCount> descriptors;
};

class IconvCharsetConverter final : public CharsetConverter {
public:
    void Decode(TextCharset charset, std::string_view bytes, std::u32string& codePoints) override {
        thread_local Descriptors descriptors;
        const size_t start = codePoints.size();
        // Every byte gives at most one code point, a replacement included.
        codePoints.resize(start + bytes.size());
        char32_t* const first = codePoints.data() + start;
        char32_t* out = first;
        const iconv_t descriptor = descriptors.For(charset);
        if (descriptor == kUnavailable) {
            for (size_t i = 0; i < bytes.size(); ++i)
                *out++ = kReplacement;
        } else {
            Convert(descriptor, charset == TextCharset::Ucs2 ? 2 : 1, bytes, out);
        }
        codePoints.resize(start + static_cast<size_t>(out - first));
    }

private:
    static constexpr char32_t kReplacement = 0xFFFD;

    static void Convert(iconv_t descriptor, size_t unit, std::string_view bytes, char32_t*& out) {
        iconv(descriptor, nullptr, nullptr, nullptr, nullptr);  // a clean shift state
        // iconv takes a non-const input pointer but does not write through it.
        char* in = const_cast<char*>(bytes.data());
        size_t inLeft = bytes.size();
        char* outBytes = reinterpret_cast<char*>(out);
        size_t outLeft = bytes.size() * sizeof(char32_t);
        while (inLeft > 0) {
            if (iconv(descriptor, &in, &inLeft, &outBytes, &outLeft) != static_cast<size_t>(-1))
                break;
            if (errno != EILSEQ && errno != EINVAL) {
                // E2BIG cannot happen with one code point of room per byte; end rather than
                // loop should it ever.
                break;
            }
            // EILSEQ: no character starts here; EINVAL: one is cut off by the end.
            const size_t skipped = errno == EILSEQ ? std::min(unit, inLeft) : inLeft;
            std::memcpy(outBytes, &kReplacement, sizeof kReplacement);
            outBytes += sizeof kReplacement;
            outLeft -= sizeof kReplacement;
            in += skipped;
            inLeft -= skipped;
            iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
        }
        out = reinterpret_cast<char32_t*>(outBytes);
    }
};

}  // namespace

CharsetConverter& PlatformCharsetConverter() {
    static IconvCharsetConverter converter;
    return converter;
}
