/*
 * Builds the configurable test filter on the base filter and pin classes. The constructor makes
 * one pin per entry of config.pins, an input or output pin by its direction, and each pin reads
 * its behaviour from that entry by index on every call, so changes made through Config() or
 * PinConfig() take effect at once. Filter and pin overrides either return the configured failure
 * result or fall through to the base class, and selected calls are logged under the filter's
 * label. Input pins keep received bytes and end-of-stream counts under their own mutex, which
 * Received and EndsOfStream take when reading them back.
 */
#include "support/FakeFilter.h"

#include <mutex>

#include "platform/dshow/BaseOutputPin.h"
#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/MemorySample.h"
#include "platform/dshow/BaseInputPin.h"

namespace {

// Each wide character is cast to char, so only names within the char range come through unchanged
// in log entries.
std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// The first entry whose iid matches wins; GetInterface hands out the stored object with a new
// reference. E_NOINTERFACE tells the caller to fall back to the base class.
HRESULT QueryExtra(const std::vector<FakeInterface>& interfaces, REFIID riid, void** ppv) {
    for (const FakeInterface& extra : interfaces) {
        if (extra.iid == riid)
            return GetInterface(extra.object.Get(), ppv);
    }
    return E_NOINTERFACE;
}

// The injection points shared by both pin kinds.
template <typename Base>
class FakePin : public Base {
public:
    // The index is the position of this pin's entry in the filter's config.pins and is the only
    // link to it; the name is read from that entry once, here.
    FakePin(FakeFilter* filter, CCritSec* lock, int index)
        : Base(NAME("FakePin"), filter, lock, nullptr, filter->PinConfig(index).name.c_str()),
          fakeFilter(filter),
          index(index) {}

    // Looked up by index on every call instead of holding a reference, so the pin always sees the
    // current entry even if the config vector is reassigned.
    FakePinConfig& Config() { return fakeFilter->PinConfig(index); }
    void Log(const char* method) { fakeFilter->Log(Narrow(Config().name) + "." + method); }

    // Configured extras are checked before the base class, so an entry can answer even an
    // interface the base pin already knows.
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr)
            return E_POINTER;
        if (SUCCEEDED(QueryExtra(Config().interfaces, riid, ppv)))
            return S_OK;
        return Base::NonDelegatingQueryInterface(riid, ppv);
    }
    // On a configured failure only pFilter is nulled, so a caller that releases it touches
    // nothing; the other fields are left as they were.
    STDMETHODIMP QueryPinInfo(PIN_INFO* pInfo) override {
        if (FAILED(Config().queryPinInfoResult)) {
            if (pInfo != nullptr)
                pInfo->pFilter = nullptr;
            return Config().queryPinInfoResult;
        }
        return Base::QueryPinInfo(pInfo);
    }
    STDMETHODIMP ConnectedTo(IPin** pPin) override {
        if (FAILED(Config().connectedToResult)) {
            if (pPin != nullptr)
                *pPin = nullptr;
            return Config().connectedToResult;
        }
        return Base::ConnectedTo(pPin);
    }
    // Logged before the failure check, so refused attempts appear in the call log too.
    STDMETHODIMP Connect(IPin* pReceivePin, const AM_MEDIA_TYPE* pmt) override {
        Log("Connect");
        if (FAILED(Config().connectResult))
            return Config().connectResult;
        return Base::Connect(pReceivePin, pmt);
    }
    STDMETHODIMP ReceiveConnection(IPin* pConnector, const AM_MEDIA_TYPE* pmt) override {
        Log("ReceiveConnection");
        if (FAILED(Config().receiveConnectionResult))
            return Config().receiveConnectionResult;
        return Base::ReceiveConnection(pConnector, pmt);
    }
    STDMETHODIMP Disconnect() override {
        if (FAILED(Config().disconnectResult))
            return Config().disconnectResult;
        return Base::Disconnect();
    }
    // Output pins check against what they offer, input pins against acceptTypes. An empty list
    // refuses everything on an output pin and accepts everything on an input pin. MatchesPartial
    // ignores GUID_NULL fields of the listed type, so a listed type with only MEDIATYPE_Stream
    // accepts a transport stream type.
    HRESULT CheckMediaType(const CMediaType* pmt) override {
        const std::vector<CMediaType>& types =
            Config().direction == PINDIR_OUTPUT ? Config().mediaTypes : Config().acceptTypes;
        if (types.empty())
            return Config().direction == PINDIR_OUTPUT ? S_FALSE : S_OK;
        for (const CMediaType& type : types) {
            if (pmt->MatchesPartial(&type))
                return S_OK;
        }
        return S_FALSE;
    }
    // Input pins offer nothing. With two mediaTypes, positions 0 and 1 give S_OK and position 2
    // returns VFW_S_NO_MORE_ITEMS, which ends the base class's enumeration.
    HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override {
        const std::vector<CMediaType>& types = Config().mediaTypes;
        if (Config().direction != PINDIR_OUTPUT || iPosition < 0 ||
            static_cast<size_t>(iPosition) >= types.size()) {
            return VFW_S_NO_MORE_ITEMS;
        }
        *pMediaType = types[static_cast<size_t>(iPosition)];
        return S_OK;
    }

