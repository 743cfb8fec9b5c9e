/*
 * Builds one device description for each frontend found under the root, in tree order. A frontend
 * is named as it calls itself, or by its adapter and frontend numbers when that name cannot be
 * read or is empty. Each description defers opening the device until its filter is created.
 */
#include "platform/sources/linux/DvbDevices.h"

#include "platform/bda/TunerDeviceFilter.h"
#include "platform/sources/linux/DvbFrontendTree.h"
#include "platform/sources/SourceDevices.h"

std::vector<DeviceDescription> DvbFrontendDevices(const std::string& root,
                                                  std::shared_ptr<DvbDeviceApi> api,
                                                  DvbSource::Timing timing,
                                                  const DvbDishSettings& dish,
                                                  std::shared_ptr<SourceFailureSignal> failure) {
    std::vector<DeviceDescription> devices;
    for (const DvbFrontendPaths& paths : FindDvbFrontends(root)) {
        std::string name;
        // A failed read and an empty name are treated alike, e.g. "DVB adapter1 frontend0".
        if (api->ReadFrontendName(paths, name) != 0 || name.empty()) {
            name = "DVB adapter" + std::to_string(paths.adapter) + " frontend" +
                   std::to_string(paths.frontend);
        }
        DeviceDescription device;
        device.friendlyName = WideFromUtf8(name);
        device.createFilter = TunerDeviceFactory(
            [=]() -> std::shared_ptr<TunerSource> {
                return DvbSource::Open(paths, api, timing, dish, failure);
            });
        devices.push_back(std::move(device));
    }
    return devices;
}
