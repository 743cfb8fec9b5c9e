// The DVB source's stream on a thread of its own: the service information PIDs filtered into
// the dvr device, everything read delivered, overflows of the dvr buffer passed over and
// counted, a stop noticed at once while waiting, and failures that end the stream reported once
// through the failure signal.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/sources/SourceTestSupport.h"
#include "support/linux/FakeDvbDeviceApi.h"
#include "support/StdoutCapture.h"

using namespace sourcetest;
using namespace std::chrono_literals;

namespace {

// Collects delivered bytes under a mutex, since the stream thread delivers while the test reads.
// Each delivery wakes WaitFor, whose 10 s limit makes a stalled stream fail the test instead of
// hanging it.
class RecordingSink : public TransportStreamSink {
public:
    void DeliverBytes(const uint8_t* data, size_t size) override {
        std::lock_guard lock(mutex);
        bytes.insert(bytes.end(), data, data + size);
        changed.notify_all();
    }
    void DeliverEndOfStream() override {
        std::lock_guard lock(mutex);
        ended = true;
    }
    bool WaitFor(size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return bytes.size() >= count; });
    }
    std::vector<uint8_t> Bytes() {
        std::lock_guard lock(mutex);
        return bytes;
    }
    bool Ended() {
        std::lock_guard lock(mutex);
        return ended;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<uint8_t> bytes;
    bool ended = false;
};

class DvbStreamThreaded : public ::testing::Test {
protected:
    std::shared_ptr<DvbSource> Open() {
        std::shared_ptr<DvbSource> source;
        CaptureStdout([&] {
            source = DvbSource::Open({0, 0, "/dev/dvb/adapter0/frontend0",
                                      "/dev/dvb/adapter0/demux0", "/dev/dvb/adapter0/dvr0"},
                                     api, api->Timing(), {}, failure);
        });
        // The handler is called from the stream thread, so failures are recorded under the
        // fixture's mutex.
        failure->SetHandler([this](const std::string& message) {
            std::lock_guard lock(mutex);
            failures.push_back(message);
        });
        return source;
    }
    std::vector<std::string> Failures() {
        std::lock_guard lock(mutex);
        return failures;
    }

    std::shared_ptr<FakeDvbDeviceApi> api = std::make_shared<FakeDvbDeviceApi>();
    std::shared_ptr<SourceFailureSignal> failure = std::make_shared<SourceFailureSignal>();
    RecordingSink sink;
    std::mutex mutex;
    std::vector<std::string> failures;
};

TEST_F(DvbStreamThreaded, DeliversWhatTheDvrGivesPastAnOverrunUntilStopped) {
    std::shared_ptr<DvbSource> source = Open();
    ASSERT_TRUE(source);
    // Two overflows and one EAGAIN come before any data. The printed count of 2 shows overflows
    // are counted and EAGAIN is not, and all fed bytes still arrive.
    api->readResults = {-EOVERFLOW, -EAGAIN, -EOVERFLOW};
    const Bytes first(188 * 3, 0x47);
    const Bytes second(188 * 200, 0x11);
    api->Feed(first);
    bool delivered = false;
    const std::string printed = CaptureStdout([&] {
        std::jthread stream([&](std::stop_token stop) { source->Stream(stop, sink); });
        delivered = sink.WaitFor(first.size());
        api->Feed(second);
        delivered = delivered && sink.WaitFor(first.size() + second.size());
        // Waiting for more now; the stop wakes it.
        stream.request_stop();
    });
    ASSERT_TRUE(delivered);
    Bytes expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(sink.Bytes(), expected);
    EXPECT_FALSE(sink.Ended());  // live: no end of stream
    // One Stream run starts the demux filter once with PIDs 0x0000, 0x0011 and 0x0012, and the
    // stop stops it once.
    EXPECT_EQ(api->starts, (std::vector<std::vector<uint16_t>>{{0x0000, 0x0011, 0x0012}}));
    EXPECT_EQ(api->stops, 1);
    EXPECT_EQ(printed,
              "The buffer of /dev/dvb/adapter0/dvr0 overflowed 2 times: what it held was lost.\n");
    EXPECT_TRUE(Failures().empty());
}

TEST_F(DvbStreamThreaded, AStopWhileNothingComesEndsTheStreamAndARunStartsAnew) {
    std::shared_ptr<DvbSource> source = Open();
    ASSERT_TRUE(source);
    for (int run = 1; run <= 2; ++run) {
        std::jthread stream([&](std::stop_token stop) { source->Stream(stop, sink); });
        // Gives the stream time to start and begin waiting before the stop is requested.
        std::this_thread::sleep_for(20ms);
        stream.request_stop();
        stream.join();
        // Each run starts and stops the filter again, so the counts grow by one per run.
        EXPECT_EQ(api->starts.size(), static_cast<size_t>(run));
        EXPECT_EQ(api->stops, run);
    }
    EXPECT_TRUE(sink.Bytes().empty());
}

TEST_F(DvbStreamThreaded, FailuresEndTheStreamWithOneLineThroughTheSignal) {
    struct Case {
        const char* what;
        std::function<void(FakeDvbDeviceApi&)> script;
        std::string line;
        int stops;
    };
    const Case cases[] = {
        {"adapter removed", [](FakeDvbDeviceApi& a) { a.readResults = {-ENODEV}; },
         "Lost /dev/dvb/adapter0/dvr0: No such device (the adapter was removed or its driver "
         "stopped).",
         1},
        {"read error", [](FakeDvbDeviceApi& a) { a.readResults = {-EIO}; },
         "Lost /dev/dvb/adapter0/dvr0: Input/output error.", 1},
        {"closed", [](FakeDvbDeviceApi& a) { a.CloseFeed(); },
         "Lost /dev/dvb/adapter0/dvr0: the device was closed.", 1},
        // Nothing would ever come: the run must not wait for it.
        {"filter", [](FakeDvbDeviceApi& a) { a.startError = EINVAL; },
         "Cannot filter PIDs on /dev/dvb/adapter0/demux0: Invalid argument.", 0},
    };
    for (const Case& c : cases) {
        api = std::make_shared<FakeDvbDeviceApi>();
        failure = std::make_shared<SourceFailureSignal>();
        failures.clear();
        std::shared_ptr<DvbSource> source = Open();
        ASSERT_TRUE(source);
        c.script(*api);
        // Only scripted read results need a byte to make the wait see data; a closed feed wakes
        // the wait by itself, and a filter failure never reaches the read.
        if (c.stops > 0 && !api->readResults.empty())
            api->Feed({0x47});  // something to wake the wait
        const std::string printed = CaptureStdout([&] {
            std::jthread stream([&](std::stop_token stop) { source->Stream(stop, sink); });
            stream.join();  // ends by itself
        });
        // Failures print nothing; each goes through the failure signal once, and a filter that
        // never started is never stopped.
        EXPECT_EQ(printed, "") << c.what;
        EXPECT_EQ(Failures(), std::vector<std::string>{c.line}) << c.what;
        EXPECT_EQ(api->stops, c.stops) << c.what;
    }
}

}  // namespace
