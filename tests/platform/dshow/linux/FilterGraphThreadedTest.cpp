// A source with its own streaming thread in a running graph: delivery on that thread up to the
// end of stream, and Stop joining the thread while samples are in flight.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/GraphInterfaces.h"
#include "support/FakePushSource.h"

namespace {

class FilterGraphThreaded : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph)),
                  S_OK);
        ASSERT_EQ(graph.QueryInterface(IID_IMediaControl, control), S_OK);
    }
    // With a single buffer and repeat true, the later tests still see many deliveries, so repeat
    // keeps the source sending until it is stopped. The source and sink are added and then joined
    // pin to pin.
    void Build(std::vector<std::vector<BYTE>> buffers, bool repeat) {
        FakeFilterConfig sourceConfig;
        sourceConfig.label = "source";
        sourceConfig.pins = {FakePinConfig::Output(L"Out")};
        source = FakePushSource::Create(sourceConfig, std::move(buffers), true, repeat);
        FakeFilterConfig sinkConfig;
        sinkConfig.label = "sink";
        sinkConfig.pins = {FakePinConfig::Input(L"In")};
        sink = FakeFilter::Create(sinkConfig);
        ASSERT_EQ(graph->AddFilter(source.Get(), L"Source"), S_OK);
        ASSERT_EQ(graph->AddFilter(sink.Get(), L"Sink"), S_OK);
        ASSERT_EQ(graph->Connect(source->Pin(0), sink->Pin(0)), S_OK);
    }

    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    ComPtr<FakePushSource> source;
    ComPtr<FakeFilter> sink;
};

// Three buffers without repeat: the test polls up to 10 seconds for the end of stream, then checks
// the order of the buffers and that Receive ran off the test's thread.
TEST_F(FilterGraphThreaded, DeliversOnItsThreadUpToTheEnd) {
    Build({{1}, {2, 2}, {3, 3, 3}}, false);
    std::thread::id receiver;
    // Written on the streaming thread and read here only after the end of stream has been seen.
    sink->PinConfig(0).onReceive = [&](IMediaSample*) {
        receiver = std::this_thread::get_id();
        return S_OK;
    };
    ASSERT_EQ(control->Run(), S_OK);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sink->EndsOfStream(0) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(sink->EndsOfStream(0), 1);
    EXPECT_EQ(sink->Received(0), (std::vector<std::vector<BYTE>>{{1}, {2, 2}, {3, 3, 3}}));
    EXPECT_NE(receiver, std::this_thread::get_id());
    ASSERT_EQ(control->Stop(), S_OK);
    EXPECT_FALSE(source->StreamingThreadRunning());
}

// Twenty rounds of Run, at least five more deliveries, and Stop. Each round checks that Stop
// returned only after the streaming thread ended and that no delivery came in the millisecond
// after it.
TEST_F(FilterGraphThreaded, StopJoinsTheThreadWhileSamplesAreInFlight) {
    Build({{0x47}}, true);
    // The receiver holds its filter's state lock while it works, as a filter guarding its
    // state would; the graph's Stop takes that lock too.
    FakeFilter* sinkFilter = sink.Get();
    sink->PinConfig(0).onReceive = [sinkFilter](IMediaSample*) {
        CAutoLock lock(&sinkFilter->StateLock());
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        return S_OK;
    };
    for (int round = 0; round < 20; ++round) {
        // The delivered count keeps growing across rounds, so the wait target is relative to it.
        const size_t before = source->Delivered();
        ASSERT_EQ(control->Run(), S_OK);
        ASSERT_TRUE(source->WaitForDelivered(before + 5));
        ASSERT_EQ(control->Stop(), S_OK);
        EXPECT_FALSE(source->StreamingThreadRunning());
        const size_t stopped = source->Delivered();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(source->Delivered(), stopped);  // nothing after Stop returned
    }
}

// No Stop is called: releasing the last graph references must end the thread and leave the source
// stopped.
TEST_F(FilterGraphThreaded, ReleasingARunningGraphStopsItsSources) {
    Build({{0x47}}, true);
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_TRUE(source->WaitForDelivered(3));
    control.Release();
    graph.Release();
    EXPECT_FALSE(source->StreamingThreadRunning());
    EXPECT_EQ(source->State(), State_Stopped);
}

}  // namespace
