#include "platform/PlatformParts.h"

#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/Mpeg2Demultiplexer.h"
#include "platform/dshow/TransportInformationFilter.h"
#include "platform/sources/linux/DvbDevices.h"
#include "platform/sources/linux/DvbFrontendTree.h"
#include "platform/sources/linux/DvbV5DeviceApi.h"

namespace {

struct LinuxParts {
    ClassRegistration demultiplexer = RegisterDemultiplexerClass();
    DeviceRegistration transportInformation = RegisterTransportInformationFilter();
};

}  // namespace

std::shared_ptr<void> StartPlatformParts(std::vector<DeviceRegistration>& devices) {
    auto parts = std::make_shared<LinuxParts>();
    for (DeviceDescription& frontend : DvbFrontendDevices(DvbDeviceRoot(), MakeDvbV5DeviceApi()))
        devices.push_back(
            DeviceRegistry::Register(KSCATEGORY_BDA_NETWORK_TUNER, std::move(frontend)));
    return parts;
}

std::string ResolveFromFolderOf(const std::string& configPath, const std::string& file) {
    if (file.starts_with('/'))
        return file;
    const size_t slash = configPath.rfind('/');
    if (slash == std::string::npos)
        return file;
    return configPath.substr(0, slash + 1) + file;
}
