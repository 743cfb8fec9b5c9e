/*
 * Drives the graph created through CLSID_FilterGraph with FakeFilters that write each call into
 * one shared CallLog, as "label.Method" entries. The tests cover adding, naming, enumerating and
 * removing filters, joining pins directly, and the order of the filters' state changes under Run
 * and Stop. SetUp creates the graph and queries its IMediaControl. Make creates filters that the
 * fixture keeps alive, and Add also puts them in the graph under their label. TearDown drops
 * control, graph and filters in turn and then checks that the live base-class object count is back
 * where it began, so every test also checks that the graph released everything.
 */
#include <gtest/gtest.h>
#include <algorithm>

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/GraphInterfaces.h"
#include "support/FakeFilter.h"

namespace {

class FilterGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before the graph exists, so the graph itself must also be gone by TearDown.
        objectsBefore = CBaseObject::ObjectsActive();
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph)),
                  S_OK);
        ASSERT_EQ(graph.QueryInterface(IID_IMediaControl, control), S_OK);
    }
    void TearDown() override {
        // The control is another interface on the same graph, so both references must go before
        // the graph can be destroyed.
        control.Release();
        graph.Release();
        filters.clear();
        // The graph let go of every filter, connected or not.
        EXPECT_EQ(CBaseObject::ObjectsActive(), objectsBefore);
    }

    // The filter is not added to the graph. The fixture's vector keeps it alive past the test
    // body, and the shared log gathers the calls of all filters in one order.
    FakeFilter* Make(const std::string& label, std::vector<FakePinConfig> pins) {
        FakeFilterConfig config;
        config.label = label;
        config.log = log;
        config.pins = std::move(pins);
        filters.push_back(FakeFilter::Create(config));
        return filters.back().Get();
    }
    FakeFilter* Add(const std::string& label, std::vector<FakePinConfig> pins) {
        FakeFilter* filter = Make(label, std::move(pins));
        // Widens each char on its own, which suits the plain ASCII labels used here.
        const std::wstring name(label.begin(), label.end());
        EXPECT_EQ(graph->AddFilter(filter, name.c_str()), S_OK);
        return filter;
    }
    // The returned pointers are not held. They stay valid only while the fixture's vector holds
    // the filters.
    std::vector<IBaseFilter*> Enumerate() {
        std::vector<IBaseFilter*> out;
        ComPtr<IEnumFilters> all;
        EXPECT_EQ(graph->EnumFilters(&all), S_OK);
        ComPtr<IBaseFilter> filter;
        while (all->Next(1, &filter, nullptr) == S_OK)
            out.push_back(filter.Get());
        return out;
    }
    static bool Connected(IPin* pin) {
        ComPtr<IPin> peer;
        // True only when ConnectedTo returns S_OK.
        return pin->ConnectedTo(&peer) == S_OK;
    }

    LONG objectsBefore = 0;
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    ComPtr<IGraphBuilder> graph;
    ComPtr<IMediaControl> control;
    std::vector<ComPtr<FakeFilter>> filters;
};

// Filters enumerate in the order they were added, and each one is asked to join the graph exactly
// once.
TEST_F(FilterGraphTest, KeepsFiltersInOrderUnderTheirNames) {
    FakeFilter* a = Add("Network Provider", {});
    FakeFilter* b = Add("Demux", {});
    EXPECT_EQ(Enumerate(), (std::vector<IBaseFilter*>{a, b}));
    EXPECT_EQ(a->GraphName(), L"Network Provider");
    EXPECT_EQ(log->Calls("JoinFilterGraph").size(), 2u);

    // The filter learns its graph; the graph hands out a counted reference.
    FILTER_INFO info;
    ASSERT_EQ(b->QueryFilterInfo(&info), S_OK);
    EXPECT_EQ(std::wstring(info.achName), L"Demux");
    ASSERT_NE(info.pGraph, nullptr);
    ComPtr<IFilterGraph> asFilterGraph;
    ASSERT_EQ(graph.QueryInterface(IID_IFilterGraph, asFilterGraph), S_OK);
    EXPECT_EQ(info.pGraph, asFilterGraph.Get());
    // The graph pointer from QueryFilterInfo carries a reference the caller must release.
    info.pGraph->Release();

    // A name in use is made unique; the same filter twice is refused.
    FakeFilter* c = Make("c", {});
    // A taken name gets " 0001" appended, with the success code VFW_S_DUPLICATE_NAME. A null name
    // becomes "0001" on its own.
    EXPECT_EQ(graph->AddFilter(c, L"Demux"), VFW_S_DUPLICATE_NAME);
    EXPECT_EQ(c->GraphName(), L"Demux 0001");
    EXPECT_EQ(graph->AddFilter(c, L"Other"), E_INVALIDARG);
    FakeFilter* d = Make("d", {});
    EXPECT_EQ(graph->AddFilter(d, nullptr), S_OK);
    EXPECT_EQ(d->GraphName(), L"0001");

    // A filter that refuses to join is not added.
    FakeFilter* refusing = Make("refusing", {});
    refusing->Config().joinFilterGraphResult = E_OUTOFMEMORY;
    EXPECT_EQ(graph->AddFilter(refusing, L"Refusing"), E_OUTOFMEMORY);
    // Four: a, b, c and d; the filter that refused to join is not counted.
    EXPECT_EQ(Enumerate().size(), 4u);
    EXPECT_EQ(graph->AddFilter(nullptr, L"x"), E_POINTER);
}

