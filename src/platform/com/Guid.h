#pragma once
// GUID, the 128-bit identifier of COM classes, interfaces and device categories, and its
// braced text form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include <sdk/Guid.h>  // GUID itself: ours on Linux, the SDK's on Windows (sdk/README.md)


// A GUID from its braced text at compile time: definitions stay readable and checked.
consteval GUID GuidFromText(const char (&text)[39]) {
    auto digit = [](char c) -> uint32_t {
        if (c >= '0' && c <= '9')
            return static_cast<uint32_t>(c - '0');
        if (c >= 'A' && c <= 'F')
            return static_cast<uint32_t>(c - 'A' + 10);
        if (c >= 'a' && c <= 'f')
            return static_cast<uint32_t>(c - 'a' + 10);
        throw "not a hex digit";
    };
    auto hex = [&](int from, int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 4 | digit(text[from + i]);
        return value;
    };
    if (text[0] != '{' || text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-' ||
        text[37] != '}') {
        throw "not a braced GUID";
    }
    GUID g{hex(1, 8), static_cast<uint16_t>(hex(10, 4)), static_cast<uint16_t>(hex(15, 4)), {}};
    g.Data4[0] = static_cast<uint8_t>(hex(20, 2));
    g.Data4[1] = static_cast<uint8_t>(hex(22, 2));
    for (int i = 0; i < 6; ++i)
        g.Data4[2 + i] = static_cast<uint8_t>(hex(25 + 2 * i, 2));
    return g;
}

// Upper-case braced form, as Windows writes it.
std::string FormatGuid(const GUID& guid);
std::wstring FormatGuidW(const GUID& guid);
// The braced form in either letter case; nothing else (no blanks, no missing braces).
std::optional<GUID> ParseGuid(std::string_view text);
std::optional<GUID> ParseGuid(std::wstring_view text);


// Readable GUIDs in test failure messages.
std::ostream& operator<<(std::ostream& out, const GUID& guid);

template <>
struct std::hash<GUID> {
    size_t operator()(const GUID& g) const noexcept;
};
