// The real binary reading the simulated card's dvr device while the run goes on: an overflow
// of the dvr buffer loses what it held, is counted, and reading goes on; the adapter vanishing
// ends the run in order at once, with its line and exit code 3, and the previous guide stays.

#include <gtest/gtest.h>

#include <algorithm>

#include "SimulatedCard.h"
#include "sibuild/DvbTime.h"

namespace {

const int64_t broadcastTime = sibuild::UtcSeconds(2019, 1, 22, 12, 0, 0);

class SimulatedCardStreamThreaded : public SimulatedCardTest {
protected:
    void SetUp() override {
        SimulatedCardTest::SetUp();
        WriteCapture(scenario, 3);
    }
    size_t Lines(const std::string& line) const {
        const std::vector<std::string> record = Record();
        return static_cast<size_t>(std::count(record.begin(), record.end(), line));
    }
    // Every device the program opened it also closed.
    void ExpectEverythingClosed() const {
        for (const char* device : {"frontend0", "demux0", "dvr0"}) {
            EXPECT_EQ(Lines(std::string("open ") + device + " rdwr") +
                          Lines(std::string("open ") + device + " rdonly"),
                      Lines(std::string("close ") + device))
                << device;
        }
    }

    // Of each carousel round the card serves one SDT packet, then twelve EIT packets.
    const HarvestScenario scenario = MakeHarvestScenario(broadcastTime, 12);
};

TEST_F(SimulatedCardStreamThreaded, AnOverflowLosesWhatTheBufferHeldAndReadingGoesOn) {
    WriteConfig({{"Transponder", "12303000"}});
    // The whole schedule of the first round is lost; the second brings it.
    card["overflow_after"] = "1";
    card["overflow_loses"] = "12";
    const ChildResult result = RunOnCard();
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_NE(result.out.find("Signal locked, quality=0, strength=0\nThe buffer of " +
                              Path("dvb/adapter0/dvr0") +
                              " overflowed 1 time: what it held was lost.\n"),
              std::string::npos)
        << result.out;
    EXPECT_EQ(ReadFile("guide.xml"), HarvestedDocument(scenario));
    EXPECT_EQ(Lines("overflow"), 1u);
}

TEST_F(SimulatedCardStreamThreaded, TheAdapterVanishingEndsTheRunInOrderAndKeepsTheOldGuide) {
    // An idle period longer than the test: only the failure can end the run.
    WriteConfig({{"Transponder", "12303000"}, {"Timeout", "600"}});
    WriteFile("guide.xml", "last night's guide\n");
    card["vanish_after"] = "13";  // the first round
    const ChildResult result = RunOnCard();
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 3) << result.out;
    const std::string lost = "Lost " + Path("dvb/adapter0/dvr0") +
                             ": No such device (the adapter was removed or its driver stopped).\n";
    ASSERT_GE(result.out.size(), lost.size()) << result.out;
    EXPECT_EQ(result.out.substr(result.out.size() - lost.size()), lost);
    EXPECT_EQ(ReadFile("guide.xml"), "last night's guide\n");
    EXPECT_FALSE(Exists("guide.xml.partial"));
    EXPECT_EQ(Lines("vanished"), 1u);
    ExpectEverythingClosed();
}

}  // namespace
