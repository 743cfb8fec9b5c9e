/*
 * Builds the fake world that BdaGraph tests run in. The constructor ties the network provider and
 * demultiplexer configs to the shared log and to the made and demuxes recorders, and fills the
 * three device lists with the default filters. Install registers the graph manager, the classes
 * and the devices once per world. NewGraph then makes a fresh BdaGraph that carries the proxy.
 * Configs and device lists therefore have to be changed before the first NewGraph.
 */
#include "GraphWorld.h"

#include <algorithm>

#include "platform/dshow/DShowGuids.h"

// The network provider exposes networkTuner as its ITuner, so tuning requests made during a build
// land in networkTuner->requests.
GraphWorld::GraphWorld() {
    script.log = log;
    providerConfig.label = "provider";
    providerConfig.log = log;
    providerConfig.pins = {FakePinConfig::Output(L"Antenna Out")};
    providerConfig.interfaces = {FakeInterface::Of(IID_ITuner, networkTuner.Get())};
    providerConfig.onCreated = [this](FakeFilter* filter) { made.emplace_back(filter); };

    demuxConfig.log = log;
    demuxConfig.onCreated = [this](FakeDemultiplexer* demux) { demuxes.emplace_back(demux); };

    tuners = {Device(L"Fake DVB-S Tuner", TunerConfig())};
    receivers = {Device(L"Fake Receiver", ReceiverConfig())};
    tifs = {Device(L"Fake TIF", TifConfig())};

    // The proxy writes to the document's FILE. The QueryInterface call adds the reference that
    // proxyReference holds.
    proxy = new DVBFilterToParserProxy(document.File());
    proxy->GetOwner()->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&proxyReference));
}

// Tears down the graph explicitly while the fakes, registrations and log it uses are still alive.
GraphWorld::~GraphWorld() {
    graph.reset();
}

// The pin order matters to tests. "MPEG2 Transport" is pins[0] and "Input0" is pins[1], and each
// has its own property set. The topology, which carries the signal statistics, is on the filter.
FakeFilterConfig GraphWorld::TunerConfig() {
    FakeFilterConfig config;
    config.label = "tuner";
    config.log = log;
    config.pins = {FakePinConfig::Output(L"MPEG2 Transport"), FakePinConfig::Input(L"Input0")};
    config.pins[0].interfaces = {FakeInterface::Of(IID_IKsPropertySet, outputProperties.Get())};
    config.pins[1].interfaces = {FakeInterface::Of(IID_IKsPropertySet, inputProperties.Get())};
    config.interfaces = {FakeInterface::Of(IID_IBDA_Topology, topology.Get())};
    return config;
}

FakeFilterConfig GraphWorld::ReceiverConfig() {
    FakeFilterConfig config;
    config.label = "receiver";
    config.log = log;
    config.pins = {FakePinConfig::Input(L"Input"), FakePinConfig::Output(L"Output")};
    return config;
}

// The TIF's single pin accepts only the MPEG-2 sections major type.
FakeFilterConfig GraphWorld::TifConfig() {
    FakeFilterConfig config;
    config.label = "tif";
    config.log = log;
    config.pins = {FakePinConfig::Input(L"Sections")};
    config.pins[0].acceptTypes = {CMediaType(&MEDIATYPE_MPEG2_SECTIONS)};
    return config;
}

// Overrides any onCreated in the given config, so every filter bound from a registered device is
// recorded in made.
DeviceDescription GraphWorld::Device(std::optional<std::wstring> name, FakeFilterConfig config) {
    config.onCreated = [this](FakeFilter* filter) { made.emplace_back(filter); };
    return FakeFilter::Device(std::move(name), std::move(config));
}

// Runs once. A second NewGraph in the same world reuses the first registrations, so later edits to
// the device lists or configs have no effect. Each registration is kept in a member so that it
// lasts as long as the world.
void GraphWorld::Install() {
    if (installed)
        return;
    installed = true;
    graphClass = script.Register();
    providerClass = RegisterComClass(CLSID_DVBSNetworkProvider, FakeFilter::Factory(providerConfig));
    demuxClass = RegisterComClass(CLSID_MPEG2Demultiplexer, FakeDemultiplexer::Factory(demuxConfig));
    for (const DeviceDescription& tuner : tuners)
        devices.push_back(DeviceRegistry::Register(KSCATEGORY_BDA_NETWORK_TUNER, tuner));
    for (const DeviceDescription& receiver : receivers)
        devices.push_back(DeviceRegistry::Register(KSCATEGORY_BDA_RECEIVER_COMPONENT, receiver));
    for (const DeviceDescription& tif : tifs)
        devices.push_back(DeviceRegistry::Register(KSCATEGORY_BDA_TRANSPORT_INFORMATION, tif));
}

// Assigning the new graph destroys the previous one, which runs its teardown.
BdaGraph& GraphWorld::NewGraph() {
    Install();
    graph = std::make_unique<BdaGraph>();
    graph->pParserProxy = proxy;
    return *graph;
}

// Searches from the newest filter backwards, so after a rebuild the filter from the latest build
// is the one returned.
FakeFilter* GraphWorld::Made(const std::string& label) {
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        if ((*it)->Config().label == label)
            return it->Get();
    }
    return nullptr;
}

// Returns an empty list when there is no graph or no graph builder yet.
std::vector<std::wstring> GraphWorld::FiltersInGraph() {
    std::vector<std::wstring> names;
    if (!graph || !graph->pGraphBuilder)
        return names;
    ComPtr<IEnumFilters> filters;
    // Straight to the graph manager's enumerator, past any scripted failure.
    const HRESULT scripted = script.enumFiltersResult;
    // Clears the scripted EnumFilters failure only for this call and restores it afterwards, so
    // the test's script is left unchanged.
    script.enumFiltersResult = S_OK;
    graph->pGraphBuilder->EnumFilters(&filters);
    script.enumFiltersResult = scripted;
    ComPtr<IBaseFilter> filter;
    while (filters && filters->Next(1, &filter, nullptr) == S_OK)
        names.push_back(FilterName(filter.Get()));
    std::sort(names.begin(), names.end());
    return names;
}

BSTR Name(const wchar_t* text) {
    return SysAllocString(text);
}
