/*
 * Converts GUIDs to and from the 38-character braced text, in narrow and wide form, and provides
 * stream output and std::hash for them. One template each for formatting and parsing serves both
 * character types; the public functions only choose the character type. Formatting writes
 * upper-case digits, and parsing accepts either case but only the exact braced layout.
 */
#include "platform/com/Guid.h"

#include <cstring>
#include <cwchar>
#include <ostream>


namespace {

constexpr size_t kBracedLength = 38;  // {8-4-4-4-12}

// Hex digit positions inside the braced form, in the order of the GUID's bytes as written.
template <typename Char>
std::basic_string<Char> Format(const GUID& g) {
    static const char digits[] = "0123456789ABCDEF";
    std::basic_string<Char> out;
    out.reserve(kBracedLength);
    // Writes count hex digits, most significant nibble first; for example, Data1 = 0x12 with count
    // 8 gives "00000012".
    auto hex = [&](uint64_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            out.push_back(static_cast<Char>(digits[(value >> (4 * i)) & 0xF]));
        }
    };
    out.push_back('{');
    hex(g.Data1, 8);
    out.push_back('-');
    hex(g.Data2, 4);
    out.push_back('-');
    hex(g.Data3, 4);
    out.push_back('-');
    hex(g.Data4[0], 2);
    hex(g.Data4[1], 2);
    out.push_back('-');
    for (int i = 2; i < 8; ++i)
        hex(g.Data4[i], 2);
    out.push_back('}');
    return out;
}

template <typename Char>
std::optional<GUID> Parse(std::basic_string_view<Char> text) {
    // After this check every index from 1 to 37 exists, so the lambdas below read text[pos]
    // without bounds checks.
    if (text.size() != kBracedLength || text.front() != '{' || text.back() != '}') {
        return std::nullopt;
    }
    size_t pos = 1;
    // Set to false by any bad digit or dash; parsing runs through the whole text anyway and
    // rejects it only at the end.
    bool ok = true;
    auto hex = [&](int count) -> uint64_t {
        uint64_t value = 0;
        for (int i = 0; i < count; ++i, ++pos) {
            Char c = text[pos];
            int digit;
            if (c >= '0' && c <= '9') {
                digit = c - '0';
            } else if (c >= 'A' && c <= 'F') {
                digit = c - 'A' + 10;
            } else if (c >= 'a' && c <= 'f') {
                digit = c - 'a' + 10;
            } else {
                ok = false;
                digit = 0;
            }
            // A bad character counts as digit 0, so value stays defined until ok turns it into
            // nullopt.
            value = value << 4 | static_cast<uint64_t>(digit);
        }
        return value;
    };
    auto dash = [&] {
        if (text[pos] != '-')
            ok = false;
        ++pos;
    };
    GUID g{};
    g.Data1 = static_cast<uint32_t>(hex(8));
    dash();
    g.Data2 = static_cast<uint16_t>(hex(4));
    dash();
    g.Data3 = static_cast<uint16_t>(hex(4));
    dash();
    g.Data4[0] = static_cast<uint8_t>(hex(2));
    g.Data4[1] = static_cast<uint8_t>(hex(2));
    dash();
    for (int i = 2; i < 8; ++i)
        g.Data4[i] = static_cast<uint8_t>(hex(2));
    if (!ok)
        return std::nullopt;
    return g;
}

}  // namespace

std::string FormatGuid(const GUID& guid) {
    return Format<char>(guid);
}
std::wstring FormatGuidW(const GUID& guid) {
    return Format<wchar_t>(guid);
}
std::optional<GUID> ParseGuid(std::string_view text) {
    return Parse(text);
}
std::optional<GUID> ParseGuid(std::wstring_view text) {
    return Parse(text);
}


std::ostream& operator<<(std::ostream& out, const GUID& guid) {
    return out << FormatGuid(guid);
}

// Reads the 16 bytes as two 64-bit halves, Data1 to Data3 and then Data4, and multiplies the first
// half before xoring in the second, so two GUIDs whose halves are swapped do not hash the same.
size_t std::hash<GUID>::operator()(const GUID& g) const noexcept {
    uint64_t a = 0;
    uint64_t b = 0;
    std::memcpy(&a, &g, 8);
    std::memcpy(&b, reinterpret_cast<const char*>(&g) + 8, 8);
    return std::hash<uint64_t>()(a * 0x9E3779B97F4A7C15ULL ^ b);
}
