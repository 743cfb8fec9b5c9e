/*
 * Fakes tuning spaces, DVB-S locators, tune requests and a tuner on CUnknown. FakeTuningClasses
 * registers factories for the DVB-S tuning space and locator classes and creates every space,
 * locator and request through NewSpace, NewLocator and NewRequest, which number labels per kind
 * and keep a reference to each object. Those objects share its log and settings through a raw back
 * pointer: setters log "label.method", then return the configured failure or store the value, and
 * getters copy stored values out. The log is used without a null check there, so FakeTuningClasses
 * must be given one and must outlive its objects while they are called.
 */
#include "support/FakeTuning.h"

#include "platform/com/Bstr.h"

namespace {

// Allocates with an explicit length, so embedded nulls are kept; the caller owns and frees the
// BSTR.
HRESULT CopyOut(const std::wstring& text, BSTR* out) {
    if (out == nullptr)
        return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// A null BSTR reads as empty, since SysStringLen of null is 0.
std::wstring Text(BSTR text) {
    return std::wstring(text != nullptr ? text : L"", SysStringLen(text));
}

// Shared getter body: a null out pointer gives E_POINTER, otherwise the stored value is copied
// out.
template <typename T, typename V>
HRESULT Get(T* out, const V& value) {
    if (out == nullptr)
        return E_POINTER;
    *out = value;
    return S_OK;
}

// The factory of a registered class: a new object from make(), queried for riid.
template <typename Make>
ClassFactory FactoryOf(Make make) {
    return [make](IUnknown* outer, REFIID riid, void** ppv) -> HRESULT {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        return make()->NonDelegatingQueryInterface(riid, ppv);
    };
}

}  // namespace

// ---- FakeLocator

FakeLocator::FakeLocator(FakeTuningClasses* classes, std::string label)
    : CUnknown(NAME("FakeLocator"), nullptr), label(std::move(label)), classes(classes) {}

STDMETHODIMP FakeLocator::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr)
        return E_POINTER;
    // Both interfaces are served by the same IDVBSLocator pointer.
    if (riid == IID_ILocator || riid == IID_IDVBSLocator)
        return GetInterface(static_cast<IDVBSLocator*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP FakeLocator::get_CarrierFrequency(LONG* Frequency) {
    return Get(Frequency, carrierFrequency);
}
// The only locator setter with an injectable failure; on failure the stored frequency is
// unchanged.
STDMETHODIMP FakeLocator::put_CarrierFrequency(LONG Frequency) {
    classes->log->Add(label + ".put_CarrierFrequency");
    if (FAILED(classes->settings.putCarrierFrequencyResult))
        return classes->settings.putCarrierFrequencyResult;
    carrierFrequency = Frequency;
    return S_OK;
}
STDMETHODIMP FakeLocator::get_InnerFEC(FECMethod* FEC) {
    return Get(FEC, innerFec);
}
STDMETHODIMP FakeLocator::put_InnerFEC(FECMethod FEC) {
    classes->log->Add(label + ".put_InnerFEC");
    innerFec = FEC;
    return S_OK;
}
STDMETHODIMP FakeLocator::get_Modulation(ModulationType* Modulation) {
    return Get(Modulation, modulation);
}
STDMETHODIMP FakeLocator::put_Modulation(ModulationType Modulation) {
    classes->log->Add(label + ".put_Modulation");
    modulation = Modulation;
    return S_OK;
}
STDMETHODIMP FakeLocator::get_SymbolRate(LONG* Rate) {
    return Get(Rate, symbolRate);
}
STDMETHODIMP FakeLocator::put_SymbolRate(LONG Rate) {
    classes->log->Add(label + ".put_SymbolRate");
    symbolRate = Rate;
    return S_OK;
}
STDMETHODIMP FakeLocator::get_SignalPolarisation(Polarisation* PolarisationVal) {
    return Get(PolarisationVal, polarisation);
}
STDMETHODIMP FakeLocator::put_SignalPolarisation(Polarisation PolarisationVal) {
    classes->log->Add(label + ".put_SignalPolarisation");
    polarisation = PolarisationVal;
    return S_OK;
}
// The copy comes from NewLocator, so it gets the next label and is tracked like any other; copying
// is not logged, and Detach passes the new reference to the caller.
STDMETHODIMP FakeLocator::Clone(ILocator** NewLocator) {
    if (NewLocator == nullptr)
        return E_POINTER;
    ComPtr<FakeLocator> copy = classes->NewLocator();
    copy->carrierFrequency = carrierFrequency;
    copy->symbolRate = symbolRate;
    copy->innerFec = innerFec;
    copy->modulation = modulation;
    copy->polarisation = polarisation;
    *NewLocator = static_cast<IDVBSLocator*>(copy.Detach());
    return S_OK;
}

// ---- FakeTuneRequest

FakeTuneRequest::FakeTuneRequest(FakeTuningClasses* classes, std::string label, ITuningSpace* space)
    : CUnknown(NAME("FakeTuneRequest"), nullptr),
      label(std::move(label)),
      tuningSpace(space),
      classes(classes),
      answersDvb(classes->settings.requestsAnswerDvb) {}

// answersDvb is taken from settings at construction, so changing requestsAnswerDvb affects only
// requests made afterwards.
STDMETHODIMP FakeTuneRequest::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr)
        return E_POINTER;
    if (riid == IID_ITuneRequest || (answersDvb && riid == IID_IDVBTuneRequest))
        return GetInterface(static_cast<IDVBTuneRequest*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP FakeTuneRequest::get_TuningSpace(ITuningSpace** TuningSpace) {
    if (TuningSpace == nullptr)
        return E_POINTER;
    return tuningSpace.CopyTo(TuningSpace);
}
// Clone of a request is not supported.
STDMETHODIMP FakeTuneRequest::Clone(ITuneRequest**) {
    return E_NOTIMPL;
}
STDMETHODIMP FakeTuneRequest::get_Locator(ILocator** Locator) {
    if (Locator == nullptr)
        return E_POINTER;
    return locator.CopyTo(Locator);
}
// Logged before the failure check; on failure the previous locator is kept.
STDMETHODIMP FakeTuneRequest::put_Locator(ILocator* Locator) {
    classes->log->Add(label + ".put_Locator");
    if (FAILED(classes->settings.putLocatorResult))
        return classes->settings.putLocatorResult;
    locator = Locator;
    return S_OK;
}
// Null when no locator is set or the stored one is not a FakeLocator.
FakeLocator* FakeTuneRequest::Locator() const {
    return dynamic_cast<FakeLocator*>(locator.Get());
}

// ---- FakeTuningSpace

FakeTuningSpace::FakeTuningSpace(FakeTuningClasses* classes, std::string label, bool answersDvbs)
    : CUnknown(NAME("FakeTuningSpace"), nullptr),
      label(std::move(label)),
      classes(classes),
      answersDvbs(answersDvbs) {}

void FakeTuningSpace::Log(const char* method) {
    classes->log->Add(label + "." + method);
}

STDMETHODIMP FakeTuningSpace::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr)
        return E_POINTER;
    // Whether DVB and DVB-S interfaces are answered is fixed per instance by its constructor
    // argument.
    if (riid == IID_ITuningSpace ||
        (answersDvbs && (riid == IID_IDVBTuningSpace || riid == IID_IDVBSTuningSpace))) {
        return GetInterface(static_cast<IDVBSTuningSpace*>(this), ppv);
    }
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP FakeTuningSpace::get_UniqueName(BSTR* Name) {
    return CopyOut(uniqueName, Name);
}
STDMETHODIMP FakeTuningSpace::put_UniqueName(BSTR Name) {
    Log("put_UniqueName");
    if (FAILED(classes->settings.putUniqueNameResult))
        return classes->settings.putUniqueNameResult;
    uniqueName = Text(Name);
    return S_OK;
}
STDMETHODIMP FakeTuningSpace::get_FriendlyName(BSTR* Name) {
    return CopyOut(friendlyName, Name);
}
STDMETHODIMP FakeTuningSpace::put_FriendlyName(BSTR Name) {
    Log("put_FriendlyName");
    friendlyName = Text(Name);
    return S_OK;
}
// The out pointer is nulled before the failure check. networkTypeText, when set, replaces the
// formatted GUID, so the text form can differ from what get__NetworkType returns.
STDMETHODIMP FakeTuningSpace::get_NetworkType(BSTR* NetworkTypeGuid) {
    Log("get_NetworkType");
    if (NetworkTypeGuid == nullptr)
        return E_POINTER;
    *NetworkTypeGuid = nullptr;
    if (FAILED(classes->settings.getNetworkTypeResult))
        return classes->settings.getNetworkTypeResult;
    return CopyOut(classes->settings.networkTypeText.value_or(FormatGuidW(networkType)),
                   NetworkTypeGuid);
}
STDMETHODIMP FakeTuningSpace::get__NetworkType(GUID* NetworkTypeGuid) {
    return Get(NetworkTypeGuid, networkType);
}
STDMETHODIMP FakeTuningSpace::put__NetworkType(REFCLSID NetworkTypeGuid) {
    Log("put__NetworkType");
    if (FAILED(classes->settings.putNetworkTypeResult))
        return classes->settings.putNetworkTypeResult;
    networkType = NetworkTypeGuid;
    return S_OK;
}
// The request is built through classes and remembers this space, which get_TuningSpace hands back.
STDMETHODIMP FakeTuningSpace::CreateTuneRequest(ITuneRequest** TuneRequest) {
    Log("CreateTuneRequest");
    if (TuneRequest == nullptr)
        return E_POINTER;
    *TuneRequest = nullptr;
    if (FAILED(classes->settings.createTuneRequestResult))
        return classes->settings.createTuneRequestResult;
    ComPtr<FakeTuneRequest> request = classes->NewRequest(this);
    *TuneRequest = static_cast<IDVBTuneRequest*>(request.Detach());
    return S_OK;
}
STDMETHODIMP FakeTuningSpace::get_FrequencyMapping(BSTR* pMapping) {
    return CopyOut(frequencyMapping, pMapping);
}
STDMETHODIMP FakeTuningSpace::put_FrequencyMapping(BSTR Mapping) {
    Log("put_FrequencyMapping");
    frequencyMapping = Text(Mapping);
    return S_OK;
}
STDMETHODIMP FakeTuningSpace::get_DefaultLocator(ILocator** LocatorVal) {
    if (LocatorVal == nullptr)
        return E_POINTER;
    return defaultLocator.CopyTo(LocatorVal);
}
STDMETHODIMP FakeTuningSpace::put_DefaultLocator(ILocator* LocatorVal) {
    Log("put_DefaultLocator");
    defaultLocator = LocatorVal;
    return S_OK;
}
// The copy's DVB-S answering comes from clonesAnswerDvbs, not from this space. A default locator
// is cloned through its own Clone, so the copy gets a separate locator; if that fails, the error
// is returned and the half-built copy remains only in the classes list.
STDMETHODIMP FakeTuningSpace::Clone(ITuningSpace** NewTS) {
    Log("Clone");
    if (NewTS == nullptr)
        return E_POINTER;
    *NewTS = nullptr;
    if (FAILED(classes->settings.cloneResult))
        return classes->settings.cloneResult;
    ComPtr<FakeTuningSpace> copy = classes->NewSpace(classes->settings.clonesAnswerDvbs);
    copy->uniqueName = uniqueName;
    copy->friendlyName = friendlyName;
    copy->frequencyMapping = frequencyMapping;
    copy->networkType = networkType;
    copy->systemType = systemType;
    copy->lowOscillator = lowOscillator;
    copy->highOscillator = highOscillator;
    copy->lnbSwitch = lnbSwitch;
    if (defaultLocator) {
        HRESULT hr = defaultLocator->Clone(&copy->defaultLocator);
        if (FAILED(hr))
            return hr;
    }
    *NewTS = static_cast<IDVBSTuningSpace*>(copy.Detach());
    return S_OK;
}
STDMETHODIMP FakeTuningSpace::get_SystemType(DVBSystemType* SysType) {
    return Get(SysType, systemType);
}
STDMETHODIMP FakeTuningSpace::put_SystemType(DVBSystemType SysType) {
    Log("put_SystemType");
    if (FAILED(classes->settings.putSystemTypeResult))
        return classes->settings.putSystemTypeResult;
    systemType = SysType;
    return S_OK;
}
STDMETHODIMP FakeTuningSpace::get_LowOscillator(LONG* LowOscillator) {
    return Get(LowOscillator, lowOscillator);
}
STDMETHODIMP FakeTuningSpace::put_LowOscillator(LONG LowOscillator) {
    Log("put_LowOscillator");
    lowOscillator = LowOscillator;
    return S_OK;
}
STDMETHODIMP FakeTuningSpace::get_HighOscillator(LONG* HighOscillator) {
    return Get(HighOscillator, highOscillator);
}
STDMETHODIMP FakeTuningSpace::put_HighOscillator(LONG HighOscillator) {
    Log("put_HighOscillator");
    highOscillator = HighOscillator;
    return S_OK;
}
STDMETHODIMP FakeTuningSpace::get_LNBSwitch(LONG* LNBSwitch) {
    return Get(LNBSwitch, lnbSwitch);
}
STDMETHODIMP FakeTuningSpace::put_LNBSwitch(LONG LNBSwitch) {
    Log("put_LNBSwitch");
    lnbSwitch = LNBSwitch;
    return S_OK;
}
FakeLocator* FakeTuningSpace::DefaultLocator() const {
    return dynamic_cast<FakeLocator*>(defaultLocator.Get());
}

