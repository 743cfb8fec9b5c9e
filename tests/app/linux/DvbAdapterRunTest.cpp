// Runs with the [Tuner] section only, where the Linux DVB adapters are the tuners: without any
// adapter the build finds an empty tuner category, and an adapter that cannot be opened says
// why; both end through the failed build with exit code 2, and no guide is written. An LNB or
// switch port that cannot be used is a configuration error before anything is built.

#include <filesystem>

#include "BinaryFixture.h"
#include "support/linux/ScopedEnvironment.h"

namespace {

class DvbAdapterRun : public BinaryTest {
protected:
    void SetUp() override {
        BinaryTest::SetUp();
        std::filesystem::create_directory(Path("dvb"));
        WriteFile("config.ini", "[Tuner]\nTransponder=12303000\nSignalPolarisation=0\n");
    }
};

const char failedBuild[] =
    "Cannot load tuner device and connect network provider\n"
    "Err: Could not Build the DVB-S BDA FilterGraph.\n";

TEST_F(DvbAdapterRun, WithoutAnyAdapterTheBuildFindsNoTuner) {
    ScopedEnvironment root("EPGHARVEST_DVB_ROOT", Path("dvb"));
    const ChildResult result = Run({"config.ini", "guide.xml"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, std::string("LoadFilter(): Class not found, CreateClassEnumerator "
                                      "returned S_FALSE\n") +
                              failedBuild);
    EXPECT_FALSE(Exists("guide.xml"));
}

TEST_F(DvbAdapterRun, AnAdapterThatCannotBeOpenedSaysWhy) {
    // A frontend that is a plain file: no device behind it.
    std::filesystem::create_directory(Path("dvb/adapter0"));
    WriteFile("dvb/adapter0/frontend0", "");
    ScopedEnvironment root("EPGHARVEST_DVB_ROOT", Path("dvb"));
    const ChildResult result = Run({"config.ini", "guide.xml"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out,
              "Loading filter \"DVB adapter0 frontend0\"\n"
              "Cannot open " +
                  Path("dvb/adapter0/frontend0") +
                  ": no such device (is the adapter's driver loaded?)\n" + failedBuild);
    EXPECT_FALSE(Exists("guide.xml"));
}

TEST_F(DvbAdapterRun, DishSettingsThatCannotBeUsedAreConfigurationErrors) {
    struct Case {
        const char* keys;
        std::string start;  // of the one line
    };
    const Case cases[] = {
        // libdvbv5's names, the universal LNB of the tuning space first.
        {"LNB=KU\n",
         "Invalid LNB \"KU\" in [Tuner]: the LNBs of libdvbv5 that can be used are EXTENDED, "
         "UNIVERSAL, DBS, "},
        {"DiSEqC=5\n",
         "Invalid DiSEqC \"5\" in [Tuner]: the switch port is 1 to 4, or 0 for none\n"},
        // Refused also where a capture is the tuner: the configuration is wrong either way.
        {"DiSEqC=A\n[Capture]\nFile=capture.ts\n",
         "Invalid DiSEqC \"A\" in [Tuner]: the switch port is 1 to 4, or 0 for none\n"},
    };
    WriteFile("guide.xml", "last night's guide\n");
    for (const Case& c : cases) {
        WriteFile("config.ini", std::string("[Tuner]\nTransponder=12303000\n") + c.keys);
        ScopedEnvironment root("EPGHARVEST_DVB_ROOT", Path("dvb"));
        const ChildResult result = Run({"config.ini", "guide.xml"});
        EXPECT_EQ(result.exitCode, 255) << c.keys;
        EXPECT_EQ(result.out.rfind(c.start, 0), 0u) << result.out;
        EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << result.out;
        EXPECT_EQ(ReadFile("guide.xml"), "last night's guide\n");
    }
}

}  // namespace
