// Whole runs of the binary in each output profile: the [Output] keys, the standard document of a
// replayed capture, and a signal end that must keep what the standard profile held.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "BinaryFixture.h"
#include "app/HarvestScenario.h"
#include "UdpFeeder.h"
#include "sibuild/DvbTime.h"
#include "support/linux/XmltvValidation.h"

namespace {

using namespace std::chrono_literals;

const int64_t kBroadcastTime = sibuild::UtcSeconds(2019, 1, 22, 12, 0, 0);

// What the scenario's two services and their events come to in the standard profile.
size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class ProfileRunTest : public BinaryTest {
protected:
    void WriteCapture(const HarvestScenario& scenario) const {
        ScenarioCarousel carousel(scenario);
        WriteFile("capture.ts", sibuild::Concat({carousel.NextRound(), carousel.NextRound()}));
    }
    void WriteConfig(const std::string& name, const std::string& output) const {
        WriteFile(name, "[Tuner]\nTransponder=12303000\n[Capture]\nFile=capture.ts\n"
                        "[Output]\n" + output);
    }
};

}  // namespace

TEST_F(ProfileRunTest, TheProfileKeysChooseTheDocument) {
    const HarvestScenario scenario = MakeHarvestScenario(kBroadcastTime, 6);
    WriteCapture(scenario);
    const std::string classic = DocumentHead("config.ini") + scenario.expectedElements + "</tv>\r\n";
    const struct {
        const char* output;
        bool standard;
    } cases[] = {
        {"", false},
        {"Profile=classic\n", false},
        {"Profile=\n", false},
        // The classic document reads texts its own way: the key is not even looked at.
        {"Profile=classic\nDefaultCharset=no such thing\n", false},
        {"Profile=standard\n", true},
        {"profile = STANDARD\ndefaultcharset = iso-8859-15\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        WriteConfig("config.ini", c.output);
        const ChildResult result = Run({"config.ini", "guide.xml"});
        ASSERT_EQ(result.exitCode, 0) << result.out;
        const std::string document = ReadFile("guide.xml");
        if (!c.standard) {
            EXPECT_EQ(document, classic);
            continue;
        }
        EXPECT_TRUE(document.starts_with(DocumentHead("config.ini") +
                                         "<channel id=\"101.1.1.dvb\">\r\n"))
            << document;
        EXPECT_TRUE(document.ends_with("</programme>\r\n</tv>\r\n"));
        EXPECT_EQ(Count(document, "<channel "), 2u);
        EXPECT_EQ(Count(document, "<programme "), Count(classic, "<programme "));
        const XmltvVerdict verdict = ValidateXmltv(document);
        EXPECT_TRUE(verdict.dtdValid && verdict.validatorAccepted) << verdict.report;
    }
}

TEST_F(ProfileRunTest, UnknownNamesAreConfigurationErrors) {
    WriteCapture(MakeHarvestScenario(kBroadcastTime, 2));
    const struct {
        const char* output;
        const char* line;
    } cases[] = {
        {"Profile=fancy\n", "Invalid Profile \"fancy\" in [Output]: classic or standard\n"},
        {"Profile=standard\nDefaultCharset=latin9\n",
         "Invalid DefaultCharset \"latin9\" in [Output]: one of ISO-6937, ISO-8859-1, "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        WriteConfig("config.ini", c.output);
        WriteFile("guide.xml", "last night's guide");
        const ChildResult result = Run({"config.ini", "guide.xml"});
        EXPECT_EQ(result.exitCode, 255);
        EXPECT_EQ(result.out.rfind(c.line, 0), 0u) << result.out;
        EXPECT_EQ(Count(result.out, "\n"), 1u) << result.out;
        EXPECT_EQ(ReadFile("guide.xml"), "last night's guide");
    }
}

// The standard profile writes its document only at the end: a signal end after a harvest must
// still count it as harvested, write it and put it in the guide's place.
TEST_F(ProfileRunTest, ASignalEndKeepsWhatTheStandardProfileHeld) {
    const HarvestScenario scenario = MakeHarvestScenario(kBroadcastTime, 10);
    const uint16_t port = FreeUdpPort();
    WriteFile("config.ini", "[Tuner]\nTransponder=12303000\nTimeout=600\n[Capture]\nUrl=udp://"
                            "127.0.0.1:" + std::to_string(port) +
                            "\nClock=2019-01-22T12:00:00Z\n[Output]\nProfile=standard\n");
    WriteFile("guide.xml", "last night's guide");
    ChildOptions options = InFolder();
    options.stderrOnTerminal = true;
    ChildProcess child(Argv({"config.ini", "guide.xml"}), options);
    ASSERT_TRUE(FeedOneRound(child, port, scenario, "\r2 channels, 20 programmes, "));
    child.Signal(SIGTERM);

    const ChildResult result = child.Wait(30s);
    EXPECT_EQ(result.exitCode, 128 + SIGTERM);
    const std::string document = ReadFile("guide.xml");
    EXPECT_EQ(Count(document, "<programme "), 20u);
    EXPECT_TRUE(document.ends_with("</programme>\r\n</tv>\r\n"));
}
