#pragma once
// The system device enumerator (CLSID_SystemDeviceEnum): ICreateDevEnum over the
// DeviceRegistry. Each enumeration works on a snapshot of the category taken when it is
// created; each moniker offers the device's property bag (BindToStorage, IID_IPropertyBag,
// with "FriendlyName" as VT_BSTR) and a new filter (BindToObject).

#include "platform/dshow/CUnknown.h"
#include "platform/dshow/DeviceInterfaces.h"

class SystemDeviceEnum : public CUnknown, public ICreateDevEnum {
public:
    // The machine's own enumerator, when given, lists its devices after ours (on Windows,
    // where ours stands in front of Microsoft's for this process).
    explicit SystemDeviceEnum(ComPtr<ICreateDevEnum> machineDevices = nullptr);

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    STDMETHODIMP CreateClassEnumerator(REFCLSID clsidDeviceClass, IEnumMoniker** ppEnumMoniker,
                                       DWORD dwFlags) override;

private:
    const ComPtr<ICreateDevEnum> machineDevices;
};
