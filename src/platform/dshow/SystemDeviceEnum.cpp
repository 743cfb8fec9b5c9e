/*
 * Serves device enumeration. CreateClassEnumerator copies the registry's devices of a category
 * into shared, immutable descriptions. DeviceMonikerEnum hands out one DeviceMoniker per
 * description and then passes the rest of each request on to the machine's enumerator. A moniker
 * shares its description with each property bag it makes, so both outlive the enumerator and keep
 * the snapshot after the registry changes. A description's stored result codes let a device fail
 * the matching call on purpose.
 */
#include "platform/dshow/SystemDeviceEnum.h"

#include <cwctype>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dshow/DeviceRegistry.h"
#include <sdk/InterfaceDefaults.h>

namespace {

using SharedDevice = std::shared_ptr<const DeviceDescription>;

// Lengths must match first; the strings are then compared code unit by code unit after towlower,
// which depends on the current C locale.
bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) {
            return false;
        }
    }
    return true;
}

class DevicePropertyBag : public CUnknown, public PropertyBagDefaults {
public:
    explicit DevicePropertyBag(SharedDevice device)
        : CUnknown(NAME("DevicePropertyBag"), nullptr), device(std::move(device)) {}

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid == IID_IPropertyBag)
            return GetInterface(static_cast<IPropertyBag*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    STDMETHODIMP Read(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog*) override {
        if (pszPropName == nullptr || pVar == nullptr)
            return E_POINTER;
        // Property names are matched like registry value names.
        if (!EqualsIgnoringCase(pszPropName, L"FriendlyName"))
            return E_FAIL;
        // Types are checked before the device's stored read result, so a wrong variant type
        // reports DISP_E_TYPEMISMATCH even for a device whose reads fail.
        if (pVar->vt != VT_EMPTY && pVar->vt != VT_BSTR)
            return DISP_E_TYPEMISMATCH;
        if (FAILED(device->readResult))
            return device->readResult;
        if (!device->friendlyName)
            return E_FAIL;
        // The length is passed explicitly, so the BSTR holds the whole name; the caller owns and
        // frees it.
        BSTR name = SysAllocStringLen(device->friendlyName->data(),
                                      static_cast<UINT>(device->friendlyName->size()));
        if (name == nullptr)
            return E_OUTOFMEMORY;
        pVar->vt = VT_BSTR;
        pVar->bstrVal = name;
        return S_OK;
    }

private:
    SharedDevice device;
};

class DeviceMoniker : public CUnknown, public MonikerDefaults {
public:
    explicit DeviceMoniker(SharedDevice device)
        : CUnknown(NAME("DeviceMoniker"), nullptr), device(std::move(device)) {}

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid == IID_IMoniker)
            return GetInterface(static_cast<IMoniker*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    // *ppvResult is cleared first, so every failure leaves it null. A stored failure wins over the
    // factory, and a device without a factory gives E_FAIL.
    STDMETHODIMP BindToObject(IBindCtx*, IMoniker*, REFIID riidResult, void** ppvResult) override {
        if (ppvResult == nullptr)
            return E_POINTER;
        *ppvResult = nullptr;
        if (FAILED(device->bindToObjectResult))
            return device->bindToObjectResult;
        if (!device->createFilter)
            return E_FAIL;
        // No outer unknown is given, and each bind calls the factory again.
        return device->createFilter(nullptr, riidResult, ppvResult);
    }

    STDMETHODIMP BindToStorage(IBindCtx*, IMoniker*, REFIID riid, void** ppvObj) override {
        if (ppvObj == nullptr)
            return E_POINTER;
        *ppvObj = nullptr;
        if (FAILED(device->bindToStorageResult))
            return device->bindToStorageResult;
        // riid goes to the new bag's QueryInterface, so only interfaces that the bag accepts
        // succeed.
        return CreateComObject<DevicePropertyBag>(riid, ppvObj, device);
    }

private:
    SharedDevice device;
};

