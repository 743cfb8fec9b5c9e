#pragma once
// OutputDebugStringA: text for an attached debugger, never for the user. On Linux there is no
// debugger channel, so the text is dropped unless a sink is installed; on Windows it goes to
// the debugger, and an installed sink sees it first. Tests install one to see what a call sent.

#include <functional>

#include <sdk/DebugOutput.h>  // ours on Linux, Windows' own on Windows (sdk/README.md)

// Installs the sink that receives every later OutputDebugStringA text (an empty function drops
// them again) and returns the one it replaces. Thread-safe.
std::function<void(const char*)> SetDebugOutputSink(std::function<void(const char*)> sink);
