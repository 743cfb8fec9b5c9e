#pragma once
// Runs of the real binary on the simulated DVB card (tests/simcard): a device tree of plain
// files in the test's folder that the card's preloaded library answers for, the card's
// settings, and the record of what the program asked of it.

#include <map>
#include <string>
#include <vector>

#include "app/linux/BinaryFixture.h"
#include "app/HarvestScenario.h"

class SimulatedCardTest : public BinaryTest {
protected:
    void SetUp() override;

    // [Tuner] with these keys (Timeout=1 unless given) and a fixed programme clock.
    void WriteConfig(const std::map<std::string, std::string>& tuner);
    // The capture the dvr serves: `rounds` rounds of the scenario's carousel.
    void WriteCapture(const HarvestScenario& scenario, int rounds);
    // The binary with the card in place of the kernel's devices.
    ChildResult RunOnCard(const std::vector<std::string>& arguments = {"config.ini", "guide.xml"});

    std::vector<std::string> Record() const;
    // The record lines that start with `word` and a blank, without them.
    std::vector<std::string> Recorded(const std::string& word) const;
    // "key=value key=value" as a map.
    static std::map<std::string, std::string> Fields(const std::string& line);

    std::string FrontendPath() const { return Path("dvb/adapter0/frontend0"); }

    std::map<std::string, std::string> card;  // the card's settings (SimulatedCard.h)
};

// The elements a whole harvest of the scenario writes, closed.
std::string HarvestedDocument(const HarvestScenario& scenario);
