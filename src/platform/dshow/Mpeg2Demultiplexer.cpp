/*
 * Implements the demultiplexer's pin bookkeeping and its streaming path. Bytes from ReceiveStream
 * go through framer into sections, whose callback OnSection appends each completed section to one
 * pending sample. FlushSample hands that sample to its output's Deliver when the output changes,
 * when the size limit would be passed, or when a Receive or EndOfStream finishes. Control calls
 * hold `lock` for the pin lists. Anything that delivery reads is changed under streamLock as well,
 * so a Receive sees each change either whole or not at all.
 */
#include "platform/dshow/Mpeg2Demultiplexer.h"

#include <cwchar>

#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/DemuxInputPin.h"
#include "platform/dshow/DemuxOutputPin.h"
#include "platform/dshow/MemorySample.h"

namespace {
// PIDs are numbered from 0, so the highest valid one is one below the count; MapPids rejects
// anything above it.
constexpr ULONG kMaxPid = SectionDemux::kPidCount - 1;
}

// outputOfPid starts with every PID unmapped (-1). The framer passes whole packets to sections,
// and sections calls OnSection with the output id of each completed section; its PID argument is
// not needed.
Mpeg2Demultiplexer::Mpeg2Demultiplexer()
    : CBaseFilter(NAME("MPEG-2 demultiplexer"), nullptr, &lock, CLSID_MPEG2Demultiplexer),
      input(std::make_unique<DemuxInputPin>(this, &lock)),
      outputOfPid(SectionDemux::kPidCount, -1),
      framer([this](const uint8_t* packets, size_t count) { sections.Feed(packets, count); }),
      sections([this](int output, uint16_t, const uint8_t* section, size_t length) {
          OnSection(output, section, length);
      }) {
    // The buffer is reserved once, and clear() keeps the capacity, so filling a sample up to the
    // usual limit allocates nothing more.
    sample.reserve(kMaxSampleBytes);
}

Mpeg2Demultiplexer::~Mpeg2Demultiplexer() = default;

