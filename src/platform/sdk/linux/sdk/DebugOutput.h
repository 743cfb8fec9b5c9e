#pragma once

#include <functional>
// OutputDebugStringA, as Windows declares it.

void OutputDebugStringA(const char* text);

// Installs the sink that receives every later OutputDebugStringA text (an empty function drops
// them again) and returns the one it replaces. Thread-safe.
std::function<void(const char*)> SetDebugOutputSink(std::function<void(const char*)> sink);
