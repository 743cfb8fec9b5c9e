#pragma once
// VARIANT: ours on Linux, OLE Automation's on Windows (sdk/README.md).
#include <sdk/Variant.h>
