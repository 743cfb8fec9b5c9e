#pragma once
// The system's own words for a Win32 error code, on one line without its final period, as
// strerror gives them on Linux.

#include <string>

#include <sdk/Windows.h>

std::string SystemMessage(DWORD code);
