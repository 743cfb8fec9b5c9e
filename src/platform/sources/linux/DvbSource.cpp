/*
 * Opens a DVB-S/S2 frontend and its transport input, tunes from the graph's parameters, waits for
 * lock when the signal is read, and streams the service information PIDs to a sink. Open checks
 * the delivery systems before taking the dvr and demux. Tune sets tuned and lockDeadline, which
 * GetSignalStatistics uses to poll for lock; a failed tune clears tuned so the next reading does
 * not wait. Stream owns an eventfd per call that the stop token signals, so a stop ends its poll
 * at once. Tune and signal failures print through ReportOnce.
 */
#include "platform/sources/linux/DvbSource.h"

#include <libdvbv5/dvb-frontend.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sources/linux/DvbSignalReading.h"
#include "platform/sources/linux/DvbTuneSettings.h"

namespace {

bool Offers(DvbFrontend& frontend, uint32_t system) {
    // The frontend is asked afresh on every call; nothing is cached.
    const std::vector<uint32_t> systems = frontend.DeliverySystems();
    return std::find(systems.begin(), systems.end(), system) != systems.end();
}

class WakeDescriptor {
public:
    WakeDescriptor() : fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~WakeDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    WakeDescriptor(const WakeDescriptor&) = delete;
    WakeDescriptor& operator=(const WakeDescriptor&) = delete;
    // The counter is never read, so once signalled the descriptor stays readable.
    void Signal() const {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t written = ::write(fd, &one, sizeof one);
    }
    const int fd;
};

}  // namespace

// An unknown errno falls back to strerror; EBUSY on /dev/dvb/adapter0/frontend0 gives "Cannot open
// /dev/dvb/adapter0/frontend0: busy (another program is using the adapter)".
std::string DvbOpenError(const std::string& path, int error) {
    std::string reason;
    switch (error) {
        case EACCES:
        case EPERM:
            reason = "permission denied (add your user to the 'video' group and log in again)";
            break;
        case EBUSY:
            reason = "busy (another program is using the adapter)";
            break;
        case ELIBACC:
            reason = "libdvbv5 cannot be loaded (install the package libdvbv5-0)";
            break;
        case ENOENT:
        case ENODEV:
        case ENXIO:
            reason = "no such device (is the adapter's driver loaded?)";
            break;
        default:
            reason = std::strerror(error);
            break;
    }
    return "Cannot open " + path + ": " + reason;
}

std::shared_ptr<DvbSource> DvbSource::Open(const DvbFrontendPaths& paths,
                                           std::shared_ptr<DvbDeviceApi> api, Timing timing,
                                           DvbDishSettings dish,
                                           std::shared_ptr<SourceFailureSignal> failure) {
    // A bind is reported right after the graph's unterminated "Loading filter" text, so the
    // line starts on a line of its own.
    std::unique_ptr<DvbFrontend> frontend;
    if (const int error = api->OpenFrontend(paths, frontend); error != 0 || !frontend) {
        // A success that hands back no frontend is reported as EIO.
        std::printf("\n%s\n", DvbOpenError(paths.frontendPath, error != 0 ? error : EIO).c_str());
        return nullptr;
    }
    // Either system is enough here; Tune checks the exact one that the transponder needs.
    if (!Offers(*frontend, SYS_DVBS) && !Offers(*frontend, SYS_DVBS2)) {
        std::printf("\nCannot use %s: not a satellite (DVB-S/S2) frontend\n",
                    paths.frontendPath.c_str());
        return nullptr;
    }
    std::unique_ptr<DvbTransportInput> input;
    // Preset to the dvr path, so the message names the dvr when the api leaves failedPath
    // unchanged.
    std::string failedPath = paths.dvrPath;
    if (const int error = api->OpenTransportInput(paths, input, failedPath); error != 0 || !input) {
        std::printf("\n%s\n", DvbOpenError(failedPath, error != 0 ? error : EIO).c_str());
        return nullptr;
    }
    return std::make_shared<DvbSource>(paths, std::move(api), std::move(frontend), std::move(input),
                                       std::move(timing), std::move(dish), std::move(failure));
}

DvbSource::DvbSource(DvbFrontendPaths paths, std::shared_ptr<DvbDeviceApi> api,
                     std::unique_ptr<DvbFrontend> frontend,
                     std::unique_ptr<DvbTransportInput> input, Timing timing,
                     DvbDishSettings dish, std::shared_ptr<SourceFailureSignal> failure)
    : paths(std::move(paths)),
      api(std::move(api)),
      frontend(std::move(frontend)),
      input(std::move(input)),
      timing(std::move(timing)),
      dish(std::move(dish)),
      failure(std::move(failure)),
      lnbs(this->api->Lnbs()) {}

void DvbSource::ReportOnce(const std::string& line) {
    // Only a repeat of the very last line is dropped: A, A, B, A prints A, B, A.
    if (line == lastReport)
        return;
    lastReport = line;
    std::fputs(line.c_str(), stdout);
}

// The first tune happens while the graph connects the tuner, after its unterminated "Loading
// filter" text: the line starts on a line of its own. A second tune that fails for the same
// reason says nothing new.
HRESULT DvbSource::TuneFailed(const std::string& reason, HRESULT hr) {
    // Clearing tuned makes the next signal reading return without waiting for lock.
    tuned = false;
    ReportOnce("\nCannot tune " + paths.frontendPath + ": " + reason + "\n");
    return hr;
}

