#include "guide/XmlText.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The code point of the UTF-8 sequence at text[pos], and its length. The text is well-formed.
char32_t CodePointAt(std::string_view text, size_t pos, size_t& length) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[pos + i]); };
    const uint8_t lead = byte(0);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (pos + length > text.size()) {
        length = 1;
        return 0xFFFD;
    }
    char32_t value = lead & (0x3F >> (length - 1));
    for (size_t i = 1; i < length; ++i)
        value = value << 6 | (byte(i) & 0x3F);
    return value;
}

bool IsUnicodeSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The bytes that may need an entity, as a table: most texts have none, and a byte's lookup is
// cheaper than comparing it with each.
constexpr std::array<bool, 256> kSpecial = [] {
    std::array<bool, 256> special{};
    for (const unsigned char c : {'&', '<', '>', '"', ']'})
        special[c] = true;
    return special;
}();

std::string_view Entity(std::string_view text, size_t i) {
    switch (text[i]) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        default:  // ']'
            return i >= kReplacement.size() &&
                           text.substr(i - kReplacement.size(), kReplacement.size()) == kReplacement
                       ? "&#93;"
                       : std::string_view();
    }
}

// Sixteen bytes at a time: whether any of them is one of the special bytes. A vector of the
// compiler's (SSE2 on x86-64, NEON on ARM) compares all sixteen with each at once.
using Bytes16 = unsigned char __attribute__((vector_size(16)));

bool AnySpecial(const char* bytes) {
    Bytes16 v;
    std::memcpy(&v, bytes, sizeof v);
    const Bytes16 hits = (v == '&') | (v == '<') | (v == '>') | (v == '"') | (v == ']');
    uint64_t halves[2];
    std::memcpy(halves, &hits, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

}  // namespace

void AppendXmlText(std::string& out, std::string_view text) {
    size_t plain = 0;  // start of the run not yet copied
    for (size_t i = 0; i < text.size(); ++i) {
        if (i + 16 <= text.size() && !AnySpecial(text.data() + i)) {
            i += 15;
            continue;
        }
        if (!kSpecial[static_cast<unsigned char>(text[i])])
            continue;
        const std::string_view entity = Entity(text, i);
        if (entity.empty())
            continue;
        out.append(text.substr(plain, i - plain)).append(entity);
        plain = i + 1;
    }
    out.append(text.substr(plain));
}

bool IsBlankText(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        size_t length = 1;
        if (!IsUnicodeSpace(CodePointAt(text, pos, length)))
            return false;
        pos += length;
    }
    return true;
}
