#pragma once
// BSTR and its calls: ours on Linux, OLE Automation's on Windows (sdk/README.md).
#include <sdk/Bstr.h>
