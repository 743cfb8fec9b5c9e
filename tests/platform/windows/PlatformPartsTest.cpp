// Which objects serve the run on Windows: for a [Capture] tuner ours, whatever the machine has;
// for a card the machine's, ours only where it has none. The "machine" here is a set of
// stand-ins registered before the platform starts, as Microsoft's components would be found.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/bda/BdaInterfaces.h"
#include "platform/dshow/CUnknown.h"
#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/DeviceInterfaces.h"
#include "platform/dshow/DeviceRegistry.h"
#include "platform/dshow/FilterInterfaces.h"
#include "platform/dshow/SystemDeviceEnum.h"
#include "support/TempFolder.h"

namespace {

// A machine class that is there but is none of ours: it answers IUnknown only.
class MachineObject : public CUnknown {
public:
    MachineObject() : CUnknown(NAME("MachineObject"), nullptr) {}
};

// The machine's devices live in the registry under categories of their own, so that our
// enumerator, which lists the registry's, cannot list them by itself.
GUID MachineCategory(REFGUID category) {
    GUID machine = category;
    machine.Data1 ^= 0xFFFFFFFFu;
    return machine;
}

// The machine's device enumerator: lists the devices registered under MachineCategory.
class MachineDevices : public CUnknown, public ICreateDevEnum {
public:
    MachineDevices() : CUnknown(NAME("MachineDevices"), nullptr) {
        MakeClassFactory<SystemDeviceEnum>()(nullptr, IID_ICreateDevEnum,
                                             reinterpret_cast<void**>(&registry));
    }
    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid == IID_ICreateDevEnum)
            return GetInterface(static_cast<ICreateDevEnum*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }
    STDMETHODIMP CreateClassEnumerator(REFCLSID category, IEnumMoniker** out,
                                       DWORD flags) override {
        return registry->CreateClassEnumerator(MachineCategory(category), out, flags);
    }

private:
    ComPtr<ICreateDevEnum> registry;
};

DeviceRegistration MachineDevice(REFGUID category, const wchar_t* name) {
    DeviceDescription device;
    device.friendlyName = name;
    device.createFilter = FailingFactory(E_FAIL);
    return DeviceRegistry::Register(MachineCategory(category), std::move(device));
}

// Friendly names of what the process's device enumerator lists for category, in order.
std::vector<std::wstring> Listed(REFGUID category) {
    std::vector<std::wstring> names;
    ComPtr<ICreateDevEnum> devices;
    CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_ALL, IID_ICreateDevEnum,
                     reinterpret_cast<void**>(&devices));
    ComPtr<IEnumMoniker> monikers;
    if (!devices || devices->CreateClassEnumerator(category, &monikers, 0) != S_OK)
        return names;
    ComPtr<IMoniker> moniker;
    while (monikers->Next(1, &moniker, nullptr) == S_OK) {
        ComPtr<IPropertyBag> bag;
        moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag));
        VARIANT name;
        VariantInit(&name);
        if (bag && SUCCEEDED(bag->Read(L"FriendlyName", &name, nullptr)))
            names.emplace_back(name.bstrVal);
        VariantClear(&name);
    }
    return names;
}

// Whether CoCreateInstance gives one of ours: the machine's stand-ins lack the interface.
bool OursServe(REFCLSID clsid, REFIID ours) {
    ComPtr<IUnknown> object;
    return SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, ours,
                                      reinterpret_cast<void**>(&object)));
}

struct TunerCase {
    const char* what;
    const char* capture;  // the [Capture] lines
    int tunerOrdinal;
    bool capturesTheTuner;
};

