/*
 * Checks the genre names decoded from a content byte. GenreLevel1 takes the high nibble, and
 * GenreLevel2 takes the whole byte. The rows cover groups' first and last entries, reserved and
 * user-defined gaps, and the group that has level-2 names but no level-1 name.
 */
#include "si/ContentGenre.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// nibbles holds both content nibbles in one byte, as the content descriptor carries them.
struct GenreCase {
    uint8_t nibbles;
    std::string level1;  // of the high nibble
    std::string level2;
};

// Prints the byte in hex so a failing case reads like a table entry.
void PrintTo(const GenreCase& c, std::ostream* os) {
    *os << "0x" << std::hex << int{c.nibbles};
}

class GenreCases : public ::testing::TestWithParam<GenreCase> {};

TEST_P(GenreCases, Names) {
    const GenreCase& c = GetParam();
    // The shift keeps only the high nibble: for 0x14, 0x14 >> 4 is 1, which names "Movie/Drama".
    EXPECT_EQ(GenreLevel1(c.nibbles >> 4), c.level1);
    EXPECT_EQ(GenreLevel2(c.nibbles), c.level2);
}

// Entries from the content table, the first and last of groups, and its gaps.
INSTANTIATE_TEST_SUITE_P(
    ContentTable, GenreCases,
    ::testing::Values(GenreCase{0x00, "", ""},  // undefined content
                      GenreCase{0x0F, "", ""},
                      GenreCase{0x10, "Movie/Drama", ""},  // general: the level-1 name says it
                      GenreCase{0x14, "Movie/Drama", "comedy"},
                      GenreCase{0x18, "Movie/Drama", "adult movie/drama"},
                      GenreCase{0x19, "Movie/Drama", ""},  // reserved
                      GenreCase{0x1F, "Movie/Drama", ""},  // user-defined
                      GenreCase{0x23, "News/Current affairs", "documentary"},
                      GenreCase{0x33, "Show/Game show", "talk show"},
                      GenreCase{0x43, "Sports", "football/soccer"},
                      GenreCase{0x4B, "Sports", "martial sports"}, GenreCase{0x4C, "Sports", ""},
                      GenreCase{0x55, "Children's/Youth programmes", "cartoons/puppets"},
                      GenreCase{0x64, "Music/Ballet/Dance", "jazz"},
                      GenreCase{0x7B, "Arts/Culture (without music)", "fashion"},
                      GenreCase{0x83, "Social/Political issues/Economics", "remarkable people"},
                      GenreCase{0x91, "Education/Science/Factual topics",
                                "nature/animals/environment"},
                      GenreCase{0xA5, "Leisure hobbies", "cooking"},
                      GenreCase{0xA8, "Leisure hobbies", ""},
                      GenreCase{0xB0, "", "original language"},  // characteristics, no genre
                      GenreCase{0xB3, "", "live broadcast"}, GenreCase{0xB6, "", ""},
                      GenreCase{0xC0, "", ""},                           // reserved
                      GenreCase{0xE7, "", ""}, GenreCase{0xF0, "", ""},  // user-defined
                      GenreCase{0xFF, "", ""}));

// GenreLevel1 expects a nibble, so an argument above 0xF gives the empty name rather than a group.
TEST(GenreLevel1, OutsideANibbleIsNone) {
    EXPECT_EQ(GenreLevel1(0x10), "");
    EXPECT_EQ(GenreLevel1(0xFF), "");
}

}  // namespace
