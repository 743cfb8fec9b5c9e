/*
 * Builds BdaGraph inside a GraphWorld of fake COM classes and makes one step of BuildGraph fail at
 * a time. Each case checks the returned HRESULT, the exact text printed to stdout, and that
 * graphFailed is set while graphBuilt stays unset. A case changes the world either before
 * NewGraph, through configure, or after it, through override, replacing class registrations or the
 * graph's own members. Three more tests cover a sink the graph manager refuses, a tuner whose
 * input pin has another name, and a graph with no graph manager at all.
 */
#include <gtest/gtest.h>

#include <string>

#include "GraphWorld.h"
#include "platform/dshow/DShowGuids.h"
#include "support/StdoutCapture.h"

namespace {

// The text printed once tuner and receiver are loaded; every failure from the demultiplexer on
// begins with it.
const std::string tunerAndReceiver =
    "Loading filter \"Fake DVB-S Tuner\" - succeeded!\n"
    "Tuner Filter Info = \"Fake DVB-S Tuner\"\n"
    "Loading filter \"Fake Receiver\" - succeeded!\n";
const std::string tif = "Loading filter \"Fake TIF\" - succeeded!\n";

// A failing step: `configure` changes the world before the graph is made (configs, device
// lists), `override` after it (registrations over the world's, the graph's own members).
struct Case {
    const char* what;
    void (*configure)(GraphWorld& world);
    void (*override)(GraphWorld& world, ClassRegistration& registration);
    // The result BuildGraph must return. It can differ from the injected error: a failing
    // tuning-space factory (E_OUTOFMEMORY) gives E_FAIL, and a refused demultiplexer connection
    // gives E_FAIL too.
    HRESULT result;
    std::string printed;
};

// Do-nothing steps for cases that need only one of the two.
void Nothing(GraphWorld&) {}
void NoOverride(GraphWorld&, ClassRegistration&) {}

}  // namespace

