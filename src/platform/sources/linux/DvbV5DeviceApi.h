#pragma once
// The DVB device calls for real adapters: the frontend through libdvbv5, opened by its file
// (libdvbv5 turns the transponder frequency into the tuner's with its LNB table, and sends the
// LNB's voltage, tone and DiSEqC), the demux and dvr devices through their files. Kept thin:
// what can be decided without a device is decided above it.

#include <memory>

#include "platform/sources/linux/DvbDeviceApi.h"

std::shared_ptr<DvbDeviceApi> MakeDvbV5DeviceApi();
