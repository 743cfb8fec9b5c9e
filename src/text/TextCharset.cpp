/*
 * Maps TextCharset values to names and back. kNames is indexed by the enum value. CharsetByName
 * folds its argument and compares it first with every folded name, then with the aliases.
 * Iso8859Part turns an ISO/IEC 8859 part number into its enum value.
 */
#include "text/TextCharset.h"

#include <array>

namespace {

// The order has to match the enum, because CharsetName and CharsetByName both use the index as the
// enum value.
constexpr std::array<std::string_view, kTextCharsetCount> kNames = {
    "ISO-6937",    "ISO-8859-1",  "ISO-8859-2",  "ISO-8859-3",  "ISO-8859-4",
    "ISO-8859-5",  "ISO-8859-6",  "ISO-8859-7",  "ISO-8859-8",  "ISO-8859-9",
    "ISO-8859-10", "ISO-8859-11", "ISO-8859-13", "ISO-8859-14", "ISO-8859-15",
    "UCS-2",       "KS-X-1001",   "GB-2312",     "BIG5",        "UTF-8",
};

struct Alias {
    std::string_view folded;
    TextCharset charset;
};

// Other names users know these tables by, already folded.
constexpr Alias kAliases[] = {
    {"iso10646", TextCharset::Ucs2},
    {"euckr", TextCharset::KsX1001},
    {"euccn", TextCharset::Gb2312},
};

// Lower case without '-', '_' and blanks.
std::string Fold(std::string_view name) {
    // For example, "ISO_8859-1" folds to "iso88591". Only the ASCII letters A to Z are lowered.
    std::string folded;
    for (const char c : name) {
        if (c == '-' || c == '_' || c == ' ' || c == '\t')
            continue;
        folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return folded;
}

}  // namespace

std::optional<TextCharset> Iso8859Part(int part) {
    // Part 13 has offset 12, which gives Iso8859_1 plus 11, enum value 12, "ISO-8859-13". Part 5
    // gives enum value 5, "ISO-8859-5".
    if (part < 1 || part > 15 || part == 12)
        return std::nullopt;
    // The enum lists the parts in order and has no place for 12.
    const int offset = part < 12 ? part : part - 1;
    return static_cast<TextCharset>(static_cast<int>(TextCharset::Iso8859_1) + offset - 1);
}

std::string_view CharsetName(TextCharset charset) {
    return kNames[static_cast<size_t>(charset)];
}

std::optional<TextCharset> CharsetByName(std::string_view name) {
    const std::string folded = Fold(name);
    // The table names are folded again on every lookup, and the first match wins over any alias.
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (Fold(kNames[i]) == folded)
            return static_cast<TextCharset>(i);
    }
    for (const Alias& alias : kAliases) {
        if (alias.folded == folded)
            return alias.charset;
    }
    return std::nullopt;
}

// The names are listed in enum order, separated by ", ", starting "ISO-6937, ISO-8859-1".
std::string KnownCharsetNames() {
    std::string names;
    for (const std::string_view name : kNames) {
        if (!names.empty())
            names += ", ";
        names += name;
    }
    return names;
}
