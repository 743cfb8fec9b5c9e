#pragma once
// DirectShow declarations: ours on Linux, the SDK's on Windows (sdk/README.md).
#include <sdk/DeviceInterfaces.h>

#include "platform/com/Unknown.h"  // ComPtr and the GUID helpers
