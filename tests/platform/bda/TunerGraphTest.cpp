// The network provider and the tuner device filter: pins, tunes passed down, signal statistics
// and the vendor property, with a source that stands in for the hardware.

#include <gtest/gtest.h>

#include <memory>

#include "FakeTunerSource.h"
#include "UniversalTune.h"
#include "platform/bda/TunerDevice.h"
#include "platform/bda/TunerDeviceFilter.h"
#include "platform/com/ClassRegistry.h"
#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/GraphInterfaces.h"
#include "support/FakeFilter.h"

namespace {

// One pin as a filter reports it. The defaulted equality lets a whole vector of pins be compared
// in one EXPECT_EQ, so the order of the pins is checked too.
struct PinSeen {
    std::wstring name;
    PIN_DIRECTION direction;
    bool operator==(const PinSeen&) const = default;
};

// Collects pins in the order the enumerator hands them out, taking one at a time until Next stops
// returning S_OK.
std::vector<PinSeen> PinsOf(IBaseFilter* filter) {
    std::vector<PinSeen> pins;
    ComPtr<IEnumPins> pinEnum;
    EXPECT_EQ(filter->EnumPins(&pinEnum), S_OK);
    ComPtr<IPin> pin;
    while (pinEnum->Next(1, &pin, nullptr) == S_OK) {
        PIN_INFO info{};
        pin->QueryPinInfo(&info);
        // QueryPinInfo adds a reference to the filter it returns in pFilter. It is released at
        // once so the test leaves no count on the filter behind.
        info.pFilter->Release();
        pins.push_back({info.achName, info.dir});
    }
    return pins;
}

// The HRESULT of FindPin is ignored, so callers get only the pointer it leaves. A wrong name shows
// up later, when the pin is used.
ComPtr<IPin> PinNamed(IBaseFilter* filter, const wchar_t* name) {
    ComPtr<IPin> pin;
    filter->FindPin(name, &pin);
    return pin;
}

// The fake source is shared. The filter gets it as its base TunerSource, while the test keeps its
// own pointer to read Tunes() and to set the fake's results.
ComPtr<IBaseFilter> MakeTuner(std::shared_ptr<FakeTunerSource> source) {
    ComPtr<IBaseFilter> tuner;
    // This is an EXPECT rather than an ASSERT, because gtest's ASSERT cannot be used in a function
    // that returns a value.
    EXPECT_EQ(CreateComObject<TunerDeviceFilter>(IID_IBaseFilter, reinterpret_cast<void**>(&tuner),
                                                 std::shared_ptr<TunerSource>(source)),
              S_OK);
    return tuner;
}

// A tune request on a DVB-S tuning space with the graph's LNB, for the given locator values;
// without a locator of its own when `frequency` is 0 (the space's default then has 10714000).
ComPtr<ITuneRequest> Request(LONG frequency) {
    // The tuning space gets the same LNB that UniversalTune puts into every expected tune:
    // oscillators 9750000 and 10600000, switching at 11700000.
    ComPtr<IDVBSTuningSpace> space;
    CoCreateInstance(CLSID_DVBSTuningSpace, nullptr, CLSCTX_ALL, IID_IDVBSTuningSpace,
                     reinterpret_cast<void**>(&space));
    space->put_LowOscillator(9750000);
    space->put_HighOscillator(10600000);
    space->put_LNBSwitch(11700000);
    // The default locator sets only a carrier frequency. A request without its own locator falls
    // back to it, and the locator test below expects -1 as its symbol rate.
    ComPtr<IDVBSLocator> fallback;
    CoCreateInstance(CLSID_DVBSLocator, nullptr, CLSCTX_ALL, IID_IDVBSLocator,
                     reinterpret_cast<void**>(&fallback));
    fallback->put_CarrierFrequency(10714000);
    space->put_DefaultLocator(fallback.Get());
    ComPtr<ITuneRequest> request;
    space->CreateTuneRequest(&request);
    // With frequency 0 the request gets no locator, so tuning depends on the space's default.
    if (frequency != 0) {
        ComPtr<IDVBSLocator> locator;
        CoCreateInstance(CLSID_DVBSLocator, nullptr, CLSCTX_ALL, IID_IDVBSLocator,
                         reinterpret_cast<void**>(&locator));
        locator->put_CarrierFrequency(frequency);
        // The values set here (27500, vertical, Viterbi, QPSK) are the ones Expected passes to
        // UniversalTune. So Request(f) and Expected(f) describe the same transponder.
        locator->put_SymbolRate(27500);
        locator->put_SignalPolarisation(BDA_POLARISATION_LINEAR_V);
        locator->put_InnerFEC(BDA_FEC_VITERBI);
        locator->put_Modulation(BDA_MOD_QPSK);
        request->put_Locator(locator.Get());
    }
    return request;
}

// What the tuner is sent for a vertical DVB-S transponder of the graph's defaults.
TuneParameters Expected(LONG frequency) {
    return UniversalTune(frequency, BDA_POLARISATION_LINEAR_V, BDA_MOD_QPSK);
}

// Each test starts with a graph that holds the DVB-S network provider, plus that provider's
// ITuner. TearDown drops all three references before it compares the live object count with the
// count taken at construction. Any filter, pin or request still alive then makes the test fail.
class TunerGraph : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph)),
                  S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_DVBSNetworkProvider, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IBaseFilter, reinterpret_cast<void**>(&provider)),
                  S_OK);
        ASSERT_EQ(provider.QueryInterface(IID_ITuner, tunerControl), S_OK);
        ASSERT_EQ(graph->AddFilter(provider.Get(), L"Network Provider"), S_OK);
    }
    void TearDown() override {
        // The members would otherwise be released only after TearDown returns, which is too late
        // for the object count check below.
        tunerControl = nullptr;
        provider = nullptr;
        graph = nullptr;
        EXPECT_EQ(CBaseObject::ObjectsActive(), objectsBefore);
    }
    // AddFilter's result is ignored. Only the Connect of "Antenna Out" to "Input0" decides the
    // outcome.
    HRESULT ConnectTuner(IBaseFilter* tuner) {
        graph->AddFilter(tuner, L"Tuner");
        return graph->Connect(PinNamed(provider.Get(), L"Antenna Out").Get(),
                              PinNamed(tuner, L"Input0").Get());
    }

    // The member initializer runs when the fixture is constructed, before SetUp creates the graph
    // or the provider.
    const LONG objectsBefore = CBaseObject::ObjectsActive();
    ComPtr<IGraphBuilder> graph;
    ComPtr<IBaseFilter> provider;
    ComPtr<ITuner> tunerControl;
};

