/*
 * Tests BdaGraph::BuildGraph against a GraphWorld of fake filters and devices. Each test checks
 * what the build prints, the flags and members it sets, which filters end up in the graph and how
 * their pins connect, and the demultiplexer's outputs, PID mappings and media types. The cases
 * change the tuner's name, the receiver component devices, the media types the TIF accepts, and
 * failures on the demultiplexer, and each expects the build to return S_OK. Stdout is captured
 * around every build, so the loading lines are compared exactly and in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GraphWorld.h"
#include "intake/DVBFilter.h"
#include "platform/dshow/DShowGuids.h"
#include "sibuild/SdtBuilder.h"
#include "support/StdoutCapture.h"

namespace {

// Lines printed when the default tuner loads. The second line appears only when the tuner's filter
// info can be read; the test that fails QueryFilterInfo expects the first line alone.
constexpr char tunerLoaded[] =
    "Loading filter \"Fake DVB-S Tuner\" - succeeded!\n"
    "Tuner Filter Info = \"Fake DVB-S Tuner\"\n";
constexpr char receiverLoaded[] = "Loading filter \"Fake Receiver\" - succeeded!\n";
constexpr char tifLoaded[] = "Loading filter \"Fake TIF\" - succeeded!\n";

// A media type that tests set as a pin's only accepted type. The expectations below show that such
// a pin is then refused: its filter "doesn't fit" and is unloaded.
CMediaType Refused() {
    static const GUID nothing = GuidFromText("{11111111-2222-3333-4444-555555555555}");
    return CMediaType(&nothing);
}

// hr starts at E_UNEXPECTED, so a lambda that never assigned it reads as a failure rather than
// S_OK. Name() allocates a fresh BSTR for every call because BuildGraph takes ownership of it.
HRESULT Build(BdaGraph& graph, std::string& printed) {
    HRESULT hr = E_UNEXPECTED;
    printed = CaptureStdout([&] { hr = graph.BuildGraph(Name()); });
    return hr;
}

// The name of the filter that a pin of `filter` is connected to ("" when free).
std::wstring PeerFilter(IPin* pin) {
    // Returns "" for a null pin, for a failing ConnectedTo, or when there is no peer. QueryPinInfo
    // adds a reference to pFilter, which is released once the name has been read.
    ComPtr<IPin> peer;
    if (pin == nullptr || FAILED(pin->ConnectedTo(&peer)) || !peer)
        return L"";
    PIN_INFO info;
    peer->QueryPinInfo(&info);
    const std::wstring name = FilterName(info.pFilter);
    info.pFilter->Release();
    return name;
}

// Each test gets its own GraphWorld. Its destructor resets the graph, so the teardown runs while
// the fakes still exist.
class BuildGraph : public ::testing::Test {
protected:
    GraphWorld world;
};

}  // namespace

// Builds with the default world: one tuner, one receiver component and one TIF, all of which fit.
TEST_F(BuildGraph, TheWholeGraph) {
    BdaGraph& graph = world.NewGraph();
    std::string printed;
    EXPECT_EQ(Build(graph, printed), S_OK);
    EXPECT_EQ(printed, std::string(tunerLoaded) + receiverLoaded + tifLoaded);
    EXPECT_TRUE(graph.graphBuilt);
    EXPECT_FALSE(graph.graphFailed);
    EXPECT_FALSE(graph.graphRunning);
    // 1 means the receiver component was loaded and placed between the tuner and the
    // demultiplexer.
    EXPECT_EQ(graph.useCaptureFilter, 1);

    // Six filters are expected: the tuner chain, the TIF, the demultiplexer, the network provider,
    // and the sink filter that the proxy adds.
    EXPECT_EQ(world.FiltersInGraph(),
              (std::vector<std::wstring>{L"Demux", L"Fake DVB-S Tuner", L"Fake Receiver", L"Fake TIF",
                                         L"Network Provider", L"Varnel's Filter"}));
    FakeFilter* tuner = world.Made("tuner");
    FakeFilter* receiver = world.Made("receiver");
    ASSERT_TRUE(tuner && receiver);
    EXPECT_EQ(graph.pTunerFilter.Get(), static_cast<IBaseFilter*>(tuner));
    EXPECT_EQ(graph.pCaptureFilter.Get(), static_cast<IBaseFilter*>(receiver));
    // The chain runs network provider → tuner "Input0", then tuner "MPEG2 Transport" → receiver →
    // demultiplexer.
    EXPECT_EQ(PeerFilter(tuner->Pin(L"Input0")), L"Network Provider");
    EXPECT_EQ(PeerFilter(tuner->Pin(L"MPEG2 Transport")), L"Fake Receiver");
    EXPECT_EQ(PeerFilter(receiver->Pin(L"Output")), L"Demux");

    FakeDemultiplexer* demux = world.Demux();
    ASSERT_NE(demux, nullptr);
    EXPECT_EQ(demux->OutputNames(),
              (std::vector<std::wstring>{L"For MS PSI", L"For Varnel's PSI"}));
    EXPECT_EQ(demux->PeerFilterName(L"For MS PSI"), L"Fake TIF");
    EXPECT_EQ(demux->PeerFilterName(L"For Varnel's PSI"), L"Varnel's Filter");
    // The first output carries only PID 0. The second output carries 0x12 and then 0x11, in that
    // order, and both mappings use MEDIA_MPEG2_PSI.
    const auto pat = demux->Mappings(L"For MS PSI");
    ASSERT_EQ(pat.size(), 1u);
    EXPECT_EQ(pat[0].pids, std::vector<ULONG>{0x0000});
    EXPECT_EQ(pat[0].content, MEDIA_MPEG2_PSI);
    const auto si = demux->Mappings(L"For Varnel's PSI");
    ASSERT_EQ(si.size(), 1u);
    EXPECT_EQ(si[0].pids, (std::vector<ULONG>{0x0012, 0x0011}));
    EXPECT_EQ(si[0].content, MEDIA_MPEG2_PSI);
    // Both outputs get the same MPEG-2 sections / DVB SI type, with no format block and
    // variable-size samples.
    for (const wchar_t* output : {L"For MS PSI", L"For Varnel's PSI"}) {
        const AM_MEDIA_TYPE type = demux->OutputType(output);
        EXPECT_EQ(type.majortype, MEDIATYPE_MPEG2_SECTIONS);
        EXPECT_EQ(type.subtype, MEDIASUBTYPE_DVB_SI);
        EXPECT_EQ(type.formattype, GUID_NULL);
        EXPECT_EQ(type.lSampleSize, 0u);
        EXPECT_FALSE(type.bFixedSizeSamples);
        EXPECT_FALSE(type.bTemporalCompression);
    }

    // Tuned once during the build; the tuner's pins and property sets are known.
    EXPECT_EQ(world.networkTuner->requests.size(), 1u);
    EXPECT_TRUE(graph.pTuner);
    EXPECT_TRUE(graph.pTunerInPropSet);
    EXPECT_TRUE(graph.pTunerOutPropSet);

    // Sections of the SI output reach the parser.
    sibuild::SdtService service;
    service.serviceId = 301;
    service.descriptors = sibuild::ServiceDescriptor(0x01, "", "Three");
    EXPECT_EQ(demux->Deliver(L"For Varnel's PSI", sibuild::SdtSection({}, {service})), S_OK);
    EXPECT_TRUE(world.proxy->parser.services.contains(301));
    EXPECT_NE(world.document.Text().find("<display-name>Three</display-name>"), std::string::npos);
}

// Only the exact, case-sensitive name skips the receiver component. The lower-case name and the
// name with a trailing space each still get one.
TEST_F(BuildGraph, ATunerOfThatOneNameGetsNoReceiverComponent) {
    struct Case {
        const wchar_t* tunerName;
        bool receiver;
    } cases[] = {
        {L"DTV-DVB UDST7020BDA DVB-S Receiver", false},
        {L"dtv-dvb udst7020bda dvb-s receiver", true},
        {L"DTV-DVB UDST7020BDA DVB-S Receiver ", true},
    };
    for (const Case& c : cases) {
        GraphWorld local;
        // Replaces the tuner list before NewGraph, because Install registers devices only on a
        // world's first NewGraph.
        local.tuners = {local.Device(c.tunerName, local.TunerConfig())};
        BdaGraph& graph = local.NewGraph();
        std::string printed;
        EXPECT_EQ(Build(graph, printed), S_OK);
        // Narrows each wide character to one byte. This is exact here because the case names are
        // all ASCII.
        std::string name(c.tunerName, c.tunerName + std::wcslen(c.tunerName));
        std::string expected = "Loading filter \"" + name +
                               "\" - succeeded!\nTuner Filter Info = \"" + name + "\"\n" +
                               (c.receiver ? receiverLoaded : "") + tifLoaded;
        EXPECT_EQ(printed, expected);
        // useCaptureFilter, the made list and the tuner's peer all have to agree on whether a
        // receiver component was used.
        EXPECT_EQ(graph.useCaptureFilter, c.receiver ? 1 : 0);
        EXPECT_EQ(local.Made("receiver") != nullptr, c.receiver);
        FakeFilter* tuner = local.Made("tuner");
        EXPECT_EQ(PeerFilter(tuner->Pin(L"MPEG2 Transport")),
                  c.receiver ? L"Fake Receiver" : L"Demux");
        local.graph.reset();
    }
}

// Two ways to end up without a receiver component. In the first, the category is empty and the
// printed line reports S_FALSE from CreateClassEnumerator. In the second, the only receiver's
// input refuses every type, so it is loaded and then unloaded.
TEST_F(BuildGraph, WithoutAFittingReceiverComponentTheDemuxGoesBelowTheTuner) {
    struct Case {
        const char* what;
        bool anyReceiver;
        const char* receiverPrinted;
    } cases[] = {
        {"none in the category", false,
         "LoadFilter(): Class not found, CreateClassEnumerator returned S_FALSE\n"},
        {"none fits", true, "Loading filter \"Fake Receiver\" - doesn't fit, unloading!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphWorld local;
        // Empties the receiver category before NewGraph registers the devices.
        local.receivers.clear();
        if (c.anyReceiver) {
            FakeFilterConfig config = local.ReceiverConfig();
            // pins[0] is the receiver's "Input" pin, following the pin order in ReceiverConfig.
            config.pins[0].acceptTypes = {Refused()};
            local.receivers = {local.Device(L"Fake Receiver", config)};
        }
        BdaGraph& graph = local.NewGraph();
        std::string printed;
        EXPECT_EQ(Build(graph, printed), S_OK);
        EXPECT_EQ(printed, std::string(tunerLoaded) + c.receiverPrinted + tifLoaded);
        EXPECT_EQ(graph.useCaptureFilter, 0);
        EXPECT_FALSE(graph.pCaptureFilter);
        EXPECT_EQ(PeerFilter(local.Made("tuner")->Pin(L"MPEG2 Transport")), L"Demux");
        local.graph.reset();
    }
}

// When QueryFilterInfo fails, the "Tuner Filter Info" line is not printed, yet the receiver
// component is still loaded and used.
TEST_F(BuildGraph, ATunerWhoseNameCannotBeReadStillGetsAReceiverComponent) {
    FakeFilterConfig config = world.TunerConfig();
    config.queryFilterInfoResult = E_FAIL;
    world.tuners = {world.Device(L"Fake DVB-S Tuner", config)};
    BdaGraph& graph = world.NewGraph();
    std::string printed;
    EXPECT_EQ(Build(graph, printed), S_OK);
    EXPECT_EQ(printed, std::string("Loading filter \"Fake DVB-S Tuner\" - succeeded!\n") +
                           receiverLoaded + tifLoaded);
    EXPECT_EQ(graph.useCaptureFilter, 1);
    EXPECT_TRUE(graph.pCaptureFilter);
    // The graph manager needs the name again for the teardown.
    world.Made("tuner")->Config().queryFilterInfoResult = S_OK;
}

// The TIF's only pin refuses everything, so the TIF is unloaded and pTif stays empty. The sink
// then connects to "For MS PSI", the first free output, and leaves the SI output unconnected.
TEST_F(BuildGraph, WithoutATifTheSinkTakesTheFirstFreeOutput) {
    FakeFilterConfig config = world.TifConfig();
    config.pins[0].acceptTypes = {Refused()};
    world.tifs = {world.Device(L"Fake TIF", config)};
    BdaGraph& graph = world.NewGraph();
    std::string printed;
    EXPECT_EQ(Build(graph, printed), S_OK);
    EXPECT_EQ(printed, std::string(tunerLoaded) + receiverLoaded +
                           "Loading filter \"Fake TIF\" - doesn't fit, unloading!\n");
    EXPECT_FALSE(graph.pTif);
    EXPECT_EQ(world.Demux()->PeerFilterName(L"For MS PSI"), L"Varnel's Filter");
    EXPECT_EQ(world.Demux()->PeerFilterName(L"For Varnel's PSI"), L"");
}

// Leftover outputs on the demultiplexer are deleted, but at most 9 of them. For example, with 12
// leftovers "Old 1" to "Old 9" are deleted, and the output list becomes "Old 10", "Old 11", "Old
// 12" and then the two new outputs. This test does not check the build result.
TEST_F(BuildGraph, OutputsLeftOnTheDemultiplexerAreDeletedAfterTheFirstPin) {
    struct Case {
        int existing;
        int deleted;
    } cases[] = {{0, 0}, {3, 3}, {9, 9}, {12, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.existing);
        GraphWorld local;
        std::vector<std::wstring> expectedOutputs;
        std::vector<std::string> expectedDeletions;
        for (int i = 1; i <= c.existing; ++i) {
            const std::wstring name = L"Old " + std::to_wstring(i);
            // Leftover outputs must be in the config before NewGraph, because Install builds the
            // demultiplexer factory from demuxConfig.
            local.demuxConfig.existingOutputs.push_back(name);
            if (i <= c.deleted)
                expectedDeletions.push_back("demux.DeleteOutputPin(Old " + std::to_string(i) + ")");
            else
                expectedOutputs.push_back(name);
        }
        expectedOutputs.push_back(L"For MS PSI");
        expectedOutputs.push_back(L"For Varnel's PSI");
        BdaGraph& graph = local.NewGraph();
        std::string printed;
        Build(graph, printed);
        std::vector<std::string> deletions;
        // rfind(prefix, 0) == 0 keeps only the entries that start with the prefix.
        for (const std::string& entry : local.log->Entries()) {
            if (entry.rfind("demux.DeleteOutputPin", 0) == 0)
                deletions.push_back(entry);
        }
        EXPECT_EQ(deletions, expectedDeletions);
        EXPECT_EQ(local.Demux()->OutputNames(), expectedOutputs);
        local.graph.reset();
    }
}

// Each case breaks one demultiplexer operation and still expects S_OK, graphBuilt, and the sink
// connected somewhere.
TEST_F(BuildGraph, FailuresOnTheDemultiplexerOutputsDoNotStopTheBuild) {
    struct Case {
        const char* what;
        void (*setup)(FakeDemultiplexerConfig& config);
        // Mapping failures print once before the TIF loads and once after, one line for each
        // output mapped.
        const char* afterReceiver;  // what is printed after the receiver line
        bool tif;
        const wchar_t* sinkOutput;
    } cases[] = {
        {"deletions fail",
         [](FakeDemultiplexerConfig& config) {
             config.existingOutputs = {L"Old 1", L"Old 2"};
             config.deleteOutputPinResult = E_FAIL;
         },
         "Failed to delete a demux pin\nFailed to delete a demux pin\n"
         "Loading filter \"Fake TIF\" - succeeded!\n",
         // The sink takes the first free output, which is a leftover one.
         true, L"Old 1"},
        {"mapping fails", [](FakeDemultiplexerConfig& config) { config.mapPidResult = E_FAIL; },
         "Failed to map PID in the demux\nLoading filter \"Fake TIF\" - succeeded!\n"
         "Failed to map PID in the demux\n",
         true, L"For Varnel's PSI"},
        {"no PID map", [](FakeDemultiplexerConfig& config) { config.pinsHavePidMap = false; },
         "Failed to map PID in the demux\nLoading filter \"Fake TIF\" - succeeded!\n"
         "Failed to map PID in the demux\n",
         true, L"For Varnel's PSI"},
        // The TIF then finds no output to take.
        {"first output not created",
         [](FakeDemultiplexerConfig& config) { config.failingOutputs = {L"For MS PSI"}; },
         "Loading filter \"Fake TIF\" - doesn't fit, unloading!\n", false, L"For Varnel's PSI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphWorld local;
        // setup edits demuxConfig before NewGraph, so the factory that Install registers uses the
        // broken settings.
        c.setup(local.demuxConfig);
        BdaGraph& graph = local.NewGraph();
        std::string printed;
        EXPECT_EQ(Build(graph, printed), S_OK);
        EXPECT_EQ(printed, std::string(tunerLoaded) + receiverLoaded + c.afterReceiver);
        EXPECT_TRUE(graph.graphBuilt);
        // pTif is set only when the TIF found an output to connect to.
        EXPECT_EQ(static_cast<bool>(graph.pTif), c.tif);
        EXPECT_EQ(local.Demux()->PeerFilterName(c.sinkOutput), L"Varnel's Filter");
        local.graph.reset();
    }
}
