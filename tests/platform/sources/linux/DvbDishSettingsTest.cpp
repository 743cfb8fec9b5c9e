// [Tuner] LNB= and DiSEqC=: an LNB of the tuning library's table by its name in any case, a
// switch port 0-4; anything else refused with one line that says what may be given.

#include <gtest/gtest.h>

#include "platform/sources/SourceTestSupport.h"
#include "platform/sources/linux/DvbDishSettings.h"
#include "support/linux/FakeDvbDeviceApi.h"

using namespace sourcetest;

namespace {

// As libdvbv5 lists them: usable ones, a name twice, one whose oscillators follow a circular
// polarisation and one without oscillators.
const std::vector<DvbLnb> lnbs = {
    {9750000, 10600000, 11700000, "EXTENDED"}, {9750000, 10600000, 11700000, "UNIVERSAL"},
    {5150000, 0, 0, "C-BAND"},                 {5150000, 5750000, 0, "C-MULT"},
    {0, 0, 0, "AMAZONAS"},                     {11250000, 0, 0, "DBS"},
    {0, 0, 0, "DBS"},
};

TEST(DvbDishSettings, ReadFromTheTunerSection) {
    struct Case {
        const char* keys;
        std::string lnb;
        int port;
    };
    const Case cases[] = {
        {"", "", 0},
        {"LNB=\nDiSEqC=\n", "", 0},
        {"lnb = c-band\n", "C-BAND", 0},
        {"DiSEqC=3\n", "", 3},
        {"diseqc=0\nLNB=Universal\n", "UNIVERSAL", 0},
        {"LNB=dbs\nDiSEqC=4\n", "DBS", 4},
    };
    TempDir dir;
    FakeDvbDeviceApi api;
    api.lnbs = lnbs;
    for (const Case& c : cases) {
        const std::string config =
            dir.WriteText("epg.ini", std::string("[Tuner]\nTransponder=12303000\n") + c.keys);
        CapturedStdout out;
        const std::optional<DvbDishSettings> settings = ReadDvbDishSettings(config, api);
        ASSERT_TRUE(settings) << c.keys;
        EXPECT_EQ(settings->lnbName, c.lnb) << c.keys;
        EXPECT_EQ(settings->diseqcPort, c.port) << c.keys;
        EXPECT_EQ(out.Text(), "") << c.keys;
    }
    // The keys belong to [Tuner] only.
    const std::string elsewhere = dir.WriteText("other.ini", "[Capture]\nLNB=NONE\nDiSEqC=9\n");
    EXPECT_TRUE(ReadDvbDishSettings(elsewhere, api));
}

TEST(DvbDishSettings, InvalidValuesAreRefusedWithOneLine) {
    const std::string usable =
        "the LNBs of libdvbv5 that can be used are EXTENDED, UNIVERSAL, C-BAND, DBS\n";
    struct Case {
        const char* keys;
        std::string line;
    };
    const Case cases[] = {
        {"LNB=KU\n", "Invalid LNB \"KU\" in [Tuner]: " + usable},
        {"LNB=C-MULT\n", "Invalid LNB \"C-MULT\" in [Tuner]: " + usable},
        {"LNB=AMAZONAS\n", "Invalid LNB \"AMAZONAS\" in [Tuner]: " + usable},
        {"DiSEqC=5\n", "Invalid DiSEqC \"5\" in [Tuner]: the switch port is 1 to 4, or 0 for none\n"},
        {"DiSEqC=-1\n",
         "Invalid DiSEqC \"-1\" in [Tuner]: the switch port is 1 to 4, or 0 for none\n"},
        {"DiSEqC=B\n", "Invalid DiSEqC \"B\" in [Tuner]: the switch port is 1 to 4, or 0 for none\n"},
        {"DiSEqC=1 ; port A\n",
         "Invalid DiSEqC \"1 ; port A\" in [Tuner]: the switch port is 1 to 4, or 0 for none\n"},
    };
    TempDir dir;
    FakeDvbDeviceApi api;
    api.lnbs = lnbs;
    for (const Case& c : cases) {
        const std::string config = dir.WriteText("epg.ini", std::string("[Tuner]\n") + c.keys);
        CapturedStdout out;
        EXPECT_FALSE(ReadDvbDishSettings(config, api)) << c.keys;
        EXPECT_EQ(out.Text(), c.line);
    }
    // An LNB named where libdvbv5, and with it the table, is missing.
    api.lnbs.clear();
    const std::string config = dir.WriteText("epg.ini", "[Tuner]\nLNB=UNIVERSAL\n");
    CapturedStdout out;
    EXPECT_FALSE(ReadDvbDishSettings(config, api));
    EXPECT_EQ(out.Text(), "Invalid LNB \"UNIVERSAL\" in [Tuner]: libdvbv5, which knows the LNBs, "
                          "cannot be loaded (install the package libdvbv5-0)\n");
}

}  // namespace
