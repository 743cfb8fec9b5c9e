/*
 * Maps how a run ended to its exit code and whether to publish the document. Configuration and
 * start failures are decided before the write-failure check, so they never report a failed write.
 * For example, Signal with number 15 gives exit code 143, and publishes only if something was
 * harvested.
 */
#include "app/RunVerdict.h"

RunVerdict JudgeRunEnd(RunEnd end, int signalNumber, bool harvestedAnything, bool writeFailed) {
    switch (end) {
        case RunEnd::ConfigurationError:
            return {-1, false};
        case RunEnd::StartFailed:
            return {2, false};
        default:
            break;
    }
    if (writeFailed)
        return {1, false, true};
    switch (end) {
        case RunEnd::Completed:
            return {0, true};
        case RunEnd::Signal:
            return {128 + signalNumber, harvestedAnything};
        default:
            return {kSourceFailedExitCode, false};
    }
}
