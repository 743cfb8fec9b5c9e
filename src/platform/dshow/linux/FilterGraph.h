#pragma once
// FilterGraph: the filter graph manager (CLSID_FilterGraph). It holds the filters with a
// reference each, under the names they were added with, connects pins directly (no
// intermediate filters are ever inserted) and changes the state of every filter. It belongs to
// the main thread.

#include <string>
#include <vector>

#include "platform/dshow/CUnknown.h"
#include "platform/dshow/GraphInterfaces.h"

class FilterGraph : public CUnknown, public IGraphBuilder, public IMediaControl {
public:
    FilterGraph();
    // Stops the graph and removes every filter (disconnecting it) before it goes.
    ~FilterGraph() override;

    DECLARE_IUNKNOWN
    // IFilterGraph, IGraphBuilder, IMediaControl, IUnknown.
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // IFilterGraph
    // The filter joins under pName (a name already in use gets " 0001", " 0002", ... appended
    // and the result is VFW_S_DUPLICATE_NAME; a missing name is made up the same way).
    // Adding a filter twice: E_INVALIDARG. A failing JoinFilterGraph: its failure, not added.
    STDMETHODIMP AddFilter(IBaseFilter* pFilter, LPCWSTR pName) override;
    // Stops the graph (and the filter) when not stopped, disconnects both ends of each of the
    // filter's connections, and lets it go. VFW_E_NOT_FOUND when it is not in the graph.
    // Open filter enumerators go out of sync.
    STDMETHODIMP RemoveFilter(IBaseFilter* pFilter) override;
    // In the order the filters were added.
    STDMETHODIMP EnumFilters(IEnumFilters** ppEnum) override;

    // IGraphBuilder: a direct connection with any type the pins agree on. Both pins' filters
    // must be in the graph (VFW_E_NOT_IN_GRAPH), ppinOut an output and ppinIn an input
    // (VFW_E_INVALID_DIRECTION); then ppinOut->Connect.
    STDMETHODIMP Connect(IPin* ppinOut, IPin* ppinIn) override;

    // IMediaControl. Run from Stopped pauses every filter first, then runs every filter;
    // Stop from Running pauses every filter first, then stops every filter. No order among
    // the filters is promised (sources start their threads in Run, when every filter is
    // paused); Run and Pause stop at the first failure and return it (call Stop afterwards);
    // Stop stops every filter and returns the first failure.
    STDMETHODIMP Run() override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Stop() override;

private:
    class FilterEnumerator;

    struct Member {
        IBaseFilter* filter;  // counted
        std::wstring name;
    };

    int IndexOf(IBaseFilter* filter) const;
    bool NameInUse(const std::wstring& name) const;
    bool PinInGraph(IPin* pin) const;
    void DisconnectPins(IBaseFilter* filter);
    // In the order they were added.
    std::vector<IBaseFilter*> Filters() const;

    std::vector<Member> members;
    uint64_t version = 0;  // changes with every addition or removal
    FILTER_STATE state = State_Stopped;
};
