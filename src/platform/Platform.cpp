/*
 * Keeps the run's platform state in one static slot. StartPlatform reads [Capture], then registers
 * the capture devices and afterwards the platform parts into a fresh PlatformState, and installs
 * it only when every step succeeded. StopPlatform takes the state out and unregisters everything.
 * The capture time and both signals are shared pointers, so what PlatformClock and the handlers
 * captured stays valid after StopPlatform.
 */
#include "platform/Platform.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "base/SystemUtcNow.h"
#include "platform/dshow/DShowGuids.h"
#include "platform/PlatformParts.h"
#include "platform/sources/CaptureTime.h"
#include "platform/sources/EndOfCaptureSignal.h"
#include "platform/sources/SourceFailureSignal.h"
#include "platform/sources/SourceDevices.h"
#include "platform/system/PrivateProfile.h"

namespace {

struct PlatformState {
    ClockSetting clock;
    std::shared_ptr<CaptureTime> captureTime = std::make_shared<CaptureTime>();
    std::shared_ptr<EndOfCaptureSignal> endOfCapture = std::make_shared<EndOfCaptureSignal>();
    // Fired by a live source that fails for good mid-run.
    std::shared_ptr<SourceFailureSignal> sourceFailure = std::make_shared<SourceFailureSignal>();
    std::vector<DeviceRegistration> devices;
    std::shared_ptr<void> platformParts;
};

// A function-local static that is null before the first start, after a failed start and after
// StopPlatform.
std::unique_ptr<PlatformState>& State() {
    static std::unique_ptr<PlatformState> state;
    return state;
}

std::string CaptureValue(const char* key, const std::string& configPath) {
    return GetPrivateProfileValue("Capture", key, configPath).value_or("");
}

}  // namespace

std::optional<CaptureSettings> ReadCaptureSettings(const std::string& configPath) {
    CaptureSettings settings;
    const std::string file = CaptureValue("File", configPath);
    if (!file.empty())
        settings.file = ResolveFromFolderOf(configPath, file);

    std::string reason;
    // Url and Clock share `reason`, which the failing parse fills; an invalid Url returns before
    // Clock is read.
    if (const std::string url = CaptureValue("Url", configPath); !url.empty()) {
        settings.url = ParseStreamUrl(url, reason);
        if (!settings.url) {
            std::printf("Invalid Url \"%s\" in [Capture]: %s\n", url.c_str(), reason.c_str());
            return std::nullopt;
        }
    }
    if (const std::string clock = CaptureValue("Clock", configPath); !clock.empty()) {
        std::optional<ClockSetting> setting = ParseClockSetting(clock, reason);
        if (!setting) {
            std::printf("Invalid Clock \"%s\" in [Capture]: %s\n", clock.c_str(), reason.c_str());
            return std::nullopt;
        }
        settings.clock = *setting;
    }
    return settings;
}

bool StartPlatform(const std::string& configPath) {
    // Any earlier start is torn down first, so a failed start leaves nothing registered.
    StopPlatform();
    std::optional<CaptureSettings> settings = ReadCaptureSettings(configPath);
    if (!settings)
        return false;
    auto state = std::make_unique<PlatformState>();
    state->clock = settings->clock;
    if (!settings->file.empty()) {
        // Only a stream clock needs the capture's time tables followed.
        std::shared_ptr<CaptureTime> streamTime;
        // In Fixed and System modes the file device gets a null time and the capture's time tables
        // are not followed.
        if (settings->clock.mode == ClockSetting::Mode::Stream)
            streamTime = state->captureTime;
        state->devices.push_back(DeviceRegistry::Register(
            KSCATEGORY_BDA_NETWORK_TUNER,
            CaptureFileDevice(settings->file, streamTime, state->endOfCapture)));
    }
    if (settings->url) {
        state->devices.push_back(DeviceRegistry::Register(KSCATEGORY_BDA_NETWORK_TUNER,
                                                          StreamUrlDevice(*settings->url)));
    }
    // What the machine has comes last, so that a configured capture keeps its place.
    if (!StartPlatformParts(configPath, state->devices, state->sourceFailure, state->platformParts))
        return false;
    // The state is installed only here; on a false return above it goes out of scope, taking its
    // registrations with it.
    State() = std::move(state);
    return true;
}

void StopPlatform() {
    // Moving the state out empties the slot before teardown begins, so the clock and the handler
    // setters see no state from here on.
    std::unique_ptr<PlatformState> state = std::move(State());
    if (!state)
        return;
    // Devices go in the reverse order of their registration.
    while (!state->devices.empty())
        state->devices.pop_back();
    // The platform parts go only after every device registration is gone.
    state->platformParts.reset();
}

std::function<int64_t()> PlatformClock() {
    const PlatformState* state = State().get();
    if (state == nullptr)
        return SystemUtcNow;
    switch (state->clock.mode) {
        case ClockSetting::Mode::Fixed:
            // The fixed time is captured by value, so the clock does not depend on the state.
            return [time = state->clock.fixedTime] { return time; };
        case ClockSetting::Mode::System:
            return SystemUtcNow;
        case ClockSetting::Mode::Stream:
            break;
    }
    // Holding its own CaptureTime pointer keeps the clock usable after StopPlatform. Until the
    // stream has given a time, Get returns nothing and the system clock answers.
    return [captureTime = std::shared_ptr<const CaptureTime>(state->captureTime)] {
        const std::optional<int64_t> streamTime = captureTime->Get();
        return streamTime ? *streamTime : SystemUtcNow();
    };
}

void SetEndOfCaptureHandler(std::function<void()> handler) {
    // Before start-up there is no signal, so the handler is dropped.
    if (PlatformState* state = State().get())
        state->endOfCapture->SetHandler(std::move(handler));
}

void SetSourceFailureHandler(std::function<void(const std::string& message)> handler) {
    if (PlatformState* state = State().get())
        state->sourceFailure->SetHandler(std::move(handler));
}
