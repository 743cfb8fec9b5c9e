// The simulated card's demux and dvr: each demux descriptor holds one PES filter; the packets of
// the capture whose PIDs a started filter sends to the dvr ("TS tap") are queued for the dvr,
// at the settings' pace, by a thread of the card's own. The dvr descriptor is an eventfd that is
// readable while the queue holds something or a failure waits to be read, so that the
// program's poll works unchanged. An overflow of the buffer and the adapter's removal are
// played at a given packet, once the program has read everything before it.

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <linux/dvb/dmx.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "SimulatedCard.h"

namespace simcard {

namespace {

// Size of one transport stream packet. The capture is cut into such packets and the dvr queue
// grows by whole packets.
constexpr size_t kPacketSize = 188;

struct Filter {
    // A pid of 0x2000 lets every PID through (see Passes).
    uint16_t pid = 0;
    bool toDvr = false;
    bool started = false;
};

struct DvrState {
    std::mutex mutex;
    std::condition_variable changed;
    // Created by the first ioctl on a descriptor and erased when that descriptor closes.
    std::map<int, Filter> filters;  // by demux descriptor
    int fd = -1;                    // the dvr's eventfd while it is open
    // Set when the feeder thread is started and never cleared, so one process runs at most one
    // feeder.
    bool feeding = false;
    // Bytes before readAt have already been read. The vector is emptied only once everything is
    // read, in Unsignal.
    std::vector<uint8_t> queue;
    size_t readAt = 0;
    // An EOVERFLOW is owed to the next dvr read.
    bool overflowPending = false;
};

// Once set it is never cleared, so every later demux or frontend ioctl and dvr read fails with
// ENODEV.
std::atomic<bool> vanished{false};

DvrState& State() {
    // Never deleted, so the detached feeder can still reach it while the program exits.
    static auto* state = new DvrState;  // outlives every thread of the program
    return *state;
}

int Fail(int error) {
    errno = error;
    return -1;
}

std::string PidText(uint16_t pid) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x", pid);
    return text;
}

bool Passes(const DvrState& state, uint16_t pid) {
    for (const auto& [fd, filter] : state.filters) {
        if (filter.started && filter.toDvr && (filter.pid == pid || filter.pid == 0x2000))
            return true;
    }
    return false;
}

size_t Queued(const DvrState& state) {
    // Bytes queued but not yet read.
    return state.queue.size() - state.readAt;
}

// The eventfd follows the queue: readable while there is something for the program to read.
void Signal(const DvrState& state) {
    // Each write adds one to the eventfd counter; any nonzero counter makes the descriptor
    // readable.
    const uint64_t one = 1;
    if (state.fd >= 0)
        [[maybe_unused]] const ssize_t n = ::write(state.fd, &one, sizeof one);
}

void Unsignal(DvrState& state) {
    // A pending overflow or a vanished adapter keeps the descriptor readable, so poll wakes the
    // program and its read sees the failure.
    if (Queued(state) > 0 || state.overflowPending || vanished)
        return;
    state.queue.clear();
    state.readAt = 0;
    uint64_t count = 0;
    if (state.fd >= 0)
        [[maybe_unused]] const ssize_t n = Real().read(state.fd, &count, sizeof count);
}

std::vector<uint8_t> ReadCapture() {
    std::vector<uint8_t> bytes;
    const std::string path = Setting("capture");
    // Without a capture setting, or when the open fails, the capture is empty and the feeder
    // serves nothing.
    const int fd = path.empty() ? -1 : Real().open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    uint8_t chunk[65536];
    for (ssize_t n; (n = Real().read(fd, chunk, sizeof chunk)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + n);
    Real().close(fd);
    return bytes;
}

// Waits until the program has read everything queued; false when the dvr was closed.
bool Drained(DvrState& state, std::unique_lock<std::mutex>& lock) {
    state.changed.wait(lock, [&] { return state.fd < 0 || Queued(state) == 0; });
    return state.fd >= 0;
}

void Feed() {
    const std::vector<uint8_t> capture = ReadCapture();
    // Defaults: a 100 ms delay before the first packet, no pacing, and -1 so that the overflow and
    // the removal never happen. The buffer defaults to 1024 packets, which is 192512 bytes.
    const long long startDelay = SettingNumber("start_delay_ms", 100);
    const long long pace = SettingNumber("packets_per_second", 0);
    const long long overflowAfter = SettingNumber("overflow_after", -1);
    long long toLose = SettingNumber("overflow_loses", 0);
    const long long vanishAfter = SettingNumber("vanish_after", -1);
    const size_t capacity = static_cast<size_t>(SettingNumber("dvr_buffer_packets", 1024)) *
                            kPacketSize;
    DvrState& state = State();

    std::unique_lock lock(state.mutex);
    // Waits until some started filter sends to the dvr. If the dvr is closed first, the loop's
    // first check ends the thread.
    state.changed.wait(lock, [&] {
        if (state.fd < 0)
            return true;
        for (const auto& [fd, filter] : state.filters) {
            if (filter.started && filter.toDvr)
                return true;
        }
        return false;
    });
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(startDelay));
    const auto start = std::chrono::steady_clock::now();
    lock.lock();

    long long served = 0;
    bool overflowDone = false;
    // A trailing partial packet is ignored.
    for (size_t at = 0; at + kPacketSize <= capture.size(); at += kPacketSize) {
        if (state.fd < 0)
            return;
        const uint8_t* packet = capture.data() + at;
        // The PID is 13 bits: the low five bits of byte 1 followed by byte 2. For example, bytes
        // 0x41 0x00 give 0x0100.
        const auto pid = static_cast<uint16_t>((packet[1] & 0x1F) << 8 | packet[2]);
        if (!Passes(state, pid))
            continue;
        // served counts only packets that passed a filter. With vanish_after 5, the sixth passing
        // packet is held back until the program has read the first five, and then the adapter
        // vanishes.
        if (served == vanishAfter) {
            if (!Drained(state, lock))
                return;
            vanished = true;
            RecordLine("vanished");
            Signal(state);
            state.changed.notify_all();
            return;
        }
        // Played after the program has drained the queue, so the EOVERFLOW comes right after the
        // last packet it was served. The next overflow_loses passing packets, starting with this
        // one, are then dropped without counting. With overflow_after 10 and overflow_loses 3,
        // passing packets 11 to 13 are lost and packet 14 is queued as the eleventh served.
        if (served == overflowAfter && !overflowDone) {
            if (!Drained(state, lock))
                return;
            overflowDone = true;
            state.overflowPending = true;
            RecordLine("overflow");
            Signal(state);
        }
        if (overflowDone && toLose > 0) {
            --toLose;
            continue;
        }
        // Holds the feeder while the queue is full, as a driver buffer would until the program
        // reads.
        state.changed.wait(lock, [&] { return state.fd < 0 || Queued(state) < capacity; });
        if (state.fd < 0)
            return;
        state.queue.insert(state.queue.end(), packet, packet + kPacketSize);
        ++served;
        Signal(state);
        state.changed.notify_all();
        if (pace > 0) {
            lock.unlock();
            // Each deadline is measured from start, so sleeps do not accumulate drift. At 1000
            // packets per second, the fifth packet is followed by a sleep until 5000 µs after
            // start.
            std::this_thread::sleep_until(start + std::chrono::microseconds(served * 1000000 / pace));
            lock.lock();
        }
    }
    // Recorded only when the capture runs out, not when the dvr closes or the adapter vanishes.
    RecordLine("served " + std::to_string(served));
}

}  // namespace

