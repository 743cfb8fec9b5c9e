#pragma once
// The basic COM types and status codes: ours on Linux, the SDK's on Windows (sdk/README.md).
#include <sdk/Types.h>