STDMETHODIMP Mpeg2Demultiplexer::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr)
        return E_POINTER;
    if (riid == IID_IMpeg2Demultiplexer)
        return GetInterface(static_cast<IMpeg2Demultiplexer*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int Mpeg2Demultiplexer::GetPinCount() {
    CAutoLock guard(&lock);
    return 1 + static_cast<int>(outputs.size());
}

// Index 0 is the input and n maps to outputs[n - 1]. With two outputs, n = 2 gives outputs[1] and
// n = 3 gives null. A delete shifts later pins down, hence the pin version bump there.
CBasePin* Mpeg2Demultiplexer::GetPin(int n) {
    CAutoLock guard(&lock);
    if (n == 0)
        return input.get();
    if (n < 0 || static_cast<size_t>(n) > outputs.size())
        return nullptr;
    return outputs[static_cast<size_t>(n - 1)];
}

// The base Stop runs first, so a Receive that starts afterwards fails CheckStreaming; its result
// is returned even though the reset below always happens.
STDMETHODIMP Mpeg2Demultiplexer::Stop() {
    HRESULT hr = CBaseFilter::Stop();
    // Waits for a Receive under way; later ones find the filter stopped.
    std::lock_guard stream(streamLock);
    // Drops partial packets, unfinished sections and an undelivered pending sample; PID mappings
    // in outputOfPid stay.
    ResetStream();
    return hr;
}

// Exact, case-sensitive match over the live outputs only, so a deleted pin's name can be given to
// a new pin; callers hold `lock`.
DemuxOutputPin* Mpeg2Demultiplexer::FindOutput(LPCWSTR name) {
    for (DemuxOutputPin* pin : outputs) {
        if (std::wcscmp(pin->Name(), name) == 0)
            return pin;
    }
    return nullptr;
}

STDMETHODIMP Mpeg2Demultiplexer::CreateOutputPin(AM_MEDIA_TYPE* pMediaType, LPWSTR pszPinName,
                                                 IPin** ppIPin) {
    if (ppIPin == nullptr)
        return E_POINTER;
    *ppIPin = nullptr;
    if (pMediaType == nullptr || pszPinName == nullptr)
        return E_POINTER;
    CAutoLock guard(&lock);
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    // Pins are found and deleted by name: it must tell them apart.
    if (pszPinName[0] == 0 || FindOutput(pszPinName) != nullptr ||
        std::wcscmp(input->Name(), pszPinName) == 0) {
        return E_INVALIDARG;
    }
    // The id is the pin's index in createdOutputs, which only grows, so an id is never reused;
    // OnSection and FlushSample index by it.
    const int id = static_cast<int>(createdOutputs.size());
    auto pin =
        std::make_unique<DemuxOutputPin>(this, &lock, pszPinName, CMediaType(*pMediaType), id);
    DemuxOutputPin* created = pin.get();
    {
        // Both lists change together under streamLock, so delivery never sees the pin in one list
        // and not the other.
        std::lock_guard stream(streamLock);
        createdOutputs.push_back(std::move(pin));
        outputs.push_back(created);
    }
    IncrementPinVersion();
    *ppIPin = created;
    // The reference counts on the filter, so the caller's pin keeps the whole demultiplexer alive.
    created->AddRef();
    return S_OK;
}

STDMETHODIMP Mpeg2Demultiplexer::DeleteOutputPin(LPWSTR pszPinName) {
    if (pszPinName == nullptr)
        return E_POINTER;
    CAutoLock guard(&lock);
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    DemuxOutputPin* pin = FindOutput(pszPinName);
    if (pin == nullptr)
        return VFW_E_NOT_FOUND;
    // Both ends, so the peer lets go of the pin (and of this filter).
    if (IPin* peer = pin->GetConnected()) {
        peer->Disconnect();
        pin->Disconnect();
    }
    {
        // Each PID still mapped to this pin is unmapped from sections and reset to -1, so no more
        // sections are assembled for it.
        std::lock_guard stream(streamLock);
        for (size_t pid = 0; pid < outputOfPid.size(); ++pid) {
            if (outputOfPid[pid] == pin->Id()) {
                sections.UnmapPid(static_cast<uint16_t>(pid));
                outputOfPid[pid] = -1;
            }
        }
        // The object stays in createdOutputs; the flag makes a later MapPID through a reference
        // still held fail.
        std::erase(outputs, pin);
        pin->deleted = true;
    }
    IncrementPinVersion();
    return S_OK;
}

// All PIDs are checked before anything changes, so one bad PID in the list leaves every mapping as
// it was. A PID mapped elsewhere is simply overwritten.
HRESULT Mpeg2Demultiplexer::MapPids(DemuxOutputPin* pin, ULONG count, const ULONG* pids) {
    if (count == 0)
        return E_INVALIDARG;
    for (ULONG i = 0; i < count; ++i) {
        if (pids[i] > kMaxPid)
            return E_INVALIDARG;
    }
    std::lock_guard stream(streamLock);
    // Checked under streamLock, which DeleteOutputPin also holds while unmapping, so no mapping
    // lands on a pin after it was deleted.
    if (pin->deleted)
        return E_UNEXPECTED;
    for (ULONG i = 0; i < count; ++i) {
        const auto pid = static_cast<uint16_t>(pids[i]);
        sections.MapPid(pid, pin->Id());
        outputOfPid[pid] = pin->Id();
    }
    return S_OK;
}

HRESULT Mpeg2Demultiplexer::ReceiveStream(IMediaSample* pSample) {
    std::lock_guard stream(streamLock);
    // Checked under streamLock, so a Receive cannot overlap Stop's reset.
    HRESULT hr = input->CheckStreaming();
    if (FAILED(hr))
        return hr;
    BYTE* data = nullptr;
    const LONG length = pSample->GetActualDataLength();
    // An empty or unreadable sample is accepted and ignored rather than failing the upstream pin.
    if (length <= 0 || FAILED(pSample->GetPointer(&data)) || data == nullptr)
        return S_OK;
    framer.Push(data, static_cast<size_t>(length));
    // Flushing here sends out whatever this chunk completed before Receive returns.
    FlushSample();
    return S_OK;
}

HRESULT Mpeg2Demultiplexer::EndOfStream() {
    std::lock_guard stream(streamLock);
    HRESULT hr = input->CheckStreaming();
    if (FAILED(hr))
        return hr;
    // Lets the framer process its remaining bytes, so sections they complete still go out.
    framer.End();
    FlushSample();
    sections.Reset();  // a section cut off by the end is never delivered
    for (DemuxOutputPin* pin : outputs) {
        if (pin->IsConnected())
            pin->DeliverEndOfStream();
    }
    return S_OK;
}

void Mpeg2Demultiplexer::OnSection(int output, const uint8_t* section, size_t length) {
    DemuxOutputPin* pin = createdOutputs[static_cast<size_t>(output)].get();
    if (!pin->IsConnected())
        return;
    // Example: 60 KiB of output 2 are pending and a 6 KiB section of output 2 arrives; 66 KiB
    // exceeds the limit, so the 60 KiB go out first. A section larger than the limit finds the
    // sample empty and forms a sample on its own.
    if (output != sampleOutput || sample.size() + length > kMaxSampleBytes)
        FlushSample();
    sampleOutput = output;
    sample.insert(sample.end(), section, section + length);
}

void Mpeg2Demultiplexer::FlushSample() {
    if (sample.empty())
        return;
    // The sample only points at `sample`'s bytes, which stay untouched until Deliver returns and
    // are cleared afterwards.
    CMemorySample media(sample.data(), static_cast<LONG>(sample.size()));
    // A receiver's failure is its own: the other outputs and later samples go on.
    createdOutputs[static_cast<size_t>(sampleOutput)]->Deliver(&media);
    sample.clear();
}

void Mpeg2Demultiplexer::ResetStream() {
    // Replaced with a new framer, which starts without any partial packet.
    framer = PacketFramer(
        [this](const uint8_t* packets, size_t count) { sections.Feed(packets, count); });
    sections.Reset();
    sample.clear();
    sampleOutput = -1;
}

ClassRegistration RegisterDemultiplexerClass() {
    return RegisterComClass(CLSID_MPEG2Demultiplexer, MakeClassFactory<Mpeg2Demultiplexer>());
}
