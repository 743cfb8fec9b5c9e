#pragma once
// BDA declarations: ours on Linux, the SDK's on Windows (sdk/README.md).
#include <sdk/BdaInterfaces.h>
