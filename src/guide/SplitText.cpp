#include "guide/SplitText.h"

#include <algorithm>
#include <cstdint>

namespace {

// The selector bytes (EN 300 468 Annex A) in front of a text's first character.
size_t SelectorLength(std::string_view text) {
    if (text.empty())
        return 0;
    const auto first = static_cast<uint8_t>(text[0]);
    if (first >= 0x20)
        return 0;
    if (first == 0x10)  // 0x10 0x00 N: ISO/IEC 8859-N
        return std::min<size_t>(3, text.size());
    if (first == 0x1F)  // 0x1F and its encoding_type_id
        return std::min<size_t>(2, text.size());
    return 1;
}

}  // namespace

void SplitText::Append(std::string_view piece) {
    if (raw.empty())
        raw.assign(piece);
    else
        raw.append(piece.substr(SelectorLength(piece)));
}
