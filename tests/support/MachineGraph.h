#pragma once
// The platform's own filter graph manager, whatever CLSID_FilterGraph is registered as: ours
// on Linux, Microsoft's (wine's) on Windows. Call it once before a test registers its own
// graph manager class, so that the platform's can still be made afterwards.

#include "platform/dshow/GraphInterfaces.h"

HRESULT CreateMachineGraph(IGraphBuilder** graph);
