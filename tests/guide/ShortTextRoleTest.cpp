/*
 * Checks ClassifyShortText, which takes a title and its short text and chooses EpisodeTitle,
 * Synopsis or Nothing. Up to 80 characters counts as an episode title, and 81 as a synopsis. Some
 * final punctuation, an ellipsis or a line break makes a synopsis, while a text equal to the title
 * or an empty one makes nothing.
 */
#include "guide/ShortTextRole.h"

#include <gtest/gtest.h>

#include <string>

TEST(ShortTextRole, EpisodeTitleOrSynopsis) {
    const std::string eightyEs(80, 'e');
    // Eighty two-byte characters still count as an episode title, so the limit is on characters,
    // not on the 160 bytes.
    const std::string eightyAccents = [] {
        std::string text;
        for (int i = 0; i < 80; ++i)
            text += "\xC3\xA9";  // 80 characters, 160 bytes
        return text;
    }();
    const struct {
        const char* title;
        std::string text;
        ShortTextRole expected;
    } cases[] = {
        {"Les Voisins", "Saison 3, \xC3\xA9pisode 4", ShortTextRole::EpisodeTitle},
        {"Show", "Who Killed Mr. Burns?", ShortTextRole::EpisodeTitle},
        {"Show", eightyEs, ShortTextRole::EpisodeTitle},
        {"Show", eightyAccents, ShortTextRole::EpisodeTitle},
        {"Show", eightyEs + "e", ShortTextRole::Synopsis},
        {"TG2", "NOTIZIARIO.", ShortTextRole::Synopsis},
        {"Show", "To be continued\xE2\x80\xA6", ShortTextRole::Synopsis},
        {"Show", "Part one\nPart two", ShortTextRole::Synopsis},
        {"Show", "Show", ShortTextRole::Nothing},
        {"Show", "", ShortTextRole::Nothing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClassifyShortText(c.title, c.text), c.expected) << c.text;
}
