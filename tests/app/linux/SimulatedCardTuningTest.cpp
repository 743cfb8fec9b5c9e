// The real binary and libdvbv5 tuning the simulated card: what reaches the card (intermediate
// frequency, 13/18 V, 22 kHz tone, delivery system, modulation, symbol rate, DiSEqC, PID
// filters) is what a tuner needs for the transponder, and the guide is the capture's.

#include <gtest/gtest.h>

#include "SimulatedCard.h"
#include "sibuild/DvbTime.h"

namespace {

const int64_t broadcastTime = sibuild::UtcSeconds(2019, 1, 22, 12, 0, 0);

class SimulatedCardTuning : public SimulatedCardTest {};

TEST_F(SimulatedCardTuning, TunedLockedAndHarvestedToTheCapturesGuide) {
    const HarvestScenario scenario = MakeHarvestScenario(broadcastTime, 12);
    WriteCapture(scenario, 3);
    WriteConfig({{"Transponder", "12303000"}, {"SignalPolarisation", "0"}, {"SymbolRate", "27500"},
                 {"DVBS2", "0"}});
    card["signal"] = "delivery_system=DVBS frequency=1703000 symbol_rate=27500000 "
                     "modulation=QPSK voltage=13 tone=on diseqc=none";
    card["statistics"] = "decibel";
    card["strength"] = "-45000";
    card["cnr"] = "9000";

    const ChildResult result = RunOnCard();
    EXPECT_EQ(result.exitCode, 0) << result.out;
    EXPECT_NE(result.out.find("Signal locked, quality=60, strength=67\n"), std::string::npos)
        << result.out;
    EXPECT_EQ(ReadFile("guide.xml"), HarvestedDocument(scenario));
    for (const std::string& line : Record())
        std::printf("%s\n", line.c_str());
}

}  // namespace
