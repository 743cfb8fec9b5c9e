#pragma once
// What the end of a run means for the exit code and for the guide on disk. A guide is replaced
// only by a complete one: after an ordinary end, and after a signal end that harvested
// anything (a watchdog's SIGTERM on a dead transponder must not wipe last night's guide with an
// empty one). Every other end leaves the output as it was.

enum class RunEnd {
    ConfigurationError,  // before the run sequence
    StartFailed,         // the run sequence failed (build, lock, run, timer)
    Completed,           // the idle check, or a replayed capture read to its end
    Signal,              // SIGINT, SIGTERM (Ctrl-C or the console closing on Windows)
    SourceFailed,        // a live source failed for good mid-run
};

struct RunVerdict {
    int exitCode = 0;
    bool publish = false;
    bool reportWriteFailure = false;  // the run ends for a failed write, and says so
};

// `writeFailed`: a write of the document failed; it is never published then, and a run that
// got as far as running says so with exit code 1.
RunVerdict JudgeRunEnd(RunEnd end, int signalNumber, bool harvestedAnything, bool writeFailed);

// A live source that failed mid-run.
constexpr int kSourceFailedExitCode = 3;
