/*
 * Implements a filter graph for Linux with IGraphBuilder and IMediaControl. members keeps the
 * filters in the order they were added, with unique names and one reference each, and version
 * grows on every add or remove so open enumerators notice. Run, Pause and Stop walk the filters in
 * that order and track the graph's state. RemoveFilter and the destructor stop the graph,
 * disconnect both ends of each connection and let the filter leave before releasing it.
 */
#include "platform/dshow/linux/FilterGraph.h"

#include <cstdio>

// Holds a reference on the graph, so the graph outlives every enumerator. After any add or remove,
// Next reports out of sync until Reset.
class FilterGraph::FilterEnumerator : public CUnknown, public IEnumFilters {
public:
    explicit FilterEnumerator(FilterGraph* graph)
        : CUnknown(NAME("FilterEnumerator"), nullptr), graph(graph), version(graph->version) {
        graph->NonDelegatingAddRef();
    }
    ~FilterEnumerator() override { graph->NonDelegatingRelease(); }

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid == IID_IEnumFilters)
            return GetInterface(static_cast<IEnumFilters*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    STDMETHODIMP Next(ULONG cFilters, IBaseFilter** ppFilter, ULONG* pcFetched) override {
        if (ppFilter == nullptr)
            return E_POINTER;
        if (pcFetched == nullptr && cFilters != 1)
            return E_POINTER;
        // Zeroed before the version check, so an out-of-sync call reports nothing fetched.
        if (pcFetched != nullptr)
            *pcFetched = 0;
        if (version != graph->version)
            return VFW_E_ENUM_OUT_OF_SYNC;
        ULONG fetched = 0;
        while (fetched < cFilters && position < graph->members.size()) {
            IBaseFilter* filter = graph->members[position++].filter;
            // Each filter handed out carries a new reference for the caller.
            filter->AddRef();
            ppFilter[fetched++] = filter;
        }
        if (pcFetched != nullptr)
            *pcFetched = fetched;
        return fetched == cFilters ? S_OK : S_FALSE;
    }

    STDMETHODIMP Reset() override {
        version = graph->version;
        position = 0;
        return S_OK;
    }

private:
    FilterGraph* const graph;
    uint64_t version;
    size_t position = 0;
};

FilterGraph::FilterGraph() : CUnknown(NAME("FilterGraph"), nullptr) {}

FilterGraph::~FilterGraph() {
    Stop();
    // Removing from the back erases the last member each time, so the loop ends when the list is
    // empty.
    while (!members.empty())
        RemoveFilter(members.back().filter);
}

