#include "app/RunVerdict.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

TEST(RunVerdict, OnlyACompleteHarvestReplacesTheGuide) {
    struct Case {
        RunEnd end;
        int signalNumber;
        bool harvested;
        bool writeFailed;
        int exitCode;
        bool publish;
    };
    const Case cases[] = {
        {RunEnd::Completed, 0, true, false, 0, true},
        // An ordinary end of a transponder without any guide still says so with its document.
        {RunEnd::Completed, 0, false, false, 0, true},
        {RunEnd::Signal, SIGINT, true, false, 130, true},
        {RunEnd::Signal, SIGTERM, true, false, 143, true},
        // A watchdog's SIGTERM on a dead transponder keeps last night's guide.
        {RunEnd::Signal, SIGTERM, false, false, 143, false},
        {RunEnd::SourceFailed, 0, true, false, kSourceFailedExitCode, false},
        {RunEnd::Completed, 0, true, true, 1, false},
        {RunEnd::Signal, SIGINT, true, true, 1, false},
        {RunEnd::SourceFailed, 0, true, true, 1, false},
        // A run that never started keeps its own exit code whatever happened to the head.
        {RunEnd::StartFailed, 0, false, true, 2, false},
        {RunEnd::StartFailed, 0, false, false, 2, false},
        {RunEnd::ConfigurationError, 0, false, false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.end) << " signal " << c.signalNumber
                                        << " harvested " << c.harvested << " writeFailed "
                                        << c.writeFailed);
        const RunVerdict verdict = JudgeRunEnd(c.end, c.signalNumber, c.harvested, c.writeFailed);
        EXPECT_EQ(verdict.exitCode, c.exitCode);
        EXPECT_EQ(verdict.publish, c.publish);
        EXPECT_EQ(verdict.reportWriteFailure, c.exitCode == 1);
    }
}

}  // namespace
