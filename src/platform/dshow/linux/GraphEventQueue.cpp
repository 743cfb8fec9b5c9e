/*
 * Filters' events go into a deque under one mutex, and GetEvent takes them from the front, waiting
 * on a condition variable. An eventfd mirrors the deque for pollers: Push raises it on the first
 * event and GetEvent drains it with the last.
 */
#include "platform/dshow/linux/GraphEventQueue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

// Non-blocking, so ClearSignal's read returns at once even when the counter is zero; if eventfd
// fails, signalFd stays negative and only the condition variable signals.
GraphEventQueue::GraphEventQueue() : signalFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

GraphEventQueue::~GraphEventQueue() {
    if (signalFd >= 0)
        close(signalFd);
}

void GraphEventQueue::BeginRun(const std::vector<IBaseFilter*>& runRenderers) {
    std::lock_guard lock(mutex);
    renderers.clear();
    for (IBaseFilter* filter : runRenderers)
        renderers.insert(reinterpret_cast<LONG_PTR>(filter));
    completed.clear();
    completeQueued = false;
}

HRESULT GraphEventQueue::Notify(LONG code, LONG_PTR param1, LONG_PTR param2) {
    std::lock_guard lock(mutex);
    if (code == EC_COMPLETE) {
        // param2 names the renderer (CBaseFilter::NotifyEvent puts it there).
        if (renderers.count(param2) == 0)
            return S_OK;
        completed.insert(param2);
        // Sets make a renderer's repeated EC_COMPLETE count once: with renderers A and B, A gives
        // 1 of 2 and nothing is queued, B gives 2 of 2 and one is queued, and a later one finds
        // completeQueued set.
        if (completeQueued || completed.size() < renderers.size())
            return S_OK;
        completeQueued = true;
        Push(Event{EC_COMPLETE, param1, 0});
        return S_OK;
    }
    Push(Event{code, param1, param2});
    return S_OK;
}

void GraphEventQueue::Push(const Event& event) {
    const bool wasEmpty = events.empty();
    events.push_back(event);
    if (wasEmpty && signalFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t written = write(signalFd, &one, sizeof one);
    }
    arrived.notify_all();
}

void GraphEventQueue::ClearSignal() {
    if (signalFd < 0)
        return;
    uint64_t value;
    [[maybe_unused]] ssize_t got = read(signalFd, &value, sizeof value);
}

HRESULT GraphEventQueue::GetEventHandle(OAEVENT* handle) {
    if (handle == nullptr)
        return E_POINTER;
    *handle = signalFd;
    return signalFd >= 0 ? S_OK : E_FAIL;
}

HRESULT GraphEventQueue::GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) {
    if (code == nullptr || param1 == nullptr || param2 == nullptr)
        return E_POINTER;
    std::unique_lock lock(mutex);
    auto ready = [this] { return !events.empty(); };
    if (msTimeout < 0) {
        arrived.wait(lock, ready);
    } else if (!arrived.wait_for(lock, std::chrono::milliseconds(msTimeout), ready)) {
        return E_ABORT;
    }
    const Event event = events.front();
    events.pop_front();
    // Drained only with the last event, so the descriptor stays readable while events wait.
    if (events.empty())
        ClearSignal();
    *code = event.code;
    *param1 = event.param1;
    *param2 = event.param2;
    return S_OK;
}
