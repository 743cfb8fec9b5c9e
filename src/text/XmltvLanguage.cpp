/*
 * Turns a three-letter code into a lang value. It checks the length and folds ASCII letters to
 * lower case, rejecting anything else. It then binary-searches the two-letter table by those
 * letters, and otherwise returns a view into a compile-time table of every lower-case triple, so
 * no result ever needs storage of its own.
 */
#include "text/XmltvLanguage.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "text/Iso639TwoLetterCodes.h"

namespace {

constexpr size_t kLetters = 26;

// Every three-letter lower-case code, back to back, so that a code without a two-letter form
// can be returned as a view whatever the case it came in.
constexpr std::array<char, kLetters * kLetters * kLetters * 3> BuildAllCodes() {
    // 26 × 26 × 26 × 3 = 52728 chars, filled in the order aaa, aab, … zzz, the order the index
    // below assumes.
    std::array<char, kLetters * kLetters * kLetters * 3> codes{};
    size_t i = 0;
    for (size_t a = 0; a < kLetters; ++a) {
        for (size_t b = 0; b < kLetters; ++b) {
            for (size_t c = 0; c < kLetters; ++c) {
                codes[i++] = static_cast<char>('a' + a);
                codes[i++] = static_cast<char>('a' + b);
                codes[i++] = static_cast<char>('a' + c);
            }
        }
    }
    return codes;
}

constexpr std::array<char, kLetters* kLetters* kLetters* 3> kAllCodes = BuildAllCodes();

}  // namespace

std::string_view XmltvLanguage(std::string_view code) {
    if (code.size() != 3)
        return {};
    char lower[3];
    for (size_t i = 0; i < 3; ++i) {
        const char c = code[i];
        if (c >= 'A' && c <= 'Z')
            lower[i] = static_cast<char>(c - 'A' + 'a');
        else if (c >= 'a' && c <= 'z')
            lower[i] = c;
        else
            return {};
    }
    const std::span<const Iso639TwoLetterCode> table = Iso639TwoLetterCodes();
    // lower_bound needs the table sorted by threeLetters as memcmp compares them; lower has no
    // terminator, so only memcmp over 3 bytes may read it.
    const auto found = std::lower_bound(table.begin(), table.end(), lower,
                                        [](const Iso639TwoLetterCode& entry, const char* key) {
                                            return std::memcmp(entry.threeLetters, key, 3) < 0;
                                        });
    if (found != table.end() && std::memcmp(found->threeLetters, lower, 3) == 0)
        return std::string_view(found->twoLetters, 2);
    // Position of the triple in kAllCodes: "qaa" gives (16 × 26 + 0) × 26 + 0 = 10816, so the view
    // starts at char 32448.
    const size_t index =
        ((lower[0] - 'a') * kLetters + (lower[1] - 'a')) * kLetters + (lower[2] - 'a');
    return std::string_view(kAllCodes.data() + index * 3, 3);
}