// ---- FakeTuner

ComPtr<FakeTuner> FakeTuner::Create(std::shared_ptr<CallLog> log) {
    return ComPtr<FakeTuner>(new FakeTuner(std::move(log)));
}

FakeTuner::FakeTuner(std::shared_ptr<CallLog> log)
    : CUnknown(NAME("FakeTuner"), nullptr), log(std::move(log)) {}

STDMETHODIMP FakeTuner::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr)
        return E_POINTER;
    if (riid == IID_ITuner)
        return GetInterface(static_cast<ITuner*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}
// S_FALSE with a null result until a request has been put; afterwards the latest one.
STDMETHODIMP FakeTuner::get_TuneRequest(ITuneRequest** TuneRequest) {
    if (TuneRequest == nullptr)
        return E_POINTER;
    *TuneRequest = nullptr;
    return requests.empty() ? S_FALSE : requests.back().CopyTo(TuneRequest);
}
// Every accepted request is kept in order; a configured failure records nothing. Unlike the other
// fakes, a missing log is allowed here.
STDMETHODIMP FakeTuner::put_TuneRequest(ITuneRequest* TuneRequest) {
    if (log)
        log->Add("tuner.put_TuneRequest");
    if (FAILED(putTuneRequestResult))
        return putTuneRequestResult;
    requests.emplace_back(TuneRequest);
    return S_OK;
}