class PlatformParts : public ::testing::TestWithParam<TunerCase> {
protected:
    PlatformParts() {
        for (const CLSID* clsid : {&CLSID_DVBSTuningSpace, &CLSID_DVBSLocator,
                                   &CLSID_DVBSNetworkProvider, &CLSID_MPEG2Demultiplexer})
            machineClasses.push_back(RegisterComClass(*clsid, MakeClassFactory<MachineObject>()));
        machineClasses.push_back(
            RegisterComClass(CLSID_SystemDeviceEnum, MakeClassFactory<MachineDevices>()));
        machineDevices.push_back(MachineDevice(KSCATEGORY_BDA_NETWORK_TUNER, L"Machine card"));
        machineDevices.push_back(
            MachineDevice(KSCATEGORY_BDA_RECEIVER_COMPONENT, L"Machine receiver"));
        machineDevices.push_back(
            MachineDevice(KSCATEGORY_BDA_TRANSPORT_INFORMATION, L"Machine TIF"));
    }
    ~PlatformParts() override {
        std::filesystem::remove_all(folder);
    }
    void TearDown() override { StopPlatform(); }

    std::string Config(const TunerCase& c) {
        const std::string path = (folder / "epg.ini").string();
        std::ofstream(path, std::ios::binary)
            << "[Tuner]\nTransponder=12303000\nTunerOrdinal=" << c.tunerOrdinal
            << "\n\n[Capture]\n" << c.capture;
        return path;
    }

    const std::filesystem::path folder = MakeTempFolder("epg-parts");
    std::vector<ClassRegistration> machineClasses;
    std::vector<DeviceRegistration> machineDevices;
};

TEST_P(PlatformParts, CaptureTunersGetOursAndCardsTheMachines) {
    const TunerCase& c = GetParam();
    ASSERT_TRUE(StartPlatform(Config(c)));
    const bool ours = c.capturesTheTuner;
    EXPECT_EQ(OursServe(CLSID_DVBSTuningSpace, IID_IDVBSTuningSpace), ours);
    EXPECT_EQ(OursServe(CLSID_DVBSLocator, IID_IDVBSLocator), ours);
    EXPECT_EQ(OursServe(CLSID_DVBSNetworkProvider, IID_IBaseFilter), ours);
    EXPECT_EQ(OursServe(CLSID_MPEG2Demultiplexer, IID_IBaseFilter), ours);
    if (ours) {
        // Nothing of the machine's below our capture tuner.
        EXPECT_TRUE(Listed(KSCATEGORY_BDA_RECEIVER_COMPONENT).empty());
        EXPECT_EQ(Listed(KSCATEGORY_BDA_TRANSPORT_INFORMATION),
                  std::vector<std::wstring>{L"BDA MPEG2 Transport Information Filter"});
    } else {
        EXPECT_EQ(Listed(KSCATEGORY_BDA_RECEIVER_COMPONENT),
                  std::vector<std::wstring>{L"Machine receiver"});
        EXPECT_EQ(Listed(KSCATEGORY_BDA_TRANSPORT_INFORMATION),
                  std::vector<std::wstring>{L"Machine TIF"});
        // The captures keep their places ahead of the cards.
        EXPECT_EQ(Listed(KSCATEGORY_BDA_NETWORK_TUNER).back(), L"Machine card");
    }

    // Stopped, the machine's serve again.
    StopPlatform();
    EXPECT_FALSE(OursServe(CLSID_DVBSNetworkProvider, IID_IBaseFilter));
    EXPECT_EQ(Listed(KSCATEGORY_BDA_TRANSPORT_INFORMATION),
              std::vector<std::wstring>{L"Machine TIF"});
}

INSTANTIATE_TEST_SUITE_P(
    TunerOrdinal, PlatformParts,
    ::testing::Values(TunerCase{"File", "File=a.ts\n", 1, true},
                      TunerCase{"Url", "File=a.ts\nUrl=udp://127.0.0.1:5000\n", 2, true},
                      TunerCase{"CardAfterFile", "File=a.ts\n", 2, false},
                      TunerCase{"CardAfterFileAndUrl", "File=a.ts\nUrl=udp://127.0.0.1:5000\n",
                                3, false},
                      TunerCase{"CardWithoutCapture", "", 1, false},
                      TunerCase{"NoTunerAtAll", "File=a.ts\n", 0, false}),
    [](const ::testing::TestParamInfo<TunerCase>& info) { return info.param.what; });

}  // namespace
