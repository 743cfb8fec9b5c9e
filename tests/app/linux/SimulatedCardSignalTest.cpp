// The real binary on the simulated card: the wait for lock after the tune, the signal line from
// the driver's statistics in each scale it may use, and cards that cannot be used (a
// terrestrial frontend, a busy or forbidden device), each with its line and exit code.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "SimulatedCard.h"
#include "sibuild/DvbTime.h"

namespace {

const int64_t broadcastTime = sibuild::UtcSeconds(2019, 1, 22, 12, 0, 0);

const char loaded[] =
    "Loading filter \"Simulated DVB-S2 card\" - succeeded!\n"
    "Tuner Filter Info = \"Simulated DVB-S2 card\"\n"
    "LoadFilter(): Class not found, CreateClassEnumerator returned S_FALSE\n"
    "Loading filter \"BDA MPEG2 Transport Information Filter\" - succeeded!\n";

class SimulatedCardSignal : public SimulatedCardTest {
protected:
    void SetUp() override {
        SimulatedCardTest::SetUp();
        WriteCapture(scenario, 1);
        WriteConfig({{"Transponder", "12303000"}});
    }
    // The card's status readings after the last tune: milliseconds since it, and lock.
    std::vector<std::pair<long, bool>> StatusReadings() const {
        std::vector<std::pair<long, bool>> readings;
        for (const std::string& line : Record()) {
            if (line.rfind("tune ", 0) == 0)
                readings.clear();
            if (line.rfind("status ", 0) == 0) {
                std::map<std::string, std::string> fields = Fields(line);
                readings.emplace_back(std::stol(fields["ms"]), fields["locked"] == "1");
            }
        }
        return readings;
    }

    std::set<std::string> FolderNames() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }

    const HarvestScenario scenario = MakeHarvestScenario(broadcastTime, 2);
};

TEST_F(SimulatedCardSignal, ALockThatComesWithinTheWaitIsTaken) {
    card["lock_after_ms"] = "2500";
    const ChildResult result = RunOnCard();
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_EQ(result.out, std::string(loaded) + "Signal locked, quality=0, strength=0\n");
    EXPECT_EQ(ReadFile("guide.xml"), HarvestedDocument(scenario));
    const std::vector<std::pair<long, bool>> readings = StatusReadings();
    ASSERT_GE(readings.size(), 2u);
    EXPECT_FALSE(readings.front().second);
    EXPECT_TRUE(readings.back().second);
    EXPECT_GE(readings.back().first, 2500);
}

TEST_F(SimulatedCardSignal, NoLockAfterThreeSecondsEndsTheRun) {
    card["lock_after_ms"] = "-1";
    // A rainy night: last night's guide stays as it was, and nothing else is left beside it.
    WriteFile("guide.xml", "last night's guide");
    WriteFile("card.log", "");
    WriteFile("card.ini", "");  // the card's settings, written by RunOnCard
    const std::set<std::string> before = FolderNames();
    const ChildResult result = RunOnCard();
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, std::string(loaded) + "Signal not locked!\n");
    EXPECT_EQ(ReadFile("guide.xml"), "last night's guide");
    EXPECT_EQ(FolderNames(), before);
    // Read until three seconds after the tune, then given up; no PID was ever filtered.
    const std::vector<std::pair<long, bool>> readings = StatusReadings();
    ASSERT_GE(readings.size(), 2u);
    EXPECT_LT(readings.front().first, 1000);
    EXPECT_GE(readings.back().first, 3000);
    EXPECT_LT(readings.back().first, 3500);
    EXPECT_TRUE(Recorded("filter").empty());
}

TEST_F(SimulatedCardSignal, TheSignalLineFromTheStatisticsTheDriverHas) {
    struct Case {
        const char* statistics;
        const char* strength;
        const char* cnr;
        const char* line;
    };
    // Strength -85 dBm to -25 dBm, quality 0 dB to 15 dB, relative values 0-65535.
    const Case cases[] = {
        {"decibel", "-45000", "9000", "Signal locked, quality=60, strength=67\n"},
        {"decibel", "-90000", "16000", "Signal locked, quality=100, strength=0\n"},
        {"relative", "39321", "52428", "Signal locked, quality=80, strength=60\n"},
        // A driver with only the old calls: libdvbv5 takes them as relative.
        {"v3", "49151", "32768", "Signal locked, quality=50, strength=75\n"},
        {"none", "", "", "Signal locked, quality=0, strength=0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.statistics) + " " + c.strength);
        card["statistics"] = c.statistics;
        card["strength"] = c.strength;
        card["cnr"] = c.cnr;
        const ChildResult result = RunOnCard();
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, std::string(loaded) + c.line);
    }
}

TEST_F(SimulatedCardSignal, CardsThatCannotBeUsedSayWhyAndTheRunEnds) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> settings;
        std::string out;
    };
    const std::string frontend = FrontendPath();
    const std::string dvr = Path("dvb/adapter0/dvr0");
    const std::string failed =
        "Cannot load tuner device and connect network provider\n"
        "Err: Could not Build the DVB-S BDA FilterGraph.\n";
    const Case cases[] = {
        {"terrestrial only",
         {{"systems", "DVBT,DVBT2"}},
         "Loading filter \"Simulated DVB-S2 card\"\nCannot use " + frontend +
             ": not a satellite (DVB-S/S2) frontend\n" + failed},
        {"frontend busy",
         {{"frontend_open_error", "EBUSY"}},
         "Loading filter \"Simulated DVB-S2 card\"\nCannot open " + frontend +
             ": busy (another program is using the adapter)\n" + failed},
        // Not even its name can be read.
        {"frontend forbidden",
         {{"frontend_open_error", "EACCES"}},
         "Loading filter \"DVB adapter0 frontend0\"\nCannot open " + frontend +
             ": permission denied (add your user to the 'video' group and log in again)\n" +
             failed},
        {"dvr busy",
         {{"dvr_open_error", "EBUSY"}},
         "Loading filter \"Simulated DVB-S2 card\"\nCannot open " + dvr +
             ": busy (another program is using the adapter)\n" + failed},
    };
    const std::map<std::string, std::string> plain = card;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        card = plain;
        for (const auto& [key, value] : c.settings)
            card[key] = value;
        const ChildResult result = RunOnCard();
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, c.out);
        EXPECT_FALSE(Exists("guide.xml"));
    }
}

}  // namespace