class DeviceMonikerEnum : public CUnknown, public EnumMonikerDefaults {
public:
    DeviceMonikerEnum(std::vector<SharedDevice> devices, ComPtr<IEnumMoniker> then)
        : CUnknown(NAME("DeviceMonikerEnum"), nullptr),
          devices(std::move(devices)),
          then(std::move(then)) {}

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid == IID_IEnumMoniker)
            return GetInterface(static_cast<IEnumMoniker*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }

    STDMETHODIMP Next(ULONG celt, IMoniker** rgelt, ULONG* pceltFetched) override {
        if (rgelt == nullptr)
            return E_POINTER;
        // Following the COM rule, the count pointer may be null only when one moniker is asked
        // for.
        if (pceltFetched == nullptr && celt != 1)
            return E_POINTER;
        ULONG fetched = 0;
        while (fetched < celt && position < devices.size()) {
            HRESULT hr = CreateComObject<DeviceMoniker>(
                IID_IMoniker, reinterpret_cast<void**>(&rgelt[fetched]), devices[position]);
            // A failed creation stops the loop and leaves position, so that device is tried again
            // on the next call, and the machine's part is not reached this time.
            if (FAILED(hr))
                break;
            ++position;
            ++fetched;
        }
        // Example: with 3 own devices, celt 5 and a machine list of 10, three monikers come from
        // here and then->Next(2) fills the rest, giving S_OK. The inner call's result is ignored
        // and only its count is used.
        if (fetched < celt && position == devices.size() && then) {
            ULONG more = 0;
            then->Next(celt - fetched, rgelt + fetched, &more);
            fetched += more;
        }
        if (pceltFetched != nullptr)
            *pceltFetched = fetched;
        return fetched == celt ? S_OK : S_FALSE;
    }

    // Rewinds both parts, so the machine's list starts over too.
    STDMETHODIMP Reset() override {
        position = 0;
        if (then)
            then->Reset();
        return S_OK;
    }

private:
    std::vector<SharedDevice> devices;
    // Index into devices; it equals devices.size() once this part is used up.
    size_t position = 0;
    ComPtr<IEnumMoniker> then;  // the machine's devices, after ours
};

}  // namespace

SystemDeviceEnum::SystemDeviceEnum(ComPtr<ICreateDevEnum> machineDevices)
    : CUnknown(NAME("SystemDeviceEnum"), nullptr), machineDevices(std::move(machineDevices)) {}

STDMETHODIMP SystemDeviceEnum::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr)
        return E_POINTER;
    if (riid == IID_ICreateDevEnum)
        return GetInterface(static_cast<ICreateDevEnum*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP SystemDeviceEnum::CreateClassEnumerator(REFCLSID clsidDeviceClass,
                                                     IEnumMoniker** ppEnumMoniker, DWORD dwFlags) {
    if (ppEnumMoniker == nullptr)
        return E_POINTER;
    *ppEnumMoniker = nullptr;
    // Each description returned is moved into a shared const one, so monikers made later cannot
    // change it.
    std::vector<SharedDevice> devices;
    for (DeviceDescription& device : DeviceRegistry::Devices(clsidDeviceClass)) {
        devices.push_back(std::make_shared<const DeviceDescription>(std::move(device)));
    }
    ComPtr<IEnumMoniker> machine;
    if (machineDevices) {
        const HRESULT hr = machineDevices->CreateClassEnumerator(clsidDeviceClass, &machine, dwFlags);
        // Anything but S_OK, including S_FALSE for an empty category, leaves out the machine's
        // list.
        if (hr != S_OK)
            machine = nullptr;
    }
    // An empty category gives S_FALSE with *ppEnumMoniker left null.
    if (devices.empty() && !machine)
        return S_FALSE;
    return CreateComObject<DeviceMonikerEnum>(IID_IEnumMoniker,
                                              reinterpret_cast<void**>(ppEnumMoniker),
                                              std::move(devices), std::move(machine));
}
