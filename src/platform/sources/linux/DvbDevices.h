#pragma once
// The tuner devices that the Linux DVB frontends under a device root stand for, in the order
// of the tree (adapter, then frontend). Each is named as its frontend calls itself; a frontend
// whose name cannot be read (no permission, say) is still listed, as "DVB adapterN frontendM",
// and its bind says what is wrong. Every one tunes through the dish's LNB and switch, and
// reports a stream that cannot go on through `failure`.

#include <memory>
#include <string>
#include <vector>

#include "platform/dshow/DeviceRegistry.h"
#include "platform/sources/linux/DvbDeviceApi.h"
#include "platform/sources/linux/DvbSource.h"

std::vector<DeviceDescription> DvbFrontendDevices(
    const std::string& root, std::shared_ptr<DvbDeviceApi> api, DvbSource::Timing timing = {},
    const DvbDishSettings& dish = {}, std::shared_ptr<SourceFailureSignal> failure = nullptr);