HRESULT DvbSource::Tune(const TuneParameters& parameters) {
    std::string reason;
    const std::optional<DvbTuneSettings> settings =
        DvbTuneSettingsFor(parameters, dish, lnbs, reason);
    if (!settings)
        return TuneFailed(reason, E_INVALIDARG);
    if (!Offers(*frontend, settings->deliverySystem)) {
        const bool dvbs2 = settings->deliverySystem == SYS_DVBS2;
        return TuneFailed(std::string("the frontend does not receive ") +
                              (dvbs2 ? "DVB-S2 (set DVBS2=0 for a DVB-S transponder)" : "DVB-S"),
                          E_INVALIDARG);
    }
    if (const int error = frontend->Tune(*settings); error != 0) {
        return TuneFailed(DescribeDvbTune(*settings) + ": " + std::strerror(error), E_FAIL);
    }
    tuned = true;
    // The deadline is taken from timing.now, so tests control it: a tune at T waits for lock until
    // T+3000 ms.
    lockDeadline = timing.now() + kLockWait;
    return S_OK;
}

HRESULT DvbSource::GetSignalStatistics(SignalStatistics& statistics) {
    DvbFrontendReading reading;
    int error = frontend->Read(reading);
    // Lock takes a moment after a tune; the graph reads the signal only once.
    while (error == 0 && (reading.status & FE_HAS_LOCK) == 0 && tuned) {
        const Clock::time_point now = timing.now();
        if (now >= lockDeadline)
            break;
        // Rounding up keeps a sub-millisecond remainder from becoming a zero sleep; with 120 ms
        // left the pause is 50 ms, with 30 ms left it is 30 ms.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(lockDeadline - now);
        const std::chrono::milliseconds pause = std::min(kLockPoll, left);
        if (timing.sleep)
            timing.sleep(pause);
        else
            std::this_thread::sleep_for(pause);
        error = frontend->Read(reading);
    }
    // A reading without lock after the deadline still gives S_OK with its statistics.
    if (error != 0) {
        ReportOnce("Cannot read the signal of " + paths.frontendPath + ": " + std::strerror(error) +
                   "\n");
        return E_FAIL;
    }
    statistics = SignalStatisticsFrom(reading);
    return S_OK;
}

void DvbSource::StreamFailed(const std::string& line) {
    if (failure)
        failure->Fire(line);
    else
        std::printf("%s\n", line.c_str());
}

void DvbSource::Stream(std::stop_token stop, TransportStreamSink& sink) {
    WakeDescriptor wake;
    // Gives up before any PID filter is set; errno here is the one eventfd left.
    if (wake.fd < 0) {
        StreamFailed("Cannot wait for " + paths.dvrPath + ": " + std::strerror(errno) + ".");
        return;
    }
    // Declared after wake so it is destroyed first; if stop was already requested, the callback
    // runs at once and the first poll returns immediately.
    std::stop_callback wakeOnStop(stop, [&wake] { wake.Signal(); });
    if (const int error = input->Start(kPids); error != 0) {
        StreamFailed("Cannot filter PIDs on " + paths.demuxPath + ": " + std::strerror(error) +
                     ".");
        return;
    }
    // The 1 MiB buffer is allocated once per Stream call.
    std::vector<uint8_t> buffer(kReadSize);
    size_t overflows = 0;
    while (!stop.stop_requested()) {
        pollfd waits[2] = {{input->PollDescriptor(), POLLIN, 0}, {wake.fd, POLLIN, 0}};
        const int ready = ::poll(waits, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            StreamFailed("Cannot wait for " + paths.dvrPath + ": " + std::strerror(errno) + ".");
            break;
        }
        // A stop takes precedence over pending data, which is left unread.
        if (waits[1].revents != 0)
            break;
        const ssize_t n = input->Read(buffer.data(), buffer.size());
        if (n > 0) {
            sink.DeliverBytes(buffer.data(), static_cast<size_t>(n));
            continue;
        }
        // An overflow of the dvr buffer loses what it held; what follows is good again.
        if (n == -EOVERFLOW) {
            ++overflows;
            continue;
        }
        // Transient errors retry the wait.
        if (n == -EAGAIN || n == -EINTR)
            continue;
        // Zero bytes without hangup or error just means nothing is ready yet; zero bytes with
        // POLLHUP or POLLERR means the device was closed.
        if (n == 0 && (waits[0].revents & (POLLHUP | POLLERR)) == 0)
            continue;
        if (n == -ENODEV) {
            StreamFailed("Lost " + paths.dvrPath +
                         ": No such device (the adapter was removed or its driver stopped).");
        } else {
            StreamFailed("Lost " + paths.dvrPath + ": " +
                         (n == 0 ? "the device was closed" : std::strerror(static_cast<int>(-n))) +
                         ".");
        }
        break;
    }
    // Runs after every loop exit: stop, wake, or failure.
    input->Stop();
    if (overflows > 0) {
        // The plural follows the count: 1 prints "1 time", 3 prints "3 times".
        std::printf("The buffer of %s overflowed %zu time%s: what it held was lost.\n",
                    paths.dvrPath.c_str(), overflows, overflows == 1 ? "" : "s");
    }
}
