// The real binary and libdvbv5 tuning the simulated card: what reaches the card (intermediate
// frequency, 13/18 V, 22 kHz tone, delivery system, modulation, symbol rate, DiSEqC, PID
// filters) is what a tuner needs for the transponder, and the guide is the capture's. The card
// locks only on a tune that matches the signal its dish brings.

#include <gtest/gtest.h>

#include <cstdio>

#include "SimulatedCard.h"
#include "sibuild/DvbTime.h"

namespace {

const int64_t broadcastTime = sibuild::UtcSeconds(2019, 1, 22, 12, 0, 0);

class SimulatedCardTuning : public SimulatedCardTest {
protected:
    // What the card was told about the LNB and the switch before its first tune.
    std::vector<std::string> LnbCommandsBeforeTheTune() const {
        std::vector<std::string> commands;
        for (const std::string& line : Record()) {
            if (line.rfind("tune ", 0) == 0)
                break;
            for (const char* word : {"voltage ", "tone ", "diseqc ", "burst "}) {
                if (line.rfind(word, 0) == 0)
                    commands.push_back(line);
            }
        }
        return commands;
    }
};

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
    EXPECT_EQ(result.out,
              "Loading filter \"Simulated DVB-S2 card\" - succeeded!\n"
              "Tuner Filter Info = \"Simulated DVB-S2 card\"\n"
              "LoadFilter(): Class not found, CreateClassEnumerator returned S_FALSE\n"
              "Loading filter \"BDA MPEG2 Transport Information Filter\" - succeeded!\n"
              "Signal locked, quality=60, strength=67\n");
    EXPECT_EQ(ReadFile("guide.xml"), HarvestedDocument(scenario));
    // Tuned while the graph was built and once more after; the service information PIDs
    // filtered into the dvr, and the filters stopped at the end.
    EXPECT_EQ(Recorded("tune").size(), 2u);
    EXPECT_EQ(Recorded("filter"),
              (std::vector<std::string>{"pid=0x0000 output=ts_tap start=1",
                                        "pid=0x0011 output=ts_tap start=1",
                                        "pid=0x0012 output=ts_tap start=1"}));
    EXPECT_EQ(Recorded("stop"),
              (std::vector<std::string>{"pid=0x0000", "pid=0x0011", "pid=0x0012"}));
}

TEST_F(SimulatedCardTuning, TheCardReceivesWhatTheTransponderNeeds) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> tuner;
        // The tune as the card must see it: the LNB's oscillator taken off the transponder's
        // frequency, 13 V vertical, 18 V horizontal, the tone for the high band.
        std::string tune;
        // Voltage, tone and switch commands before the tune.
        std::vector<std::string> commands;
    };
    const Case cases[] = {
        {"high band vertical, DVB-S",
         {{"Transponder", "12303000"}, {"SignalPolarisation", "0"}, {"DVBS2", "0"}},
         "delivery_system=DVBS frequency=1703000 symbol_rate=27500000 modulation=QPSK "
         "voltage=13 tone=on diseqc=none",
         {"voltage 13", "tone on"}},
        {"low band horizontal, DVB-S",
         {{"Transponder", "10744000"}, {"SignalPolarisation", "1"}, {"SymbolRate", "22000"},
          {"DVBS2", "0"}},
         "delivery_system=DVBS frequency=994000 symbol_rate=22000000 modulation=QPSK "
         "voltage=18 tone=off diseqc=none",
         {"voltage 18", "tone off"}},
        {"low band horizontal, DVB-S2 8PSK",
         {{"Transponder", "11494000"}, {"SignalPolarisation", "1"}, {"SymbolRate", "22000"},
          {"DVBS2", "2"}},
         "delivery_system=DVBS2 frequency=1744000 symbol_rate=22000000 modulation=8PSK "
         "voltage=18 tone=off diseqc=none",
         {"voltage 18", "tone off"}},
        {"high band vertical, DVB-S2 QPSK",
         {{"Transponder", "12603000"}, {"SignalPolarisation", "0"}, {"SymbolRate", "30000"},
          {"DVBS2", "1"}},
         "delivery_system=DVBS2 frequency=2003000 symbol_rate=30000000 modulation=QPSK "
         "voltage=13 tone=on diseqc=none",
         {"voltage 13", "tone on"}},
        {"the switch frequency is high band",
         {{"Transponder", "11700000"}, {"SignalPolarisation", "1"}, {"DVBS2", "0"}},
         "delivery_system=DVBS frequency=1100000 symbol_rate=27500000 modulation=QPSK "
         "voltage=18 tone=on diseqc=none",
         {"voltage 18", "tone on"}},
        // A committed switch: the tone off while its command (port 3: position 0, option 1)
        // and the tone burst go out, then the tone for the band.
        {"quad switch port 3, high band horizontal",
         {{"Transponder", "11954000"}, {"SignalPolarisation", "1"}, {"DVBS2", "2"},
          {"DiSEqC", "3"}},
         "delivery_system=DVBS2 frequency=1354000 symbol_rate=27500000 modulation=8PSK "
         "voltage=18 tone=on diseqc=e01038fb burst=A",
         {"tone off", "voltage 18", "diseqc e0 10 38 fb", "burst A", "tone on"}},
        {"named universal LNB, switch port 2, low band vertical",
         {{"Transponder", "10744000"}, {"SignalPolarisation", "0"}, {"DVBS2", "0"},
          {"LNB", "universal"}, {"DiSEqC", "2"}},
         "delivery_system=DVBS frequency=994000 symbol_rate=27500000 modulation=QPSK "
         "voltage=13 tone=off diseqc=e01038f4 burst=B",
         {"tone off", "voltage 13", "diseqc e0 10 38 f4", "burst B", "tone off"}},
        // The C-band oscillator (5150 MHz) lies above the signal; one band, no tone.
        {"C band horizontal behind switch port 4",
         {{"Transponder", "3840000"}, {"SignalPolarisation", "1"}, {"DVBS2", "0"},
          {"LNB", "C-BAND"}, {"DiSEqC", "4"}},
         "delivery_system=DVBS frequency=1310000 symbol_rate=27500000 modulation=QPSK "
         "voltage=18 tone=off diseqc=e01038fe burst=B",
         {"tone off", "voltage 18", "diseqc e0 10 38 fe", "burst B", "tone off"}},
        {"C band vertical",
         {{"Transponder", "4100000"}, {"SignalPolarisation", "0"}, {"DVBS2", "0"},
          {"LNB", "C-BAND"}},
         "delivery_system=DVBS frequency=1050000 symbol_rate=27500000 modulation=QPSK "
         "voltage=13 tone=off diseqc=none",
         {"voltage 13", "tone off"}},
    };
    const HarvestScenario scenario = MakeHarvestScenario(broadcastTime, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(Path("card.log").c_str());
        WriteCapture(scenario, 1);
        WriteConfig(c.tuner);
        card["signal"] = c.tune;
        const ChildResult result = RunOnCard();
        EXPECT_EQ(result.exitCode, 0) << result.out;
        EXPECT_NE(result.out.find("Signal locked"), std::string::npos) << result.out;
        const std::vector<std::string> tunes = Recorded("tune");
        ASSERT_EQ(tunes.size(), 2u);
        std::map<std::string, std::string> received = Fields(tunes[0]);
        for (const auto& [key, wanted] : Fields(c.tune))
            EXPECT_EQ(received[key], wanted) << key;
        EXPECT_EQ(tunes[1], tunes[0]);
        EXPECT_EQ(LnbCommandsBeforeTheTune(), c.commands);
    }
}

}  // namespace
