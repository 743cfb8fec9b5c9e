// On Windows the platform is Windows: Microsoft's graph manager, device enumerator, tuning
// objects, network provider, demultiplexer and TIF, with the machine's BDA cards. Ours come in
// only where they are needed, for this process alone (nothing is written to the registry):
//   - the device enumerator, so that the [Capture] sources are tuner devices ahead of the
//     machine's (it lists ours, then Microsoft's enumerator's);
//   - when the run's tuner is one of the [Capture] sources, ours serve whatever the machine
//     has: Microsoft's network provider cannot drive our capture tuner, and the machine's
//     receiver components and TIFs do not belong below it, so the enumerator then lists ours
//     alone;
//   - for a card, a tuning object, the network provider, the demultiplexer or the TIF only
//     where Microsoft's is absent (wine has none of them).
#include "platform/PlatformParts.h"

#include "platform/bda/DVBSLocator.h"
#include "platform/bda/DVBSNetworkProvider.h"
#include "platform/bda/DVBSTuningSpace.h"
#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/DeviceInterfaces.h"
#include "platform/dshow/Mpeg2Demultiplexer.h"
#include "platform/dshow/SystemDeviceEnum.h"
#include "platform/dshow/TransportInformationFilter.h"
#include "platform/system/PrivateProfile.h"

namespace {

struct WindowsParts {
    std::vector<ClassRegistration> classes;
    DeviceRegistration transportInformation;
};

bool MachineHas(REFCLSID clsid) {
    ComPtr<IUnknown> probe;
    return SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                      reinterpret_cast<void**>(&probe)));
}

bool MachineHasDevices(const ComPtr<ICreateDevEnum>& machine, REFGUID category) {
    ComPtr<IEnumMoniker> devices;
    return machine && machine->CreateClassEnumerator(category, &devices, 0) == S_OK;
}

// TunerOrdinal counts the tuner devices from 1, the [Capture] sources first; the run control
// reads the same key with the same default.
bool CaptureIsTheTuner(const std::string& configPath, size_t captures) {
    const int ordinal =
        GetPrivateProfileIntA("Tuner", "TunerOrdinal", 1, ProfileFilePath(configPath).c_str());
    return ordinal >= 1 && static_cast<size_t>(ordinal) <= captures;
}

}  // namespace

bool StartPlatformParts(const std::string& configPath, std::vector<DeviceRegistration>& devices,
                        std::shared_ptr<SourceFailureSignal>, std::shared_ptr<void>& result) {
    auto parts = std::make_shared<WindowsParts>();
    result = parts;
    // Only the captures are registered so far.
    const bool ours = CaptureIsTheTuner(configPath, devices.size());
    // Taken before ours hides it for this process.
    ComPtr<ICreateDevEnum> machine;
    if (!ours)
        CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                         IID_ICreateDevEnum, reinterpret_cast<void**>(&machine));
    parts->classes.push_back(
        RegisterComClass(CLSID_SystemDeviceEnum, MakeClassFactory<SystemDeviceEnum>(machine)));

    if (ours || !MachineHas(CLSID_DVBSTuningSpace))
        parts->classes.push_back(
            RegisterComClass(CLSID_DVBSTuningSpace, MakeClassFactory<DVBSTuningSpace>()));
    if (ours || !MachineHas(CLSID_DVBSLocator))
        parts->classes.push_back(
            RegisterComClass(CLSID_DVBSLocator, MakeClassFactory<DVBSLocator>()));
    if (ours || !MachineHas(CLSID_DVBSNetworkProvider))
        parts->classes.push_back(
            RegisterComClass(CLSID_DVBSNetworkProvider, MakeClassFactory<DVBSNetworkProvider>()));
    if (ours || !MachineHas(CLSID_MPEG2Demultiplexer))
        parts->classes.push_back(RegisterDemultiplexerClass());
    if (ours || !MachineHasDevices(machine, KSCATEGORY_BDA_TRANSPORT_INFORMATION))
        parts->transportInformation = RegisterTransportInformationFilter();
    return true;
}

std::string ResolveFromFolderOf(const std::string& configPath, const std::string& file) {
    // Absolute: from a drive ("C:..."), from the root ("\..."), or a network path ("\\...").
    const bool absolute = file.starts_with('\\') || file.starts_with('/') ||
                          (file.size() >= 2 && file[1] == ':');
    if (absolute)
        return file;
    const size_t slash = configPath.find_last_of("\\/");
    if (slash == std::string::npos)
        return file;
    return configPath.substr(0, slash + 1) + file;
}
