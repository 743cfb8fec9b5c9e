#pragma once
// CoTaskMemAlloc and CoTaskMemFree: ours on Linux, COM's on Windows (sdk/README.md).
#include <sdk/TaskMemory.h>
