#pragma once
// OutputDebugStringA: text for an attached debugger, never for the user. There is no debugger
// channel here, so the text is dropped unless a sink is installed (tests install one to see
// what a call sent).

#include <functional>

#include <sdk/DebugOutput.h>  // ours on Linux, Windows' own on Windows (sdk/README.md)


