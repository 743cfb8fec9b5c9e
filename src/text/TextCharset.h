#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The character tables a broadcast text can be written in: the ones its selector bytes can
// name, and ISO/IEC 6937 (with the euro sign at 0xA4), the table of texts without one.
enum class TextCharset : uint8_t {
    Iso6937,
    Iso8859_1,
    Iso8859_2,
    Iso8859_3,
    Iso8859_4,
    Iso8859_5,
    Iso8859_6,
    Iso8859_7,
    Iso8859_8,
    Iso8859_9,
    Iso8859_10,
    Iso8859_11,
    Iso8859_13,
    Iso8859_14,
    Iso8859_15,
    Ucs2,     // ISO/IEC 10646 in two bytes, big-endian
    KsX1001,  // Korean, as EUC-KR
    Gb2312,   // simplified Chinese, as EUC-CN
    Big5,     // traditional Chinese
    Utf8,
};

inline constexpr size_t kTextCharsetCount = static_cast<size_t>(TextCharset::Utf8) + 1;
inline constexpr TextCharset kDefaultTextCharset = TextCharset::Iso6937;

// One byte per character: ISO/IEC 6937 and the ISO/IEC 8859 parts.
constexpr bool IsSingleByte(TextCharset charset) {
    return charset <= TextCharset::Iso8859_15;
}

// ISO/IEC 8859-`part`; nullopt for a part that does not exist (0, 12, above 15).
std::optional<TextCharset> Iso8859Part(int part);

// The name a user writes for `charset`, e.g. "ISO-8859-15".
std::string_view CharsetName(TextCharset charset);

// The charset a configuration names (`DefaultCharset`): the names of CharsetName and a few
// common others ("EUC-KR", "ISO-10646"), regardless of case, '-', '_' and blanks, so that
// "iso8859_15" and "utf8" are understood too. nullopt for a name we do not know.
std::optional<TextCharset> CharsetByName(std::string_view name);

// Every name of CharsetName, in the order of the enum, separated by ", ": for the one-line
// error about an unknown name.
std::string KnownCharsetNames();