protected:
    FakeFilter* const fakeFilter;
    const int index;
};

class FakeInputPin : public FakePin<CBaseInputPin> {
public:
    using FakePin::FakePin;

    // The base Receive is not called, so samples are recorded whatever the filter state. The bytes
    // are stored before onReceive or receiveResult is consulted, so a sample the pin reports as
    // failed is still kept; a negative length records an empty sample.
    STDMETHODIMP Receive(IMediaSample* pSample) override {
        if (pSample == nullptr)
            return E_POINTER;
        BYTE* data = nullptr;
        pSample->GetPointer(&data);
        const LONG length = pSample->GetActualDataLength();
        {
            // Receive runs on the deliverer's thread while the test may read received
            // concurrently.
            std::lock_guard guard(mutex);
            received.emplace_back(data, data + (length > 0 ? length : 0));
        }
        // onReceive runs without the pin mutex held.
        if (Config().onReceive)
            return Config().onReceive(pSample);
        return Config().receiveResult;
    }
    // The count rises before CheckStreaming, so an end of stream that is refused is still counted.
    STDMETHODIMP EndOfStream() override {
        {
            std::lock_guard guard(mutex);
            ++endsOfStream;
        }
        Log("EndOfStream");
        // As a renderer's pin: a stopped filter refuses it.
        return CheckStreaming();
    }

    // Guards received and endsOfStream.
    std::mutex mutex;
    std::vector<std::vector<BYTE>> received;
    int endsOfStream = 0;
};

// Adds nothing to the shared injection points; delivery uses the base output pin.
class FakeOutputPin : public FakePin<CBaseOutputPin> {
public:
    using FakePin::FakePin;
};

}  // namespace

// Owns every pin, so they are destroyed with the filter; position n in all matches position n in
// config.pins.
class FakeFilter::Pins {
public:
    std::vector<std::unique_ptr<CBasePin>> all;
};

// No acceptTypes, so the pin accepts any type.
FakePinConfig FakePinConfig::Input(std::wstring name) {
    FakePinConfig config;
    config.name = std::move(name);
    config.direction = PINDIR_INPUT;
    return config;
}

FakePinConfig FakePinConfig::Output(std::wstring name, std::vector<CMediaType> types) {
    FakePinConfig config;
    config.name = std::move(name);
    config.direction = PINDIR_OUTPUT;
    // An empty types list is replaced by the single default stream type, so an output pin made
    // here always offers something.
    config.mediaTypes =
        types.empty() ? std::vector<CMediaType>{FakeStreamType()} : std::move(types);
    return config;
}

// Major type stream, subtype MPEG-2 transport, and no format block.
CMediaType FakeStreamType() {
    CMediaType type(&MEDIATYPE_Stream);
    type.SetSubtype(&MEDIASUBTYPE_MPEG2_TRANSPORT);
    type.SetFormatType(&FORMAT_None);
    return type;
}

ComPtr<FakeFilter> FakeFilter::Create(FakeFilterConfig config) {
    return ComPtr<FakeFilter>(new FakeFilter(std::move(config)));
}

// The lambda holds its own copy of config, and each call builds a new filter from it, so changing
// one instance's Config() does not reach later instances. Aggregation is refused.
ClassFactory FakeFilter::Factory(FakeFilterConfig config) {
    return [config](IUnknown* outer, REFIID riid, void** ppv) -> HRESULT {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        return CreateComObject<FakeFilter>(riid, ppv, config);
    };
}

DeviceDescription FakeFilter::Device(std::optional<std::wstring> friendlyName,
                                     FakeFilterConfig config) {
    DeviceDescription device;
    device.friendlyName = std::move(friendlyName);
    device.createFilter = Factory(std::move(config));
    return device;
}

FakeFilter::FakeFilter(FakeFilterConfig fakeConfig)
    : CBaseFilter(NAME("FakeFilter"), nullptr, &lock, fakeConfig.clsid),
      config(std::move(fakeConfig)),
      pins(std::make_unique<Pins>()) {
    // Pins are made in config order, so pin n is config.pins[n]; onCreated runs last and sees
    // every pin.
    for (int i = 0; i < static_cast<int>(config.pins.size()); ++i) {
        if (config.pins[static_cast<size_t>(i)].direction == PINDIR_INPUT) {
            pins->all.push_back(std::make_unique<FakeInputPin>(this, &lock, i));
        } else {
            pins->all.push_back(std::make_unique<FakeOutputPin>(this, &lock, i));
        }
    }
    if (config.onCreated)
        config.onCreated(this);
}

FakeFilter::~FakeFilter() = default;