// The provider has a single output pin. The tuner lists its transport output before its antenna
// input.
TEST_F(TunerGraph, FiltersShowTheirPinsInTheOrderTheGraphRelisOn) {
    EXPECT_EQ(PinsOf(provider.Get()), (std::vector<PinSeen>{{L"Antenna Out", PINDIR_OUTPUT}}));
    CLSID clsid{};
    provider->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_DVBSNetworkProvider);
    // The graph takes the first pin a tuner enumerates as its transport output.
    auto tuner = MakeTuner(std::make_shared<FakeTunerSource>());
    EXPECT_EQ(PinsOf(tuner.Get()), (std::vector<PinSeen>{{L"MPEG2 Transport", PINDIR_OUTPUT},
                                                         {L"Input0", PINDIR_INPUT}}));
}

// A request put while no tuner is connected reaches the source only when Connect succeeds, and
// then exactly once.
TEST_F(TunerGraph, ARequestPutBeforeTheTunerIsConnectedIsAppliedWhenItConnects) {
    auto source = std::make_shared<FakeTunerSource>();
    auto tuner = MakeTuner(source);
    ASSERT_EQ(tunerControl->put_TuneRequest(Request(12303000).Get()), S_OK);
    EXPECT_TRUE(source->Tunes().empty());
    ASSERT_EQ(ConnectTuner(tuner.Get()), S_OK);
    EXPECT_EQ(source->Tunes(), std::vector<TuneParameters>{Expected(12303000)});

    // Later requests go straight down; the request is the one the provider holds.
    auto request = Request(11954000);
    ASSERT_EQ(tunerControl->put_TuneRequest(request.Get()), S_OK);
    EXPECT_EQ(source->Tunes(),
              (std::vector<TuneParameters>{Expected(12303000), Expected(11954000)}));
    // get_TuneRequest hands back the very object that was put, compared here by pointer.
    ComPtr<ITuneRequest> held;
    ASSERT_EQ(tunerControl->get_TuneRequest(&held), S_OK);
    EXPECT_EQ(held, request);
}

