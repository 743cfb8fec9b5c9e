/*
 * Classifies a short event text as nothing, episode title or synopsis from the text alone,
 * compared with the title.
 */
#include "guide/ShortTextRole.h"

#include <cstdint>

namespace {

size_t CharacterCount(std::string_view utf8) {
    size_t count = 0;
    for (const char c : utf8)
        count += (static_cast<uint8_t>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

bool EndsLikeASentence(std::string_view text) {
    return text.ends_with('.') || text.ends_with("\xE2\x80\xA6");  // U+2026 ellipsis
}

}  // namespace

ShortTextRole ClassifyShortText(std::string_view title, std::string_view text) {
    if (text.empty() || text == title)
        return ShortTextRole::Nothing;
    if (text.find('\n') == std::string_view::npos &&
        CharacterCount(text) <= kEpisodeTitleMaxCharacters && !EndsLikeASentence(text))
        return ShortTextRole::EpisodeTitle;
    return ShortTextRole::Synopsis;
}
