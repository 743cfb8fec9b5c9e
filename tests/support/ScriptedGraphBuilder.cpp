/*
 * Wraps the platform's graph manager in a scripted one. GraphScript::Register puts a factory under
 * CLSID_FilterGraph. Each graph built from it logs every call as "graph.<method>" in the script's
 * log, and returns the script's failure for that call or filter name when there is one. Otherwise
 * it passes the call to a platform graph it owns, where the filters really live. Every graph keeps
 * a raw pointer to its script, so the script must outlive them.
 */
#include "support/ScriptedGraphBuilder.h"

#include "platform/dshow/CUnknown.h"
#include "platform/dshow/DShowGuids.h"
#include "support/MachineGraph.h"
#include <sdk/InterfaceDefaults.h>

namespace {

// Casts each wide character to one char, so an ASCII filter name reads the same in the log.
std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// A name with no scripted result succeeds with S_OK.
HRESULT Lookup(const std::map<std::wstring, HRESULT>& results, const std::wstring& name) {
    auto it = results.find(name);
    return it != results.end() ? it->second : S_OK;
}

class ScriptedGraphBuilder : public CUnknown, public GraphBuilderDefaults, public MediaControlDefaults {
public:
    explicit ScriptedGraphBuilder(GraphScript* script)
        : CUnknown(NAME("ScriptedGraphBuilder"), nullptr), script(script) {
        // This runs while CLSID_FilterGraph names the scripted class, so the platform's manager is
        // reached through CreateMachineGraph. IMediaControl comes from that same inner graph.
        CreateMachineGraph(&inner);
        inner.QueryInterface(IID_IMediaControl, innerControl);
    }

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid == IID_IFilterGraph || riid == IID_IGraphBuilder)
            return GetInterface(static_cast<IGraphBuilder*>(this), ppv);
        // A script can withhold IMediaControl, for code that must cope with a graph that lacks it.
        if (riid == IID_IMediaControl && script->answersMediaControl)
            return GetInterface(static_cast<IMediaControl*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    STDMETHODIMP AddFilter(IBaseFilter* pFilter, LPCWSTR pName) override {
        const std::wstring name = pName != nullptr ? pName : L"";
        Log("AddFilter(" + Narrow(name) + ")");
        // The call is logged before the lookup, so a scripted failure still shows in the log; the
        // filter then never joins the inner graph.
        HRESULT hr = Lookup(script->addFilterResults, name);
        return FAILED(hr) ? hr : inner->AddFilter(pFilter, pName);
    }
    STDMETHODIMP RemoveFilter(IBaseFilter* pFilter) override {
        const std::wstring name = FilterName(pFilter);
        Log("RemoveFilter(" + Narrow(name) + ")");
        HRESULT hr = Lookup(script->removeFilterResults, name);
        return FAILED(hr) ? hr : inner->RemoveFilter(pFilter);
    }
    STDMETHODIMP EnumFilters(IEnumFilters** ppEnum) override {
        Log("EnumFilters");
        if (FAILED(script->enumFiltersResult)) {
            if (ppEnum != nullptr)
                *ppEnum = nullptr;
            return script->enumFiltersResult;
        }
        return inner->EnumFilters(ppEnum);
    }
    STDMETHODIMP Connect(IPin* ppinOut, IPin* ppinIn) override {
        Log("Connect");
        return inner->Connect(ppinOut, ppinIn);
    }

    STDMETHODIMP Run() override {
        Log("Run");
        // A scripted failure returns before the inner graph is started.
        return FAILED(script->runResult) ? script->runResult : innerControl->Run();
    }
    STDMETHODIMP Pause() override {
        Log("Pause");
        return innerControl->Pause();
    }
    STDMETHODIMP Stop() override {
        Log("Stop");
        // The inner graph is stopped even when the script reports a failure, so the filters end up
        // stopped either way.
        HRESULT hr = innerControl->Stop();
        return FAILED(script->stopResult) ? script->stopResult : hr;
    }

private:
    void Log(const std::string& method) { script->log->Add("graph." + method); }

    GraphScript* const script;
    ComPtr<IGraphBuilder> inner;
    ComPtr<IMediaControl> innerControl;
};

}  // namespace

ClassRegistration GraphScript::Register() {
    // Made before CLSID_FilterGraph is taken over, so that the platform's class can still be
    // created by every ScriptedGraphBuilder afterwards.
    ComPtr<IGraphBuilder> warm;  // the platform's graph manager stays reachable
    CreateMachineGraph(&warm);
    return RegisterComClass(CLSID_FilterGraph,
                         [this](IUnknown* outer, REFIID riid, void** ppv) -> HRESULT {
                             if (ppv == nullptr)
                                 return E_POINTER;
                             *ppv = nullptr;
                             if (outer != nullptr)
                                 return CLASS_E_NOAGGREGATION;
                             return CreateComObject<ScriptedGraphBuilder>(riid, ppv, this);
                         });
}

std::wstring FilterName(IBaseFilter* filter) {
    FILTER_INFO info;
    // A null filter or a failed query gives the empty name, and lookups then use that name.
    // QueryFilterInfo adds a reference to the graph it returns, which is released here.
    if (filter == nullptr || FAILED(filter->QueryFilterInfo(&info)))
        return L"";
    if (info.pGraph != nullptr)
        info.pGraph->Release();
    return info.achName;
}