// After connecting, the source records one tune per accepted request. Refused requests add nothing
// to it.
TEST_F(TunerGraph, TuneRequestsWithoutALocatorOrThatTheTunerRefuses) {
    auto source = std::make_shared<FakeTunerSource>();
    auto tuner = MakeTuner(source);
    ASSERT_EQ(ConnectTuner(tuner.Get()), S_OK);

    // Without a locator of its own the request tunes to the space's default locator.
    ASSERT_EQ(tunerControl->put_TuneRequest(Request(0).Get()), S_OK);
    // Request(0) takes the carrier 10714000 from the fallback locator and the switch 11700000 from
    // the space. The symbol rate is -1 because the fallback locator never had one set.
    ASSERT_EQ(source->Tunes().size(), 1u);
    EXPECT_EQ(source->Tunes()[0].carrierFrequency, 10714000);
    EXPECT_EQ(source->Tunes()[0].symbolRate, -1);
    EXPECT_EQ(source->Tunes()[0].lnbSwitch, 11700000);

    // A request with no locator at all has nothing to tune to.
    ComPtr<IDVBSTuningSpace> bare;
    // This space has no default locator either, so a request made from it has nothing to tune to.
    CoCreateInstance(CLSID_DVBSTuningSpace, nullptr, CLSCTX_ALL, IID_IDVBSTuningSpace,
                     reinterpret_cast<void**>(&bare));
    ComPtr<ITuneRequest> empty;
    bare->CreateTuneRequest(&empty);
    EXPECT_EQ(tunerControl->put_TuneRequest(empty.Get()), E_INVALIDARG);
    EXPECT_EQ(tunerControl->put_TuneRequest(nullptr), E_POINTER);
    // The count stays at 1, so neither the empty request nor the null one reached the source.
    EXPECT_EQ(source->Tunes().size(), 1u);

    // When the fake source fails, put_TuneRequest returns the same HRESULT.
    source->tuneResult = E_FAIL;
    EXPECT_EQ(tunerControl->put_TuneRequest(Request(12303000).Get()), E_FAIL);
}

// The fake filter has only an "Input0" pin and takes no tunes. Connecting to it still succeeds,
// and requests put before and after connecting still return S_OK.
TEST_F(TunerGraph, AProviderConnectsToATunerThatTakesNoTunesFromIt) {
    FakeFilterConfig config;
    config.pins = {FakePinConfig::Input(L"Input0")};
    auto fake = FakeFilter::Create(config);
    ASSERT_EQ(tunerControl->put_TuneRequest(Request(12303000).Get()), S_OK);
    EXPECT_EQ(ConnectTuner(fake.Get()), S_OK);
    EXPECT_EQ(tunerControl->put_TuneRequest(Request(12303000).Get()), S_OK);
}

TEST_F(TunerGraph, OnlyTheirOwnTypesConnect) {
    auto tuner = MakeTuner(std::make_shared<FakeTunerSource>());
    graph->AddFilter(tuner.Get(), L"Tuner");
    // A stream output cannot feed the antenna input...
    FakeFilterConfig upstream;
    upstream.pins = {FakePinConfig::Output(L"Out")};
    auto source = FakeFilter::Create(upstream);
    graph->AddFilter(source.Get(), L"Source");
    // Any failure HRESULT passes this check, since failures are negative.
    EXPECT_LT(graph->Connect(source->Pin(0), PinNamed(tuner.Get(), L"Input0").Get()), 0);
    // ...and the transport output offers both transport stream subtypes, the BDA one first.
    FakeFilterConfig downstream;
    downstream.pins = {FakePinConfig::Input(L"In")};
    // The downstream pin accepts only the second of the tuner's transport types. The connection
    // ends up with MPEG2_TRANSPORT, while index 0 is the BDA subtype.
    downstream.pins[0].acceptTypes = {TransportStreamType(1)};
    auto demux = FakeFilter::Create(downstream);
    graph->AddFilter(demux.Get(), L"Demux");
    EXPECT_EQ(graph->Connect(PinNamed(tuner.Get(), L"MPEG2 Transport").Get(), demux->Pin(0)), S_OK);
    AM_MEDIA_TYPE type{};
    ASSERT_EQ(demux->Pin(0)->ConnectionMediaType(&type), S_OK);
    EXPECT_EQ(type.majortype, MEDIATYPE_Stream);
    EXPECT_EQ(type.subtype, MEDIASUBTYPE_MPEG2_TRANSPORT);
    // FreeMediaType frees the format block that ConnectionMediaType may have allocated into
    // `type`.
    FreeMediaType(type);
    EXPECT_EQ(*TransportStreamType(0).Subtype(), KSDATAFORMAT_SUBTYPE_BDA_MPEG2_TRANSPORT);
}

