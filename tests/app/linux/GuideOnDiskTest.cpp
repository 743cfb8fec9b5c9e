// What a run leaves on disk: a guide is replaced only by a complete one, every failed write
// says so, and no end leaves a stray file behind.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "BinaryFixture.h"
#include "app/HarvestScenario.h"
#include "UdpFeeder.h"
#include "sibuild/DvbTime.h"
#include "sibuild/TsPacketizer.h"
#include "support/linux/XmlDocumentCheck.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Same instant as the Clock value that WriteUdpConfig writes; the capture configurations carry no
// Clock line.
const int64_t broadcastTime = sibuild::UtcSeconds(2019, 1, 22, 12, 0, 0);
// Tests compare the guide with this text to prove that the old guide survived a run.
const std::string lastNight = "last night's guide, which must not be lost";

class GuideOnDiskTest : public BinaryTest {
protected:
    // Lists the file names directly in the test folder; tests compare a set taken before a run
    // with one taken after it, so any file the run leaves behind shows up.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
    // A capture of the scenario, and a configuration that replays it.
    void WriteCaptureConfig(const HarvestScenario& scenario) const {
        // A fresh carousel each time, so the capture holds exactly one round, the first.
        WriteFile("capture.ts", ScenarioCarousel(scenario).NextRound());
        WriteFile("config.ini", "[Tuner]\nTransponder=12303000\n[Capture]\nFile=capture.ts\n");
    }
    // The timeout goes into Timeout=. The tests use 1 to end a UDP run after a short silence, and
    // 600 so that only a signal or a failed write ends it within the test.
    void WriteUdpConfig(uint16_t port, int timeout) const {
        WriteFile("config.ini", "[Tuner]\nTransponder=12303000\nTimeout=" +
                                    std::to_string(timeout) + "\n[Capture]\nUrl=udp://127.0.0.1:" +
                                    std::to_string(port) + "\nClock=2019-01-22T12:00:00Z\n");
    }
    // Starts a UDP run, feeds it one round of the scenario and waits until its status line shows
    // it all harvested.
    std::unique_ptr<ChildProcess> HarvestOverUdp(const HarvestScenario& scenario, int timeout,
                                                 const std::string& harvested) const {
        const uint16_t port = FreeUdpPort();
        WriteUdpConfig(port, timeout);
        // A terminal on standard error is what makes the status line appear, and the status line
        // is what this helper waits for.
        ChildOptions options = InFolder();
        options.stderrOnTerminal = true;
        auto child = std::make_unique<ChildProcess>(Argv({"config.ini", "guide.xml"}), options);
        // EXPECT rather than ASSERT: gtest's ASSERT macros only work in functions returning void,
        // and this one returns the child.
        EXPECT_TRUE(WaitForUdpPort(port, *child, 20s));
        UdpFeeder feeder(port);
        feeder.Send(ScenarioCarousel(scenario).NextRound());
        // Polls the error output every 10 ms for up to 20 s. Status updates start with '\r', so
        // `harvested` is matched as the start of one update.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (child->ErrorSoFar().find(harvested) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        // The child is returned even on failure, so the caller can still signal it and wait for
        // it.
        EXPECT_NE(child->ErrorSoFar().find(harvested), std::string::npos);
        return child;
    }
    void ExpectWholeGuide(const HarvestScenario& scenario) const {
        const std::string document = ReadFile("guide.xml");
        // Exact text, not just elements: the head, the scenario's elements and the closing tag,
        // with nothing else.
        EXPECT_EQ(document, DocumentHead("config.ini") + scenario.expectedElements + "</tv>\r\n");
        EXPECT_TRUE(IsWellFormedXmlDocument(document));
    }
};

