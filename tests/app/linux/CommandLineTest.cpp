// The command line, the output file and the configuration errors, through the binary.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "BinaryFixture.h"
#include "app/HarvestScenario.h"
#include "sibuild/DvbTime.h"

namespace {

const char configError[] = "Err: Could not find configuration file or Transponder=0.\n";

class CommandLineTest : public BinaryTest {};

TEST_F(CommandLineTest, WrongFormsPrintUsageWithTheProgramPathAndCreateNothing) {
    const std::vector<std::vector<std::string>> forms = {
        {},
        {"cfg.ini"},
        {"cfg.ini", "-s", "out.xml", "a", "b"},
        {"cfg.ini", "-S", "out.xml"},  // the switch is case-sensitive
        {"cfg.ini", "out.xml", "-s"},  // and has its one place
        {"cfg.ini", "--s", "out.xml"},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(testing::PrintToString(form));
        const ChildResult result = Run(form);
        EXPECT_EQ(result.exitCode, 255);  // -1
        EXPECT_EQ(result.err, "Usage: " + Binary() + " configfile [-s] <output_file_name>\n");
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(Exists("out.xml"));
        EXPECT_FALSE(Exists("-s"));
        EXPECT_FALSE(Exists("-S"));
    }
}

// Each form harvests a small capture into the file it names, and into nothing else.
TEST_F(CommandLineTest, AcceptedFormsWriteTheGuideToTheirOutputFile) {
    struct Form {
        std::vector<std::string> arguments;
        std::string written;
        std::vector<std::string> notCreated;
    };
    const Form forms[] = {
        {{"cfg.ini", "out.xml"}, "out.xml", {}},
        {{"cfg.ini", "-s", "out.xml"}, "out.xml", {"-s"}},
        {{"cfg.ini", "out.xml", "a", "b"}, "out.xml", {"a", "b"}},
        // Four arguments: the second is the output file even when it reads "-s".
        {{"cfg.ini", "-s", "out.xml", "a"}, "-s", {"out.xml", "a"}},
    };
    const HarvestScenario scenario = MakeHarvestScenario(sibuild::UtcSeconds(2019, 1, 22, 12, 0, 0), 1);
    WriteFile("capture.ts", ScenarioCarousel(scenario).NextRound());
    WriteFile("cfg.ini", "[Tuner]\nTransponder=12303000\n[Capture]\nFile=capture.ts\n");
    for (const Form& form : forms) {
        SCOPED_TRACE(testing::PrintToString(form.arguments));
        const ChildResult result = Run(form.arguments);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(ReadFile(form.written),
                  DocumentHead("cfg.ini") + scenario.expectedElements + "</tv>\r\n");
        for (const std::string& name : form.notCreated)
            EXPECT_FALSE(Exists(name)) << name;
        std::remove(Path(form.written).c_str());
    }
}

// A configuration error ends the run before anything is harvested: an existing guide stays as
// it was, and none is created.
TEST_F(CommandLineTest, ConfigurationErrorsLeaveTheGuideAsItWas) {
    struct Case {
        const char* name;
        const char* content;
        const char* line;  // the end of standard output
    };
    const Case cases[] = {
        {"notuner.ini", "[Capture]\nClock=system\n", configError},
        {"zero.ini", "[Tuner]\nTransponder=0\nTimeout=5\n", configError},
        {"missing.ini", nullptr, configError},
        // A [Capture] setting the platform refuses: its own line, the same end.
        {"clock.ini", "[Tuner]\nTransponder=12303000\n[Capture]\nClock=yesterday\n",
         "Invalid Clock \"yesterday\" in [Capture]: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.content != nullptr)
            WriteFile(c.name, c.content);
        for (const bool guideExists : {true, false}) {
            std::remove(Path("out.xml").c_str());
            if (guideExists)
                WriteFile("out.xml", std::string(10000, 'x'));  // last night's guide
            const ChildResult result = Run({c.name, "out.xml"});
            EXPECT_EQ(result.exitCode, 255);
            EXPECT_EQ(result.out.rfind(c.line, 0), 0u) << result.out;
            EXPECT_EQ(result.out.find("Loading filter"), std::string::npos) << result.out;
            if (guideExists) {
                EXPECT_EQ(ReadFile("out.xml"), std::string(10000, 'x'));
            } else {
                EXPECT_FALSE(Exists("out.xml"));
            }
            EXPECT_FALSE(Exists("out.xml.partial"));
        }
    }
}

TEST_F(CommandLineTest, OutputInAMissingFolderCannotBeOpened) {
    WriteFile("cfg.ini", "[Tuner]\nTransponder=12303000\n");
    const ChildResult result = Run({"cfg.ini", "nowhere/out.xml"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Can't open file nowhere/out.xml\n");
    EXPECT_EQ(result.out, "");  // nothing else was done
}

TEST_F(CommandLineTest, OutputThatIsAFolderCannotBeOpened) {
    std::filesystem::create_directory(Path("folder.xml"));
    const ChildResult result = Run({"cfg.ini", "folder.xml"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Can't open file folder.xml\n");
}

}  // namespace
