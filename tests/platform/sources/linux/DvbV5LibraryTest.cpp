// libdvbv5 is loaded when a card is first used: the installed one serves, a missing or foreign
// library is refused with its reason instead of a crash on the first call.

#include <gtest/gtest.h>

#include "platform/sources/linux/DvbV5Library.h"

namespace {

TEST(DvbV5Library, TheInstalledLibraryIsLoadedOnce) {
    const DvbV5Library* library = LoadDvbV5Library();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(LoadDvbV5Library(), library);
    const dvb_sat_lnb* first = library->satGetLnb(0);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->name, nullptr);
}

TEST(DvbV5Library, AMissingOrForeignLibraryIsRefusedWithItsReason) {
    std::string error;
    EXPECT_EQ(OpenDvbV5Library("libdvbv5-absent.so.0", error), nullptr);
    EXPECT_NE(error.find("libdvbv5-absent.so.0"), std::string::npos) << error;
    // A library that loads but is not libdvbv5.
    error.clear();
    EXPECT_EQ(OpenDvbV5Library("libc.so.6", error), nullptr);
    EXPECT_EQ(error, "dvb_fe_dummy not found in libdvbv5");
}

}  // namespace