TEST_F(TunerGraph, SignalStatisticsComeFromTheSource) {
    auto source = std::make_shared<FakeTunerSource>();
    auto tuner = MakeTuner(source);
    ComPtr<IBDA_Topology> topology;
    ASSERT_EQ(tuner.QueryInterface(IID_IBDA_Topology, topology), S_OK);
    ComPtr<IUnknown> node;
    // The arguments are the input pin, the output pin and the node type. Only (0, 1, 0) yields the
    // node with the signal statistics.
    ASSERT_EQ(topology->GetControlNode(0, 1, 0, &node), S_OK);
    ComPtr<IBDA_SignalStatistics> statistics;
    ASSERT_EQ(node.QueryInterface(IID_IBDA_SignalStatistics, statistics), S_OK);
    BOOLEAN locked = 0;
    LONG quality = 0, strength = 0;
    EXPECT_EQ(statistics->get_SignalLocked(&locked), S_OK);
    EXPECT_EQ(statistics->get_SignalQuality(&quality), S_OK);
    EXPECT_EQ(statistics->get_SignalStrength(&strength), S_OK);
    // These are the values the fake source reports while statisticsResult is S_OK.
    EXPECT_EQ(locked, 1);
    EXPECT_EQ(quality, 87);
    EXPECT_EQ(strength, -3000);

    // With the fake failing, the call returns its HRESULT and leaves the output untouched, so
    // quality keeps the 5 set before the call.
    source->statisticsResult = E_FAIL;
    quality = 5;
    EXPECT_EQ(statistics->get_SignalQuality(&quality), E_FAIL);
    EXPECT_EQ(quality, 5);

    // Each triple differs from (0, 1, 0) in at least one place. The call must refuse it and leave
    // the out pointer empty.
    for (auto [in, out, type] : {std::tuple{1u, 1u, 0u}, {0u, 0u, 0u}, {0u, 1u, 2u}}) {
        ComPtr<IUnknown> none;
        EXPECT_EQ(topology->GetControlNode(in, out, type, &none), E_INVALIDARG);
        EXPECT_FALSE(none);
    }
    // The node keeps the filter alive.
    topology = nullptr;
    tuner = nullptr;
    source->statisticsResult = S_OK;
    EXPECT_EQ(statistics->get_SignalLocked(&locked), S_OK);
}

TEST_F(TunerGraph, TheAntennaPinTakesTheVendorPidFilterCommand) {
    auto tuner = MakeTuner(std::make_shared<FakeTunerSource>());
    ComPtr<IKsPropertySet> input, output;
    ASSERT_EQ(PinNamed(tuner.Get(), L"Input0").QueryInterface(IID_IKsPropertySet, input), S_OK);
    ASSERT_EQ(PinNamed(tuner.Get(), L"MPEG2 Transport").QueryInterface(IID_IKsPropertySet, output),
              S_OK);

    // The command record points at a bytes-returned count that a driver may write.
    uint32_t bytesReturned = 0;
    // The layout of the command record is a command GUID, a control code and a pointer to a count
    // of returned bytes.
    struct {
        GUID command;
        uint32_t controlCode;
        void* count;
    } record{GUID_NULL, 0xAA0001C4, &bytesReturned};
    // The 24 instance bytes are passed as zeros.
    uint8_t instance[24] = {};
    EXPECT_EQ(input->Set(KSPROPSETID_VendorPidFilter, 0, instance, sizeof instance, &record,
                         sizeof record),
              S_OK);
    // Set succeeds yet writes nothing through the count pointer.
    EXPECT_EQ(bytesReturned, 0u);
    // Only property 0 of the vendor set is taken, and only on the antenna pin. Another id, another
    // set, or the transport output pin are each refused with their own HRESULT.
    EXPECT_EQ(input->Set(KSPROPSETID_VendorPidFilter, 1, instance, sizeof instance, &record,
                         sizeof record),
              E_PROP_ID_UNSUPPORTED);
    EXPECT_EQ(input->Set(IID_IKsPropertySet, 0, instance, sizeof instance, &record, sizeof record),
              E_PROP_SET_UNSUPPORTED);
    EXPECT_EQ(output->Set(KSPROPSETID_VendorPidFilter, 0, instance, sizeof instance, &record,
                          sizeof record),
              E_PROP_SET_UNSUPPORTED);
}

}  // namespace
