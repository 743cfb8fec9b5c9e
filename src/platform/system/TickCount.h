#pragma once
// Win32 system calls: ours on Linux, Windows' own on Windows (sdk/README.md).
#include <sdk/TickCount.h>