TEST_F(GuideOnDiskTest, EveryOrdinaryEndReplacesTheGuideWithAWholeDocument) {
    // The three ordinary ways a run ends: the capture file runs out, the UDP source stays quiet
    // for one Timeout, or SIGTERM arrives. The trace prints them as 0, 1 and 2.
    enum class End { Capture, Idle, Signal };
    for (const End end : {End::Capture, End::Idle, End::Signal}) {
        SCOPED_TRACE(static_cast<int>(end));
        const HarvestScenario scenario = MakeHarvestScenario(broadcastTime, 3);
        WriteFile("guide.xml", lastNight);
        // An unusual mode on the old guide, so that the check below proves the new guide took over
        // the old file's mode.
        ASSERT_EQ(::chmod(Path("guide.xml").c_str(), 0640), 0);
        ChildResult result;
        if (end == End::Capture) {
            WriteCaptureConfig(scenario);
            result = Run({"config.ini", "guide.xml"});
            EXPECT_EQ(result.exitCode, 0);
        } else if (end == End::Idle) {
            const uint16_t port = FreeUdpPort();
            WriteUdpConfig(port, 1);
            ChildProcess child(Argv({"config.ini", "guide.xml"}), InFolder());
            ASSERT_TRUE(WaitForUdpPort(port, child, 20s));
            UdpFeeder feeder(port);
            ScenarioCarousel carousel(scenario);
            for (int round = 0; round < 3; ++round) {
                feeder.Send(carousel.NextRound());
                std::this_thread::sleep_for(100ms);
            }
            // With Timeout=1, the run ends about a second after the last round arrives.
            result = child.Wait(30s);  // one idle period after the last news
            EXPECT_EQ(result.exitCode, 0);
        } else {
            // Timeout=600 rules out an idle end. Only the signal below ends this run, after the
            // status line shows the harvest.
            std::unique_ptr<ChildProcess> child =
                HarvestOverUdp(scenario, 600, "\r2 channels, 6 programmes");
            // While the run goes on, readers of the guide find last night's, whole.
            EXPECT_EQ(ReadFile("guide.xml"), lastNight);
            child->Signal(SIGTERM);
            result = child->Wait(30s);
            // 143 is 128 plus SIGTERM's number 15, the code this binary uses for a run ended in
            // order by that signal.
            EXPECT_EQ(result.exitCode, 143);
        }
        ExpectWholeGuide(scenario);
        struct stat status {};
        ASSERT_EQ(::stat(Path("guide.xml").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
        // Whichever way the run ended, the temporary file next to the guide is gone.
        EXPECT_FALSE(Exists("guide.xml.partial"));
        // Only the Capture case writes the capture; each iteration leaves the folder without it.
        fs::remove(Path("capture.ts"));
    }
}

// A watchdog's SIGTERM on a transponder that brought nothing keeps last night's guide.
TEST_F(GuideOnDiskTest, ASignalEndWithNothingHarvestedKeepsTheGuide) {
    // Runs with and without a previous guide. fs::remove returns false without throwing when the
    // file is already absent.
    for (const bool guideExists : {true, false}) {
        SCOPED_TRACE(guideExists);
        fs::remove(Path("guide.xml"));
        if (guideExists)
            WriteFile("guide.xml", lastNight);
        const uint16_t port = FreeUdpPort();
        WriteUdpConfig(port, 600);
        // Taken before the child starts, so anything the run creates and leaves behind differs
        // from this set.
        const std::set<std::string> before = Names();
        ChildProcess child(Argv({"config.ini", "guide.xml"}), InFolder());
        ASSERT_TRUE(WaitForUdpPort(port, child, 20s));
        // Nothing has been fed yet, so the signal arrives with an empty harvest.
        child.Signal(SIGTERM);
        const ChildResult result = child.Wait(30s);
        EXPECT_EQ(result.exitCode, 143);
        EXPECT_EQ(Names(), before);
        if (guideExists) {
            EXPECT_EQ(ReadFile("guide.xml"), lastNight);
        }
    }
}

// The run harvests some 280 KB, more than two of the stream's buffers, so the first failed write
// comes mid-run; with Timeout=600 on a UDP source only the failure can end it.
TEST_F(GuideOnDiskTest, AFailedWriteEndsTheRunWithItsReasonAndKeepsTheGuide) {
    struct Case {
        // Commands placed before the binary on the command line, such as prlimit with its options.
        std::vector<std::string> prefix;  // what the binary runs under
        std::string output;
        std::string reason;
    };
    const Case cases[] = {
        {{}, "/dev/full", "No space left on device"},
        {{"/usr/bin/prlimit", "--fsize=65536"}, "guide.xml", "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        WriteFile("guide.xml", lastNight);
        const HarvestScenario scenario = MakeHarvestScenario(broadcastTime, 400);
        const uint16_t port = FreeUdpPort();
        WriteUdpConfig(port, 600);
        std::vector<std::string> argv = c.prefix;
        argv.push_back(Binary());
        argv.insert(argv.end(), {"config.ini", c.output});
        ChildProcess child(argv, InFolder());
        ASSERT_TRUE(WaitForUdpPort(port, child, 20s));
        UdpFeeder feeder(port);
        ScenarioCarousel carousel(scenario);
        // Rounds until the run ends: loopback may drop datagrams of a burst.
        for (int round = 0; round < 20 && !child.HasExited(); ++round) {
            feeder.Send(carousel.NextRound());
            std::this_thread::sleep_for(200ms);
        }
        const ChildResult result = child.Wait(30s);
        ASSERT_FALSE(result.timedOut) << result.out;
        EXPECT_EQ(result.exitCode, 1);
        const std::string line = "Err: Could not write file " + c.output + ": " + c.reason + ".\n";
        // Guards the substr below: if the output were shorter than the line, size() - line.size()
        // would wrap around.
        ASSERT_GE(result.out.size(), line.size()) << result.out;
        EXPECT_EQ(result.out.substr(result.out.size() - line.size()), line);
        // The failed write never touched the old guide; in the /dev/full case it was not the
        // output at all.
        EXPECT_EQ(ReadFile("guide.xml"), lastNight);
        EXPECT_FALSE(Exists("guide.xml.partial"));
    }
}

// Written directly: a rename over /dev/stdout would replace the device itself.
TEST_F(GuideOnDiskTest, StandardOutputIntoAPipeGetsTheWholeDocument) {
    const HarvestScenario scenario = MakeHarvestScenario(broadcastTime, 3);
    WriteCaptureConfig(scenario);
    const std::set<std::string> before = Names();
    // Standard output of the child is captured through a pipe, so the guide ends up in result.out
    // together with the log lines.
    const ChildResult result = Run({"config.ini", "/dev/stdout"});
    EXPECT_EQ(result.exitCode, 0);
    const std::string document =
        DocumentHead("config.ini") + scenario.expectedElements + "</tv>\r\n";
    // Searched for rather than compared whole, because the log lines share the same output.
    EXPECT_NE(result.out.find(document), std::string::npos) << result.out;
    // /dev/stdout must still be a link afterwards and have no temporary file beside it: the run
    // wrote through it.
    EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
    EXPECT_FALSE(fs::exists("/dev/stdout.partial"));
    EXPECT_EQ(Names(), before);
}

TEST_F(GuideOnDiskTest, ALinkToTheGuideStaysALinkToTheNewGuide) {
    const HarvestScenario scenario = MakeHarvestScenario(broadcastTime, 3);
    WriteCaptureConfig(scenario);
    fs::create_directory(Path("guides"));
    WriteFile("guides/tonight.xml", lastNight);
    // The link's target is relative, so it resolves inside the test folder.
    fs::create_symlink("guides/tonight.xml", Path("guide.xml"));
    const ChildResult result = Run({"config.ini", "guide.xml"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(fs::is_symlink(Path("guide.xml")));
    ExpectWholeGuide(scenario);
    // The link itself is unchanged. The guides folder holds only tonight.xml, so the new guide
    // replaced the target in its own folder and no temporary file was left there.
    EXPECT_EQ(fs::read_symlink(Path("guide.xml")), "guides/tonight.xml");
    EXPECT_EQ(std::set<std::string>{"tonight.xml"}, [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Path("guides")))
            names.insert(entry.path().filename().string());
        return names;
    }());
}

// SIGKILL (or a power loss) leaves the temporary file behind, and last night's guide.
TEST_F(GuideOnDiskTest, ARunKilledOutrightLeavesTheGuideAndDoesNotBlockTheNext) {
    WriteFile("guide.xml", lastNight);
    std::unique_ptr<ChildProcess> killed =
        HarvestOverUdp(MakeHarvestScenario(broadcastTime, 3), 600, "\r2 channels, 6 programmes");
    // SIGKILL cannot be caught, so the run gets no chance to clean up.
    killed->Signal(SIGKILL);
    killed->Wait(30s);
    EXPECT_EQ(ReadFile("guide.xml"), lastNight);
    // The temporary file of the killed run remains.
    EXPECT_TRUE(Exists("guide.xml.partial"));

    // A different scenario, so the check below tells the new document apart from anything the
    // killed run wrote.
    const HarvestScenario scenario = MakeHarvestScenario(broadcastTime, 2);
    WriteCaptureConfig(scenario);
    const ChildResult result = Run({"config.ini", "guide.xml"});
    EXPECT_EQ(result.exitCode, 0);
    ExpectWholeGuide(scenario);
    // The next run completes despite the leftover file and removes it.
    EXPECT_FALSE(Exists("guide.xml.partial"));
}

TEST_F(GuideOnDiskTest, ACaptureWithoutTimeTablesSaysItsClockIsTheSystemsOnce) {
    const HarvestScenario scenario = MakeHarvestScenario(broadcastTime, 2);
    uint8_t sdtCounter = 0;
    uint8_t eitCounter = 0;
    // A separate continuity counter for each PID, as in a real stream.
    sibuild::TsPacketizer sdt(0x0011, sdtCounter);
    sibuild::TsPacketizer eit(0x0012, eitCounter);
    // Only SDT and EIT packets, so the capture has no time tables.
    WriteFile("capture.ts", sibuild::Concat({sdt.Packetize(scenario.sdt), eit.Packetize(scenario.eit, true)}));
    WriteFile("config.ini", "[Tuner]\nTransponder=12303000\n[Capture]\nFile=capture.ts\n");
    const ChildResult result = Run({"config.ini", "guide.xml"});
    EXPECT_EQ(result.exitCode, 0);
    const std::string line =
        "No TDT or TOT in the capture: the programme window follows the system clock.\n";
    const size_t first = result.out.find(line);
    EXPECT_NE(first, std::string::npos) << result.out;
    // A second search starting just after the first hit must fail: the line is printed exactly
    // once.
    EXPECT_EQ(result.out.find(line, first + 1), std::string::npos) << result.out;
}

}  // namespace