// Without a log this does nothing. Pin entries arrive already prefixed, so pin "Input0" of filter
// "tuner" logs "tuner.Input0.Connect".
void FakeFilter::Log(const std::string& method) {
    if (config.log)
        config.log->Add(config.label + "." + method);
}

STDMETHODIMP FakeFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr)
        return E_POINTER;
    if (SUCCEEDED(QueryExtra(config.interfaces, riid, ppv)))
        return S_OK;
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int FakeFilter::GetPinCount() {
    return static_cast<int>(pins->all.size());
}

// Out-of-range positions, negative included, give null.
CBasePin* FakeFilter::GetPin(int n) {
    if (n < 0 || n >= GetPinCount())
        return nullptr;
    return pins->all[static_cast<size_t>(n)].get();
}

// Logged before the failure check, and the base class runs only on success, so a refused
// transition leaves State() unchanged; Pause and Run follow the same pattern.
STDMETHODIMP FakeFilter::Stop() {
    Log("Stop");
    if (FAILED(config.stopResult))
        return config.stopResult;
    return CBaseFilter::Stop();
}

STDMETHODIMP FakeFilter::Pause() {
    Log("Pause");
    if (FAILED(config.pauseResult))
        return config.pauseResult;
    return CBaseFilter::Pause();
}

STDMETHODIMP FakeFilter::Run(REFERENCE_TIME tStart) {
    Log("Run");
    if (FAILED(config.runResult))
        return config.runResult;
    return CBaseFilter::Run(tStart);
}

// On a configured failure the out pointer is nulled before returning.
STDMETHODIMP FakeFilter::EnumPins(IEnumPins** ppEnum) {
    if (FAILED(config.enumPinsResult)) {
        if (ppEnum != nullptr)
            *ppEnum = nullptr;
        return config.enumPinsResult;
    }
    return CBaseFilter::EnumPins(ppEnum);
}

STDMETHODIMP FakeFilter::QueryFilterInfo(FILTER_INFO* pInfo) {
    if (FAILED(config.queryFilterInfoResult)) {
        if (pInfo != nullptr)
            pInfo->pGraph = nullptr;
        return config.queryFilterInfoResult;
    }
    return CBaseFilter::QueryFilterInfo(pInfo);
}

// Only joining can be made to fail; leaving, with a null graph, always reaches the base class, so
// the filter can still be removed.
STDMETHODIMP FakeFilter::JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName) {
    Log(pGraph != nullptr ? "JoinFilterGraph" : "LeaveFilterGraph");
    if (pGraph != nullptr && FAILED(config.joinFilterGraphResult)) {
        return config.joinFilterGraphResult;
    }
    return CBaseFilter::JoinFilterGraph(pGraph, pName);
}

IPin* FakeFilter::Pin(int n) {
    return GetPin(n);
}

// Matches by configured name; with duplicate names the first pin wins.
IPin* FakeFilter::Pin(const std::wstring& name) {
    for (int i = 0; i < GetPinCount(); ++i) {
        if (config.pins[static_cast<size_t>(i)].name == name)
            return GetPin(i);
    }
    return nullptr;
}

// Calls the base QueryFilterInfo directly, so queryFilterInfoResult never affects it, and it
// releases the graph reference that call adds.
std::wstring FakeFilter::GraphName() {
    FILTER_INFO info;
    if (FAILED(CBaseFilter::QueryFilterInfo(&info)))
        return L"";
    if (info.pGraph != nullptr)
        info.pGraph->Release();
    return info.achName;
}

// The cast fails for input pins and out-of-range positions, giving E_INVALIDARG. The sample lives
// on the stack only for the call, so the peer must not keep it after Receive.
HRESULT FakeFilter::Deliver(int n, const std::vector<BYTE>& bytes) {
    auto* pin = dynamic_cast<CBaseOutputPin*>(GetPin(n));
    if (pin == nullptr)
        return E_INVALIDARG;
    CMemorySample sample(bytes.data(), static_cast<LONG>(bytes.size()));
    return pin->Deliver(&sample);
}

HRESULT FakeFilter::DeliverEndOfStream(int n) {
    auto* pin = dynamic_cast<CBaseOutputPin*>(GetPin(n));
    if (pin == nullptr)
        return E_INVALIDARG;
    return pin->DeliverEndOfStream();
}

// Copied under the pin's mutex so the test gets a consistent snapshot while delivery goes on; an
// input-pin miss gives an empty list.
std::vector<std::vector<BYTE>> FakeFilter::Received(int n) {
    auto* pin = dynamic_cast<FakeInputPin*>(GetPin(n));
    if (pin == nullptr)
        return {};
    std::lock_guard guard(pin->mutex);
    return pin->received;
}

// Zero for positions that are not input pins.
int FakeFilter::EndsOfStream(int n) {
    auto* pin = dynamic_cast<FakeInputPin*>(GetPin(n));
    if (pin == nullptr)
        return 0;
    std::lock_guard guard(pin->mutex);
    return pin->endsOfStream;
}