// Any removal puts an open enumerator out of sync. A second removal of the same filter is
// VFW_E_NOT_FOUND, the removed filter loses its graph name, and only that filter is told to leave.
TEST_F(FilterGraphTest, RemovalPutsOpenEnumeratorsOutOfSync) {
    FakeFilter* a = Add("a", {});
    FakeFilter* b = Add("b", {});
    Add("c", {});
    ComPtr<IEnumFilters> all;
    ASSERT_EQ(graph->EnumFilters(&all), S_OK);
    ComPtr<IBaseFilter> filter;
    ASSERT_EQ(all->Next(1, &filter, nullptr), S_OK);
    EXPECT_EQ(filter.Get(), a);
    ASSERT_EQ(graph->RemoveFilter(b), S_OK);
    EXPECT_EQ(all->Next(1, &filter, nullptr), VFW_E_ENUM_OUT_OF_SYNC);
    EXPECT_EQ(graph->RemoveFilter(b), VFW_E_NOT_FOUND);
    EXPECT_EQ(b->GraphName(), L"");
    EXPECT_EQ(log->Calls("LeaveFilterGraph"), (std::vector<std::string>{"b.LeaveFilterGraph"}));

    // Emptying the graph the way a teardown does: reset after every removal.
    ASSERT_EQ(all->Reset(), S_OK);
    // Each removal puts the enumerator out of sync again, so it must be reset before the next
    // Next. a and c are left, so the loop runs twice.
    int removed = 0;
    while (all->Next(1, &filter, nullptr) == S_OK) {
        ASSERT_EQ(graph->RemoveFilter(filter.Get()), S_OK);
        ++removed;
        all->Reset();
    }
    EXPECT_EQ(removed, 2);
    EXPECT_TRUE(Enumerate().empty());

    // Additions put it out of sync too.
    ASSERT_EQ(all->Reset(), S_OK);
    Add("d", {});
    EXPECT_EQ(all->Next(1, &filter, nullptr), VFW_E_ENUM_OUT_OF_SYNC);
}

// The graph joins the two pins itself and inserts no filter between them. Errors from the pins
// come back unchanged.
TEST_F(FilterGraphTest, ConnectJoinsTwoPinsDirectly) {
    FakeFilter* tuner =
        Add("tuner", {FakePinConfig::Input(L"Input0"), FakePinConfig::Output(L"MPEG2 Transport")});
    FakeFilter* demux = Add("demux", {FakePinConfig::Input(L"MPEG-2 Stream")});
    ASSERT_EQ(graph->Connect(tuner->Pin(1), demux->Pin(0)), S_OK);
    EXPECT_TRUE(Connected(tuner->Pin(1)));
    EXPECT_TRUE(Connected(demux->Pin(0)));
    EXPECT_EQ(Enumerate().size(), 2u);  // nothing inserted

    // Failures of the pins come back as they are.
    FakeFilter* other = Add("other", {FakePinConfig::Input(L"In")});
    tuner->PinConfig(1).connectResult = E_ACCESSDENIED;
    EXPECT_EQ(graph->Connect(tuner->Pin(1), other->Pin(0)), E_ACCESSDENIED);
    tuner->PinConfig(1).connectResult = S_OK;
    // The output is still joined to the demux from the first Connect.
    EXPECT_EQ(graph->Connect(tuner->Pin(1), other->Pin(0)), VFW_E_ALREADY_CONNECTED);
    // Pin 0 of the tuner is an input, so this joins input to input.
    EXPECT_EQ(graph->Connect(tuner->Pin(0), other->Pin(0)), VFW_E_INVALID_DIRECTION);

    // Both filters must be in the graph.
    FakeFilter* outside = Make("outside", {FakePinConfig::Output(L"Out")});
    // The outside filter was made but never added. The check comes before any connection attempt,
    // so the input stays free.
    EXPECT_EQ(graph->Connect(outside->Pin(0), other->Pin(0)), VFW_E_NOT_IN_GRAPH);
    EXPECT_FALSE(Connected(other->Pin(0)));
}

