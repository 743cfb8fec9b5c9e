/*
 * Starts the Linux side of the platform: once the dish settings are read, it registers the
 * demultiplexer class and the transport information filter, kept alive in parts, and one tuner
 * device per DVB frontend found. ResolveFromFolderOf resolves a file name against the
 * configuration's folder.
 */
#include "platform/PlatformParts.h"

#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/Mpeg2Demultiplexer.h"
#include "platform/dshow/TransportInformationFilter.h"
#include "platform/sources/linux/DvbDevices.h"
#include "platform/sources/linux/DvbDishSettings.h"
#include "platform/sources/linux/DvbFrontendTree.h"
#include "platform/sources/linux/DvbV5DeviceApi.h"

namespace {

struct LinuxParts {
    ClassRegistration demultiplexer = RegisterDemultiplexerClass();
    DeviceRegistration transportInformation = RegisterTransportInformationFilter();
};

}  // namespace

bool StartPlatformParts(const std::string& configPath, std::vector<DeviceRegistration>& devices,
                        std::shared_ptr<SourceFailureSignal> sourceFailure,
                        std::shared_ptr<void>& parts) {
    const std::shared_ptr<DvbDeviceApi> dvb = MakeDvbV5DeviceApi();
    const std::optional<DvbDishSettings> dish = ReadDvbDishSettings(configPath, *dvb);
    // Without dish settings nothing is registered, and parts and devices stay as they were.
    if (!dish)
        return false;
    parts = std::make_shared<LinuxParts>();
    for (DeviceDescription& frontend :
         DvbFrontendDevices(DvbDeviceRoot(), dvb, {}, *dish, std::move(sourceFailure)))
        devices.push_back(
            DeviceRegistry::Register(KSCATEGORY_BDA_NETWORK_TUNER, std::move(frontend)));
    return true;
}

std::string ResolveFromFolderOf(const std::string& configPath, const std::string& file) {
    if (file.starts_with('/'))
        return file;
    // For "/etc/app/tuner.conf" and "dish.ini" this gives "/etc/app/dish.ini"; a configuration
    // path without a slash leaves the name as given.
    const size_t slash = configPath.rfind('/');
    if (slash == std::string::npos)
        return file;
    return configPath.substr(0, slash + 1) + file;
}
