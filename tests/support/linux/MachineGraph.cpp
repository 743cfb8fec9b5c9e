/*
 * Builds the graph builder from the program's own FilterGraph class, handed back through
 * IGraphBuilder.
 */
#include "support/MachineGraph.h"

#include "platform/dshow/CUnknown.h"
#include "platform/dshow/linux/FilterGraph.h"

HRESULT CreateMachineGraph(IGraphBuilder** graph) {
    return CreateComObject<FilterGraph>(IID_IGraphBuilder, reinterpret_cast<void**>(graph));
}