TEST(BuildGraphFailure, EachStepStopsTheBuildWithItsMessages) {
    const Case cases[] = {
        {"tuning space", Nothing,
         [](GraphWorld&, ClassRegistration& r) {
             // Assigning into the loop's registration keeps this failing factory registered after
             // the lambda returns, through the whole BuildGraph call.
             r = RegisterComClass(CLSID_DVBSTuningSpace, FailingFactory(E_OUTOFMEMORY));
         },
         E_FAIL,
         "Failed to create system tuning space.Cannot create tuning space!\n"
         "Cannot load network provider\n"},
        {"network type",
         [](GraphWorld& w) { w.tuning.settings.getNetworkTypeResult = E_ACCESSDENIED; }, NoOverride,
         E_ACCESSDENIED, "ITuningSpace::Get Network Type failed\nCannot load network provider\n"},
        {"provider not added",
         [](GraphWorld& w) { w.script.addFilterResults[L"Network Provider"] = E_OUTOFMEMORY; },
         NoOverride, E_OUTOFMEMORY, "Cannot load network provider\n"},
        {"no tuner interface", [](GraphWorld& w) { w.providerConfig.interfaces.clear(); },
         NoOverride, E_NOINTERFACE, "pNetworkProvider->QI: Can't QI for ITuner.\n"},
        {"tune request",
         [](GraphWorld& w) { w.tuning.settings.createTuneRequestResult = E_INVALIDARG; },
         NoOverride, E_INVALIDARG,
         "CreateTuneRequest: Can't create tune request.\nCannot create tune request\n"},
        {"tune", [](GraphWorld& w) { w.networkTuner->putTuneRequestResult = E_HANDLE; }, NoOverride,
         E_HANDLE, "Cannot submit the tune request\n"},
        {"no tuner at the ordinal", Nothing,
         [](GraphWorld& w, ClassRegistration&) { w.graph->tunerOrdinal = 2; }, E_FAIL,
         "Cannot load tuner device and connect network provider\n"},
        {"no tuner category", [](GraphWorld& w) { w.tuners.clear(); }, NoOverride, E_UNEXPECTED,
         "LoadFilter(): Class not found, CreateClassEnumerator returned S_FALSE\n"
         "Cannot load tuner device and connect network provider\n"},
        {"no device enumerator", Nothing,
         [](GraphWorld&, ClassRegistration& r) {
             r = RegisterComClass(CLSID_SystemDeviceEnum, FailingFactory(E_ACCESSDENIED));
         },
         E_ACCESSDENIED,
         "LoadFilter(): Cannot CoCreate ICreateDevEnum\n"
         "Cannot load tuner device and connect network provider\n"},
        {"tuner does not fit",
         [](GraphWorld& w) { w.providerConfig.pins[0].connectResult = E_FAIL; }, NoOverride, E_FAIL,
         "Loading filter \"Fake DVB-S Tuner\" - doesn't fit, unloading!\n"
         "Cannot load tuner device and connect network provider\n"},
        {"no demultiplexer", Nothing,
         [](GraphWorld&, ClassRegistration& r) {
             r = RegisterComClass(CLSID_MPEG2Demultiplexer, FailingFactory(REGDB_E_CLASSNOTREG));
         },
         REGDB_E_CLASSNOTREG,
         tunerAndReceiver + "Could not CoCreateInstance CLSID_MPEG2Demultiplexer\n"
                            "Cannot load demux\n"},
        {"demultiplexer not added",
         [](GraphWorld& w) { w.script.addFilterResults[L"Demux"] = E_FAIL; }, NoOverride, E_FAIL,
         tunerAndReceiver + "Unable to add demux filter to graph\nCannot load demux\n"},
        {"demultiplexer does not connect",
         [](GraphWorld& w) {
             // The receiver's config is copied, its second pin is made to refuse connection, and
             // the receiver list is replaced with a device built from that config.
             FakeFilterConfig receiver = w.ReceiverConfig();
             receiver.pins[1].connectResult = VFW_E_NO_ACCEPTABLE_TYPES;
             w.receivers = {w.Device(L"Fake Receiver", receiver)};
         },
         NoOverride, E_FAIL,
         tunerAndReceiver + "Cannot connect demux to capture filter\nCannot Rend demux\n"},
        {"no TIF category", [](GraphWorld& w) { w.tifs.clear(); }, NoOverride, E_UNEXPECTED,
         tunerAndReceiver +
             "LoadFilter(): Class not found, CreateClassEnumerator returned S_FALSE\n"
             "Cannot load TIF\nCannot Rend demux\n"},
        {"demultiplexer without outputs",
         [](GraphWorld& w) { w.demuxConfig.answersDemultiplexer = false; }, NoOverride, E_FAIL,
         tunerAndReceiver + "Loading filter \"Fake TIF\" - doesn't fit, unloading!\n"
                            "Cannot connect filters\nCannot Rend demux\n"},
        {"no parser proxy", Nothing,
         [](GraphWorld& w, ClassRegistration&) { w.graph->pParserProxy = nullptr; }, E_POINTER,
         tunerAndReceiver + "Cannot Rend demux\n"},
    };
    // Each case gets a fresh world, so no failure carries over to the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphWorld world;
        // The graph is made between configure and override. A configure change must already be
        // present when the graph is constructed, while an override must replace what the world and
        // NewGraph have already set up.
        c.configure(world);
        BdaGraph& graph = world.NewGraph();
        ClassRegistration registration;
        c.override(world, registration);
        HRESULT hr = S_OK;
        // Only what BuildGraph prints is captured, so construction output stays out of the
        // comparison.
        const std::string printed = CaptureStdout([&] { hr = graph.BuildGraph(Name()); });
        EXPECT_EQ(hr, c.result);
        EXPECT_EQ(printed, c.printed);
        EXPECT_FALSE(graph.graphBuilt);
        EXPECT_TRUE(graph.graphFailed);
        // The graph is released here while this case's registration is still in place; the
        // registration goes at the end of the iteration.
        world.graph.reset();
    }
}