bool Vanished() {
    return vanished;
}

int DemuxIoctl(int fd, unsigned long request, void* argument) {
    if (Vanished())
        return Fail(ENODEV);
    DvrState& state = State();
    std::lock_guard lock(state.mutex);
    // operator[] creates the filter on a descriptor's first ioctl, so any request, even an unknown
    // one, registers a filter.
    Filter& filter = state.filters[fd];
    switch (request) {
        case DMX_SET_PES_FILTER: {
            const auto* parameters = static_cast<const dmx_pes_filter_params*>(argument);
            filter.pid = parameters->pid;
            filter.toDvr = parameters->output == DMX_OUT_TS_TAP;
            filter.started = (parameters->flags & DMX_IMMEDIATE_START) != 0;
            RecordLine("filter pid=" + PidText(filter.pid) + " output=" +
                       (filter.toDvr ? "ts_tap" : std::to_string(parameters->output)) +
                       " start=" + (filter.started ? "1" : "0"));
            // Wakes a feeder that is waiting for its first started TS-tap filter.
            state.changed.notify_all();
            return 0;
        }
        case DMX_START:
            filter.started = true;
            RecordLine("start pid=" + PidText(filter.pid));
            state.changed.notify_all();
            return 0;
        case DMX_STOP:
            // No wakeup is needed: the feeder checks Passes for every packet, so later packets of
            // this PID are skipped.
            filter.started = false;
            RecordLine("stop pid=" + PidText(filter.pid));
            return 0;
        case DMX_SET_BUFFER_SIZE:
            // The requested size arrives in the pointer argument itself, as a number.
            RecordLine("demux buffer " + std::to_string(reinterpret_cast<uintptr_t>(argument)));
            return 0;
        default: {
            char text[64];
            std::snprintf(text, sizeof text, "unknown ioctl 0x%lx", request);
            RecordLine(text);
            return Fail(ENOTTY);
        }
    }
}

void DemuxClosed(int fd) {
    DvrState& state = State();
    std::lock_guard lock(state.mutex);
    // The filter's PIDs stop passing from the feeder's next packet.
    state.filters.erase(fd);
}

int DvrOpened() {
    DvrState& state = State();
    std::lock_guard lock(state.mutex);
    // The dvr device has one reader at a time.
    if (state.fd >= 0)
        return Fail(EBUSY);
    state.fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (state.fd < 0)
        return -1;
    // Only the first open starts a feeder. A later open reuses the running one; a feeder that has
    // already ended because the dvr closed is not restarted.
    if (!state.feeding) {
        state.feeding = true;
        std::thread(Feed).detach();
    }
    return state.fd;
}

void DvrClosed() {
    DvrState& state = State();
    std::lock_guard lock(state.mutex);
    state.fd = -1;
    // Wakes the feeder's waits so they see the closed dvr and end the thread.
    state.changed.notify_all();
}

ssize_t DvrRead(void* buffer, size_t size, bool nonblocking) {
    DvrState& state = State();
    std::unique_lock lock(state.mutex);
    // Order of precedence: removal, then a pending overflow (reported once), then data. A blocking
    // read waits on changed until the feeder notifies it.
    for (;;) {
        if (vanished)
            return Fail(ENODEV);
        if (state.overflowPending) {
            state.overflowPending = false;
            Unsignal(state);
            return Fail(EOVERFLOW);
        }
        if (Queued(state) > 0) {
            // Returns at most what is queued, so reads need not follow packet edges. A 100-byte
            // read of one queued packet returns 100 bytes, and the next read returns the other 88.
            const size_t count = std::min(size, Queued(state));
            std::memcpy(buffer, state.queue.data() + state.readAt, count);
            state.readAt += count;
            Unsignal(state);
            state.changed.notify_all();
            return static_cast<ssize_t>(count);
        }
        if (nonblocking)
            return Fail(EAGAIN);
        state.changed.wait(lock);
    }
}

}  // namespace simcard
