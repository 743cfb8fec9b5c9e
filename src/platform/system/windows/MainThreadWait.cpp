#include "platform/system/MainThreadWait.h"

#include <atomic>
#include <csignal>
#include <system_error>

#include <sdk/Windows.h>

namespace {

// How long a console close waits for the orderly end before Windows may end the process.
constexpr DWORD kCloseGraceMs = 4000;

struct Handles {
    HANDLE wake;      // set by Wake and by the console handler
    HANDLE finished;  // set when the waiting object goes away
};

// Read by the console handler's thread; the object's own events.
std::atomic<Handles*> current{nullptr};
std::atomic<int> pendingSignal{0};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    Handles* handles = current.load();
    if (handles == nullptr)
        return FALSE;
    int expected = 0;
    // Once only: a second Ctrl-C while the run shuts down ends the process (default handler).
    if (!pendingSignal.compare_exchange_strong(expected, SIGINT))
        return FALSE;
    ::SetEvent(handles->wake);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        ::WaitForSingleObject(handles->finished, kCloseGraceMs);
    return TRUE;
}

}  // namespace

struct MainThreadWait::State {
    Handles handles{};
    Handles* previous = nullptr;
};

MainThreadWait::MainThreadWait() : state(std::make_unique<State>()) {
    state->handles.wake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    state->handles.finished = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!state->handles.wake || !state->handles.finished)
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "CreateEvent");
    pendingSignal.store(0);
    state->previous = current.exchange(&state->handles);
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

MainThreadWait::~MainThreadWait() {
    ::SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    current.store(state->previous);
    ::SetEvent(state->handles.finished);
    ::CloseHandle(state->handles.wake);
    ::CloseHandle(state->handles.finished);
}

void MainThreadWait::Wake() {
    ::SetEvent(state->handles.wake);
}

int MainThreadWait::Wait() {
    // An auto-reset event keeps a wake that came first.
    if (::WaitForSingleObject(state->handles.wake, INFINITE) != WAIT_OBJECT_0)
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "WaitForSingleObject");
    return pendingSignal.load();
}