// The build goes on to the connection, which the graph manager refuses for a filter it does
// not hold.
TEST(BuildGraphFailure, ASinkTheGraphRefusedIsNotConnected) {
    GraphWorld world;
    // Only adding the sink to the graph fails. The build still loads the TIF and fails later, when
    // it tries the connection.
    world.script.addFilterResults[L"Varnel's Filter"] = E_FAIL;
    BdaGraph& graph = world.NewGraph();
    HRESULT hr = S_OK;
    const std::string printed = CaptureStdout([&] { hr = graph.BuildGraph(Name()); });
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(printed, tunerAndReceiver + tif +
                           "Failed to load Varnel's Filter\nCannot connect filters\n"
                           "Cannot Rend demux\n");
    EXPECT_FALSE(graph.graphBuilt);
    EXPECT_TRUE(graph.graphFailed);
}

TEST(BuildGraphFailure, ATunerWithoutItsInputPinStillGivesAGraph) {
    GraphWorld world;
    FakeFilterConfig tuner = world.TunerConfig();
    // Renaming the tuner's second pin means the lookup for Input0 finds nothing, as the printed
    // message shows.
    tuner.pins[1].name = L"RF In";
    world.tuners = {world.Device(L"Fake DVB-S Tuner", tuner)};
    BdaGraph& graph = world.NewGraph();
    // Starting from E_UNEXPECTED makes the S_OK check prove that BuildGraph really set hr.
    HRESULT hr = E_UNEXPECTED;
    const std::string printed = CaptureStdout([&] { hr = graph.BuildGraph(Name()); });
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(printed, tunerAndReceiver + tif +
                           "Cannot find Input0 pin on BDA Tuner/Demod filter!\n"
                           "Getting tuner/demod pin pointers failed\n");
    EXPECT_FALSE(graph.graphBuilt);
    EXPECT_TRUE(graph.graphFailed);
    // A first build's teardown does nothing: the graph stays as it is and goes on.
    EXPECT_EQ(world.FiltersInGraph().size(), 6u);
    EXPECT_TRUE(graph.pTunerFilter);
    EXPECT_FALSE(graph.pTunerInPropSet);
    // With no input property set, SetPidFilter returns false and makes no calls on the input
    // properties.
    EXPECT_FALSE(graph.SetPidFilter());
    EXPECT_TRUE(world.inputProperties->Calls().empty());
}

TEST(BuildGraphFailure, WithoutAGraphManagerNothingIsBuilt) {
    GraphWorld world;
    // The world is installed first, so this later registration of the graph manager's class takes
    // its place and makes NewGraph's creation of the manager fail.
    world.Install();
    ClassRegistration noGraph = RegisterComClass(CLSID_FilterGraph, FailingFactory(E_OUTOFMEMORY));
    BdaGraph* graph = nullptr;
    std::string printed = CaptureStdout([&] { graph = &world.NewGraph(); });
    EXPECT_EQ(printed, "Couldn't CoCreate IGraphBuilder\n");
    EXPECT_TRUE(graph->graphFailed);
    EXPECT_FALSE(graph->pGraphBuilder);

    HRESULT hr = S_OK;
    // The graph is reset inside the capture, so anything its teardown prints is part of the
    // compared text.
    printed = CaptureStdout([&] {
        hr = graph->BuildGraph(Name());
        EXPECT_EQ(graph->RunGraph(), E_POINTER);
        EXPECT_EQ(graph->SubmitTuneRequest(), E_FAIL);
        world.graph.reset();
    });
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(printed,
              "Cannot build graph: no filter graph manager\n"
              "Tuning Space is NULL\nCannot create tune request\n");
    // The build stopped before any tuning space was created.
    EXPECT_TRUE(world.tuning.spaces.empty());
}
