#pragma once
// The main thread's wait for the end of a run: Wait blocks until another thread calls Wake, or
// until SIGINT or SIGTERM arrives, and tells which. A wake or signal that comes before Wait is
// kept, so none is lost to a race.
//
// While the object exists it handles SIGINT and SIGTERM for the whole process (by writing the
// signal's number into a pipe that Wait reads); its destructor restores the handlers it found.
// Each handler fires once: the same signal a second time (the user pressing Ctrl-C again while
// the program is still shutting down) has its default effect and ends the process at once, the
// way out when an orderly end hangs.
// One object at a time; a newer one takes the signals over until it is destroyed.
//
// On Windows the console's Ctrl-C and Ctrl-Break, and its close, log-off and shutdown events,
// count as SIGINT: Wait returns SIGINT for them. Windows ends the process once a close
// handler returns, so the handler holds the close back until this object is destroyed (the
// run's orderly end) or a few seconds have passed.

#include <memory>

class MainThreadWait {
public:
    MainThreadWait();
    MainThreadWait(const MainThreadWait&) = delete;
    MainThreadWait& operator=(const MainThreadWait&) = delete;
    ~MainThreadWait();

    // Any thread (also a signal handler). Each call ends one Wait.
    void Wake();
    // 0 when ended by Wake, else the number of the signal (SIGINT, SIGTERM).
    int Wait();

private:
    struct State;  // a pipe and the previous signal actions on Linux, events on Windows
    std::unique_ptr<State> state;
};