// ---- FakeTuningClasses

FakeTuningClasses::FakeTuningClasses(std::shared_ptr<CallLog> log) : log(std::move(log)) {
    // The factories capture this, so the object must stay alive and in place while the classes are
    // registered; a created space answers the DVB-S interfaces.
    spaceClass = RegisterComClass(CLSID_DVBSTuningSpace, FactoryOf([this] { return NewSpace(true); }));
    locatorClass = RegisterComClass(CLSID_DVBSLocator, FactoryOf([this] { return NewLocator(); }));
}

FakeTuningClasses::~FakeTuningClasses() = default;

// Labels count the spaces made so far, so the first is "space1" and a clone of it becomes
// "space2".
ComPtr<FakeTuningSpace> FakeTuningClasses::NewSpace(bool answersDvbs) {
    ComPtr<FakeTuningSpace> space(
        new FakeTuningSpace(this, "space" + std::to_string(spaces.size() + 1), answersDvbs));
    spaces.push_back(space);
    return space;
}

ComPtr<FakeLocator> FakeTuningClasses::NewLocator() {
    ComPtr<FakeLocator> locator(
        new FakeLocator(this, "locator" + std::to_string(locators.size() + 1)));
    locators.push_back(locator);
    return locator;
}

// Requests are numbered the same way, starting at "request1".
ComPtr<FakeTuneRequest> FakeTuningClasses::NewRequest(ITuningSpace* space) {
    ComPtr<FakeTuneRequest> request(
        new FakeTuneRequest(this, "request" + std::to_string(requests.size() + 1), space));
    requests.push_back(request);
    return request;
}