STDMETHODIMP FilterGraph::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr)
        return E_POINTER;
    if (riid == IID_IFilterGraph || riid == IID_IGraphBuilder) {
        return GetInterface(static_cast<IGraphBuilder*>(this), ppv);
    }
    if (riid == IID_IMediaControl)
        return GetInterface(static_cast<IMediaControl*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

int FilterGraph::IndexOf(IBaseFilter* filter) const {
    for (size_t i = 0; i < members.size(); ++i) {
        if (members[i].filter == filter)
            return static_cast<int>(i);
    }
    return -1;
}

bool FilterGraph::NameInUse(const std::wstring& name) const {
    for (const Member& member : members) {
        if (member.name == name)
            return true;
    }
    return false;
}

STDMETHODIMP FilterGraph::AddFilter(IBaseFilter* pFilter, LPCWSTR pName) {
    if (pFilter == nullptr)
        return E_POINTER;
    // The same filter cannot be added twice.
    if (IndexOf(pFilter) >= 0)
        return E_INVALIDARG;
    const std::wstring base = pName != nullptr ? pName : L"";
    std::wstring name = base;
    HRESULT result = S_OK;
    // Example: if "Tuner" and "Tuner 0001" are taken, "Tuner" becomes "Tuner 0002" with
    // VFW_S_DUPLICATE_NAME. A null or empty name gets "0001", "0002" and so on, with S_OK.
    if (name.empty() || NameInUse(name)) {
        for (int n = 1;; ++n) {
            wchar_t suffix[16];
            std::swprintf(suffix, 16, base.empty() ? L"%04d" : L" %04d", n);
            name = base + suffix;
            if (!NameInUse(name))
                break;
        }
        if (!base.empty())
            result = VFW_S_DUPLICATE_NAME;
    }
    // The filter joins before it is stored, so a refusal leaves the graph unchanged and holding no
    // reference.
    HRESULT hr = pFilter->JoinFilterGraph(static_cast<IGraphBuilder*>(this), name.c_str());
    if (FAILED(hr))
        return hr;
    pFilter->AddRef();
    members.push_back(Member{pFilter, name});
    ++version;
    return result;
}

STDMETHODIMP FilterGraph::RemoveFilter(IBaseFilter* pFilter) {
    if (pFilter == nullptr)
        return E_POINTER;
    const int index = IndexOf(pFilter);
    if (index < 0)
        return VFW_E_NOT_FOUND;
    // Connections only come apart between stopped filters, and a source's thread must end
    // before its pins go: a graph that is not stopped is stopped first.
    if (state != State_Stopped) Stop();
    FILTER_STATE filterState;
    // The filter's own state is also checked, so a filter that is not stopped is stopped even when
    // the graph already is.
    if (SUCCEEDED(pFilter->GetState(0, &filterState)) && filterState != State_Stopped) {
        pFilter->Stop();
    }
    DisconnectPins(pFilter);
    pFilter->JoinFilterGraph(nullptr, nullptr);
    members.erase(members.begin() + index);
    ++version;
    // Released last, so the filter stays alive through the disconnect and the leave.
    pFilter->Release();
    return S_OK;
}

void FilterGraph::DisconnectPins(IBaseFilter* filter) {
    ComPtr<IEnumPins> pins;
    if (FAILED(filter->EnumPins(&pins)) || !pins)
        return;
    int resyncs = 0;
    for (;;) {
        ComPtr<IPin> pin;
        HRESULT hr = pins->Next(1, &pin, nullptr);
        // A pin change during the walk restarts it from the first pin, at most 15 times. Pins
        // already handled are then unconnected, so ConnectedTo gives no peer for them.
        if (hr == VFW_E_ENUM_OUT_OF_SYNC && ++resyncs < 16) {
            pins->Reset();
            continue;
        }
        if (hr != S_OK || !pin)
            break;
        ComPtr<IPin> peer;
        if (SUCCEEDED(pin->ConnectedTo(&peer)) && peer) {
            // Both sides: each holds the other.
            peer->Disconnect();
            pin->Disconnect();
        }
    }
}

STDMETHODIMP FilterGraph::EnumFilters(IEnumFilters** ppEnum) {
    if (ppEnum == nullptr)
        return E_POINTER;
    return CreateComObject<FilterEnumerator>(IID_IEnumFilters, reinterpret_cast<void**>(ppEnum),
                                             this);
}

bool FilterGraph::PinInGraph(IPin* pin) const {
    // QueryPinInfo returns the filter with a reference, released here. Membership is by pointer
    // identity with the stored IBaseFilter.
    PIN_INFO info;
    if (FAILED(pin->QueryPinInfo(&info)))
        return false;
    const bool inGraph = IndexOf(info.pFilter) >= 0;
    if (info.pFilter != nullptr)
        info.pFilter->Release();
    return inGraph;
}

STDMETHODIMP FilterGraph::Connect(IPin* ppinOut, IPin* ppinIn) {
    if (ppinOut == nullptr || ppinIn == nullptr)
        return E_POINTER;
    if (!PinInGraph(ppinOut) || !PinInGraph(ppinIn))
        return VFW_E_NOT_IN_GRAPH;
    PIN_DIRECTION outDirection;
    PIN_DIRECTION inDirection;
    if (FAILED(ppinOut->QueryDirection(&outDirection)) ||
        FAILED(ppinIn->QueryDirection(&inDirection)) || outDirection != PINDIR_OUTPUT ||
        inDirection != PINDIR_INPUT) {
        return VFW_E_INVALID_DIRECTION;
    }
    // No media type is given, so the output pin proposes its own types.
    return ppinOut->Connect(ppinIn, nullptr);
}

std::vector<IBaseFilter*> FilterGraph::Filters() const {
    std::vector<IBaseFilter*> filters;
    for (const Member& member : members)
        filters.push_back(member.filter);
    return filters;
}

STDMETHODIMP FilterGraph::Run() {
    if (state == State_Running)
        return S_OK;
    const std::vector<IBaseFilter*> order = Filters();
    // From stopped, every filter is paused first. If one fails, the graph is recorded as Paused
    // even though later filters were never paused.
    if (state == State_Stopped) {
        for (IBaseFilter* filter : order) {
            HRESULT hr = filter->Pause();
            if (FAILED(hr)) {
                state = State_Paused;
                return hr;
            }
        }
    }
    state = State_Paused;
    for (IBaseFilter* filter : order) {
        // Each filter runs with start time 0; a failure leaves the graph recorded as Paused.
        HRESULT hr = filter->Run(0);
        if (FAILED(hr))
            return hr;
    }
    state = State_Running;
    return S_OK;
}

STDMETHODIMP FilterGraph::Pause() {
    if (state == State_Paused)
        return S_OK;
    const std::vector<IBaseFilter*> order = Filters();
    // The state is set before the filters are asked, so a failed Pause still leaves the graph
    // recorded as Paused.
    state = State_Paused;
    for (IBaseFilter* filter : order) {
        HRESULT hr = filter->Pause();
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

STDMETHODIMP FilterGraph::Stop() {
    if (state == State_Stopped)
        return S_OK;
    const std::vector<IBaseFilter*> order = Filters();
    // A running graph goes through pause first, so filters move from running to paused to stopped.
    if (state == State_Running) {
        for (IBaseFilter* filter : order)
            filter->Pause();
    }
    HRESULT result = S_OK;
    for (IBaseFilter* filter : order) {
        HRESULT hr = filter->Stop();
        // Every filter is asked to stop even after a failure, and the first failure is returned.
        if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
    }
    // A filter that failed to stop is asked again by the next Stop.
    state = SUCCEEDED(result) ? State_Stopped : State_Paused;
    return result;
}
