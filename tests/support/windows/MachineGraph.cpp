#include "support/MachineGraph.h"

#include "platform/dshow/DShowGuids.h"

HRESULT CreateMachineGraph(IGraphBuilder** graph) {
    // Taken on the first call, before any registration of a test hides it.
    static IClassFactory* factory = [] {
        IClassFactory* found = nullptr;
        CoGetClassObject(CLSID_FilterGraph, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                         reinterpret_cast<void**>(&found));
        return found;
    }();
    if (graph == nullptr)
        return E_POINTER;
    *graph = nullptr;
    if (factory == nullptr)
        return REGDB_E_CLASSNOTREG;
    return factory->CreateInstance(nullptr, IID_IGraphBuilder, reinterpret_cast<void**>(graph));
}
