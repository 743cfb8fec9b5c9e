#pragma once
#include <cstdint>
#include <string_view>

// The English names of the genres of a content descriptor (EN 300 468's content table), for
// XMLTV categories. Empty where the table names no genre: undefined content (0x0),
// reserved and user-defined values.

// Of content_nibble_level_1 (0x0-0xF), e.g. 0x1 "Movie/Drama". Also empty for 0xB: its
// entries are characteristics (live, black and white) rather than a genre of their own,
// and their level-2 names say all there is.
std::string_view GenreLevel1(uint8_t nibble1);

// Of both nibbles (level 1 in the high nibble), e.g. 0x14 "comedy". Also empty for the
// general entry of a genre (0x10 "movie/drama (general)"), which adds nothing to the
// level-1 name.
std::string_view GenreLevel2(uint8_t nibbles);
