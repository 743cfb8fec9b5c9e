#pragma once
// OutputDebugStringA, as Windows declares it.

void OutputDebugStringA(const char* text);
