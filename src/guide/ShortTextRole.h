#pragma once
// What the text of a short event descriptor is. Broadcasters put either an episode title there
// ("Saison 3, épisode 4", "The Long Goodbye") or a synopsis of the programme ("Tourné dans les
// Alpes, ce récit suit une famille ..."), and XMLTV has a sub-title for the one and a
// description for the other.
//
// Our rule, on the decoded texts: the short text is an episode title when it is one line of at
// most 80 characters that does not end like a sentence (a full stop or an ellipsis). A text
// that repeats the title says nothing; any other text is a synopsis.

#include <string_view>

enum class ShortTextRole { Nothing, EpisodeTitle, Synopsis };

constexpr size_t kEpisodeTitleMaxCharacters = 80;

ShortTextRole ClassifyShortText(std::string_view title, std::string_view text);
