/*
 * Builds the test folder a simulated card run needs, runs the binary on it and reads back what the
 * card recorded. SetUp makes empty files for the three adapter devices and fills the card map;
 * WriteConfig and WriteCapture write config.ini and capture.ts, and WriteCapture also points the
 * card at the capture. RunOnCard writes card.ini from the map only when it runs, so any change to
 * card must come before the call.
 */
#include "SimulatedCard.h"

#include <stdlib.h>

#include <filesystem>
#include <sstream>

#include "simcard/linux/KeyValues.h"
#include "support/linux/ScopedEnvironment.h"

void SimulatedCardTest::SetUp() {
    BinaryTest::SetUp();
    std::filesystem::create_directories(Path("dvb/adapter0"));
    for (const char* device : {"frontend0", "demux0", "dvr0"})
        WriteFile(std::string("dvb/adapter0/") + device, "");
    card["root"] = Path("dvb");
    card["record"] = Path("card.log");
    card["name"] = "Simulated DVB-S2 card";
}

void SimulatedCardTest::WriteConfig(const std::map<std::string, std::string>& tuner) {
    // Timeout=1 comes first and the caller's keys are assigned after it, so a given Timeout wins;
    // the map writes the keys in sorted order.
    std::map<std::string, std::string> keys = {{"Timeout", "1"}};
    for (const auto& [key, value] : tuner)
        keys[key] = value;
    std::string text = "[Tuner]\n";
    for (const auto& [key, value] : keys)
        text += key + "=" + value + "\n";
    // The adapter is the only tuner; the programme window is the capture's day.
    text += "[Capture]\nClock=2019-01-22T12:00:00Z\n";
    WriteFile("config.ini", text);
}

void SimulatedCardTest::WriteCapture(const HarvestScenario& scenario, int rounds) {
    ScenarioCarousel carousel(scenario);
    sibuild::Bytes capture;
    // Rounds are concatenated back to back; zero rounds writes an empty capture.
    for (int round = 0; round < rounds; ++round) {
        const sibuild::Bytes next = carousel.NextRound();
        capture.insert(capture.end(), next.begin(), next.end());
    }
    WriteFile("capture.ts", capture);
    card["capture"] = Path("capture.ts");
}

ChildResult SimulatedCardTest::RunOnCard(const std::vector<std::string>& arguments) {
    std::string settings;
    for (const auto& [key, value] : card)
        settings += key + "=" + value + "\n";
    WriteFile("card.ini", settings);
    // A sanitizer's runtime wants to come first among the libraries; the card must come before
    // the C library, which is all the order it needs.
    const char* asan = ::getenv("ASAN_OPTIONS");
    // An ASAN_OPTIONS that is set and non-empty keeps its options, with this one appended after a
    // colon; otherwise it holds just this option.
    ScopedEnvironment asanOptions(
        "ASAN_OPTIONS",
        (asan != nullptr && *asan != '\0' ? std::string(asan) + ":" : "") +
            "verify_asan_link_order=0");
    ScopedEnvironment preload("LD_PRELOAD", EPG_SIMCARD_LIBRARY);
    ScopedEnvironment cardSettings("EPGHARVEST_SIMULATED_CARD", Path("card.ini"));
    ScopedEnvironment root("EPGHARVEST_DVB_ROOT", Path("dvb"));
    return Run(arguments);
}

std::vector<std::string> SimulatedCardTest::Record() const {
    std::vector<std::string> lines;
    std::istringstream text(ReadFile("card.log"));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> SimulatedCardTest::Recorded(const std::string& word) const {
    std::vector<std::string> found;
    for (const std::string& line : Record()) {
        // A prefix test: with word "filter", the line "filter pid=18" gives "pid=18", while
        // "filters" does not match.
        if (line.rfind(word + " ", 0) == 0)
            found.push_back(line.substr(word.size() + 1));
    }
    return found;
}

std::map<std::string, std::string> SimulatedCardTest::Fields(const std::string& line) {
    return simcard::KeyValues(line);
}

std::string HarvestedDocument(const HarvestScenario& scenario) {
    return DocumentHead("config.ini") + scenario.expectedElements + "</tv>\r\n";
}
