/*
 * Maps content descriptor nibbles to English genre names through two fixed tables: a row of
 * sixteen level-1 names and a sixteen-by-sixteen level-2 grid indexed by the high and low nibble.
 * Entries the initializers leave out are value-initialized to empty views, so reserved and
 * user-defined codes yield empty strings without any special case. Both lookups return views into
 * static storage.
 */
#include "si/ContentGenre.h"

#include <array>

namespace {

using Names = std::array<std::string_view, 16>;

// Twelve names are listed; indices 0xC to 0xF are empty views by value-initialization, so
// GenreLevel1 needs only the size check against sixteen.
constexpr Names kLevel1 = {
    "",  // undefined content
    "Movie/Drama",
    "News/Current affairs",
    "Show/Game show",
    "Sports",
    "Children's/Youth programmes",
    "Music/Ballet/Dance",
    "Arts/Culture (without music)",
    "Social/Political issues/Economics",
    "Education/Science/Factual topics",
    "Leisure hobbies",
    "",  // special characteristics
};

// Level 2 by level 1; each row's first entry is the general one (left empty), unlisted
// entries are reserved or user-defined.
constexpr std::array<Names, 16> kLevel2 = {{
    {},  // undefined content
    {"", "detective/thriller", "adventure/western/war", "science fiction/fantasy/horror", "comedy",
     "soap/melodrama/folklore", "romance", "serious/classical/religious/historical movie/drama",
     "adult movie/drama"},
    {"", "news/weather report", "news magazine", "documentary", "discussion/interview/debate"},
    {"", "game show/quiz/contest", "variety show", "talk show"},
    {"", "special events (Olympic Games, World Cup, etc.)", "sports magazines", "football/soccer",
     "tennis/squash", "team sports (excluding football)", "athletics", "motor sport", "water sport",
     "winter sports", "equestrian", "martial sports"},
    {"", "pre-school children's programmes", "entertainment programmes for 6 to 14",
     "entertainment programmes for 10 to 16", "informational/educational/school programmes",
     "cartoons/puppets"},
    {"", "rock/pop", "serious music/classical music", "folk/traditional music", "jazz",
     "musical/opera", "ballet"},
    {"", "performing arts", "fine arts", "religion", "popular culture/traditional arts",
     "literature", "film/cinema", "experimental film/video", "broadcasting/press", "new media",
     "arts/culture magazines", "fashion"},
    {"", "magazines/reports/documentary", "economics/social advisory", "remarkable people"},
    {"", "nature/animals/environment", "technology/natural sciences",
     "medicine/physiology/psychology", "foreign countries/expeditions", "social/spiritual sciences",
     "further education", "languages"},
    {"", "tourism/travel", "handicraft", "motoring", "fitness and health", "cooking",
     "advertisement/shopping", "gardening"},
    // Special characteristics: no general entry.
    {"original language", "black and white", "unpublished", "live broadcast", "plano-stereoscopic",
     "local or regional"},
}};

}  // namespace

std::string_view GenreLevel1(uint8_t nibble1) {
    // A value of 16 or more, such as a whole byte passed unshifted, gives an empty view rather
    // than reading past the array.
    return nibble1 < kLevel1.size() ? kLevel1[nibble1] : std::string_view();
}

std::string_view GenreLevel2(uint8_t nibbles) {
    // Both indices are at most 0xF after the shift and mask, so no bound check is needed; e.g.
    // 0x14 selects row 1, entry 4, "comedy", and 0xB3 selects "live broadcast", since row 0xB has
    // no general entry at index 0.
    return kLevel2[nibbles >> 4][nibbles & 0x0F];
}