// Removing the demux breaks both its upstream and its downstream connections, at the far pins as
// well as its own.
TEST_F(FilterGraphTest, RemoveFilterDisconnectsBothEndsAndLetsTheFilterGo) {
    FakeFilter* tuner = Add("tuner", {FakePinConfig::Output(L"Out")});
    FakeFilter* demux = Add("demux", {FakePinConfig::Input(L"In"), FakePinConfig::Output(L"PSI")});
    FakeFilter* sink = Add("sink", {FakePinConfig::Input(L"Input")});
    ASSERT_EQ(graph->Connect(tuner->Pin(0), demux->Pin(0)), S_OK);
    ASSERT_EQ(graph->Connect(demux->Pin(1), sink->Pin(0)), S_OK);

    ASSERT_EQ(graph->RemoveFilter(demux), S_OK);
    EXPECT_FALSE(Connected(tuner->Pin(0)));
    EXPECT_FALSE(Connected(demux->Pin(0)));
    EXPECT_FALSE(Connected(demux->Pin(1)));
    EXPECT_FALSE(Connected(sink->Pin(0)));

    // Nothing holds the removed filter but us now.
    IBaseFilter* removed = filters[1].Detach();
    EXPECT_EQ(removed->Release(), 0u);
}

// Removal from a running graph stops every filter, not only the one removed.
TEST_F(FilterGraphTest, RemovingFromARunningGraphStopsTheGraphFirst) {
    FakeFilter* source = Add("source", {FakePinConfig::Output(L"Out")});
    FakeFilter* sink = Add("sink", {FakePinConfig::Input(L"In")});
    ASSERT_EQ(graph->Connect(source->Pin(0), sink->Pin(0)), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    ASSERT_EQ(graph->RemoveFilter(source), S_OK);
    EXPECT_EQ(source->State(), State_Stopped);
    EXPECT_EQ(sink->State(), State_Stopped);
    EXPECT_FALSE(Connected(sink->Pin(0)));
}

TEST_F(FilterGraphTest, EveryFilterIsPausedBeforeAnyRunsOrStops) {
    // provider -> tuner -> demux -> {tif, sink}, added in an order unlike the stream's.
    FakeFilter* sink = Add("sink", {FakePinConfig::Input(L"In")});
    FakeFilter* provider = Add("provider", {FakePinConfig::Output(L"Antenna Out")});
    FakeFilter* demux = Add("demux", {FakePinConfig::Input(L"In"), FakePinConfig::Output(L"PSI 1"),
                                      FakePinConfig::Output(L"PSI 2")});
    FakeFilter* tuner = Add("tuner", {FakePinConfig::Input(L"Antenna In Pin"),
                                      FakePinConfig::Output(L"MPEG2 Transport")});
    FakeFilter* tif = Add("tif", {FakePinConfig::Input(L"In")});
    ASSERT_EQ(graph->Connect(provider->Pin(0), tuner->Pin(0)), S_OK);
    ASSERT_EQ(graph->Connect(tuner->Pin(1), demux->Pin(0)), S_OK);
    ASSERT_EQ(graph->Connect(demux->Pin(1), tif->Pin(0)), S_OK);
    ASSERT_EQ(graph->Connect(demux->Pin(2), sink->Pin(0)), S_OK);
    log->Clear();

    // Each filter once for method, in whatever order; and every Pause before the first
    // `then`, so that no source starts streaming into a stopped filter.
    auto expectPhases = [&](const std::string& then) {
        const std::vector<std::string> all = {"demux", "provider", "sink", "tif", "tuner"};
        for (const std::string& method : {std::string("Pause"), then}) {
            std::vector<std::string> labels;
            for (const std::string& call : log->Calls(method))
                labels.push_back(call.substr(0, call.find('.')));
            std::sort(labels.begin(), labels.end());
            EXPECT_EQ(labels, all) << method;
        }
        const auto entries = log->Entries();
        const auto firstThen = std::find_if(entries.begin(), entries.end(), [&](const auto& e) {
            return e.ends_with("." + then);
        });
        EXPECT_EQ(std::count_if(entries.begin(), firstThen,
                                [](const auto& e) { return e.ends_with(".Pause"); }),
                  5);
    };

    ASSERT_EQ(control->Run(), S_OK);
    expectPhases("Run");
    for (FakeFilter* f : {sink, provider, demux, tuner, tif})
        EXPECT_EQ(f->State(), State_Running);

    log->Clear();
    // No filter is called at all when the graph is already in the asked state.
    EXPECT_EQ(control->Run(), S_OK);  // already running: nothing to do
    EXPECT_TRUE(log->Entries().empty());

    log->Clear();
    ASSERT_EQ(control->Stop(), S_OK);
    expectPhases("Stop");
    for (FakeFilter* f : {sink, provider, demux, tuner, tif})
        EXPECT_EQ(f->State(), State_Stopped);

    log->Clear();
    EXPECT_EQ(control->Stop(), S_OK);  // already stopped
    EXPECT_TRUE(log->Entries().empty());
}

// Run returns the failing filter's error. A following Stop still calls Stop on both filters, two
// entries, and leaves both stopped.
TEST_F(FilterGraphTest, FailedRunIsUndoneByStop) {
    FakeFilter* source = Add("source", {FakePinConfig::Output(L"Out")});
    FakeFilter* sink = Add("sink", {FakePinConfig::Input(L"In")});
    ASSERT_EQ(graph->Connect(source->Pin(0), sink->Pin(0)), S_OK);
    source->Config().runResult = E_FAIL;
    EXPECT_EQ(control->Run(), E_FAIL);
    log->Clear();
    EXPECT_EQ(control->Stop(), S_OK);
    EXPECT_EQ(log->Calls("Stop").size(), 2u);
    EXPECT_EQ(sink->State(), State_Stopped);
    EXPECT_EQ(source->State(), State_Stopped);

    // A filter that fails to stop: every other filter is still stopped, and the failure is
    // reported; the next Stop asks again.
    source->Config().runResult = S_OK;
    ASSERT_EQ(control->Run(), S_OK);
    sink->Config().stopResult = VFW_E_WRONG_STATE;
    // The error of the filter that failed is returned, and the other filter is stopped anyway.
    EXPECT_EQ(control->Stop(), VFW_E_WRONG_STATE);
    EXPECT_EQ(source->State(), State_Stopped);
    sink->Config().stopResult = S_OK;
    log->Clear();
    EXPECT_EQ(control->Stop(), S_OK);
    // Two Stop calls again, so the failed Stop did not count as a stop of the graph.
    EXPECT_EQ(log->Calls("Stop").size(), 2u);
}

// Releasing a running graph stops each filter and has each leave the graph.
TEST_F(FilterGraphTest, ReleasingTheGraphStopsAndFreesConnectedFilters) {
    FakeFilter* source = Add("source", {FakePinConfig::Output(L"Out")});
    FakeFilter* sink = Add("sink", {FakePinConfig::Input(L"In")});
    ASSERT_EQ(graph->Connect(source->Pin(0), sink->Pin(0)), S_OK);
    ASSERT_EQ(control->Run(), S_OK);
    // Drops the fixture's references, leaving the graph as the only holder.
    filters.clear();  // only the graph holds them now
    control.Release();
    log->Clear();
    graph.Release();
    EXPECT_EQ(log->Calls("Stop").size(), 2u);
    EXPECT_EQ(log->Calls("LeaveFilterGraph").size(), 2u);
    // TearDown checks that every object is gone.
}

}  // namespace
