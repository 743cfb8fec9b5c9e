/*
 * A one-pin renderer whose pin passes each received sample through a packet framer into a section
 * demultiplexer, recording every completed section of PIDs 0x11 and 0x12 with the clock's reading.
 * The pin's mutex guards the recorder and the counters. Every accessor takes that mutex and
 * returns a copy, and each change wakes the condition variable the WaitFor methods sleep on.
 * SectionsOf runs the same Recorder over a whole capture, so its output can be compared with what
 * the sink recorded.
 */
#include "support/SectionRecordingSink.h"

#include <chrono>

#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/BaseInputPin.h"
#include "platform/ts/PacketFramer.h"
#include "platform/ts/SectionDemux.h"

namespace {

// Frames bytes and records the sections of 0x11 and 0x12.
class Recorder {
public:
    // Members are built in declaration order: clock, then demux, then framer, whose callback feeds
    // demux. The section callback writes this->clock because a bare clock here would name the
    // constructor parameter, which has been moved from by then.
    explicit Recorder(std::function<int64_t()> clock)
        : clock(std::move(clock)),
          demux([this](int, uint16_t pid, const uint8_t* section, size_t length) {
              sections.push_back({pid, sibuild::Bytes(section, section + length),
                                  this->clock ? this->clock() : 0});
          }),
          framer([this](const uint8_t* packets, size_t count) { demux.Feed(packets, count); }) {
        demux.MapPid(0x11, 0);
        demux.MapPid(0x12, 0);
    }
    void Push(const uint8_t* data, size_t size) { framer.Push(data, size); }
    void End() { framer.End(); }

    std::vector<RecordedSection> sections;

private:
    std::function<int64_t()> clock;
    SectionDemux demux;
    PacketFramer framer;
};

}  // namespace

class SectionRecordingSink::Pin : public CBaseInputPin {
public:
    Pin(SectionRecordingSink* filter, CCritSec* lock, std::function<int64_t()> clock)
        : CBaseInputPin(NAME("SectionRecordingPin"), filter, lock, nullptr, L"Input"),
          recorder(std::move(clock)) {}

    HRESULT CheckMediaType(const CMediaType* pmt) override {
        // Only the major type is compared, so any subtype is accepted; S_FALSE turns the
        // connection down.
        return *pmt->Type() == MEDIATYPE_Stream ? S_OK : S_FALSE;
    }

    // Samples are taken whatever the filter's state, so that nothing is lost to the order in
    // which a graph stops its filters.
    STDMETHODIMP Receive(IMediaSample* sample) override {
        if (sample == nullptr)
            return E_POINTER;
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        const LONG length = sample->GetActualDataLength();
        std::function<void()> hook;
        {
            std::lock_guard guard(mutex);
            // An empty sample adds no bytes, but it is still counted as a sample and still runs
            // the hook.
            if (length > 0) {
                recorder.Push(data, static_cast<size_t>(length));
                bytes += static_cast<size_t>(length);
            }
            ++samples;
            // The hook is copied under the lock and run after the lock is released. It can
            // therefore call Sections, the counters or SetOnReceive without deadlocking on this
            // non-recursive mutex.
            hook = onReceive;
        }
        // Notified after unlocking, so woken waiters can take the mutex at once.
        changed.notify_all();
        if (hook)
            hook();
        return S_OK;
    }

    STDMETHODIMP EndOfStream() override {
        {
            std::lock_guard guard(mutex);
            recorder.End();
            // Every end of stream is counted, so WaitForEndsOfStream(2) needs two. The framer's
            // End runs under the same lock as Push.
            ++endsOfStream;
        }
        changed.notify_all();
        return S_OK;
    }

    template <typename Predicate>
    bool WaitFor(int timeoutMs, Predicate done) {
        std::unique_lock guard(mutex);
        // The predicate is checked under the mutex, both before sleeping and on each wakeup. On
        // timeout the call returns the predicate's current value.
        return changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), done);
    }

    std::mutex mutex;
    std::condition_variable changed;
    Recorder recorder;
    size_t bytes = 0;
    size_t samples = 0;
    int endsOfStream = 0;
    std::function<void()> onReceive;
};

ComPtr<SectionRecordingSink> SectionRecordingSink::Create(std::function<int64_t()> clock) {
    return ComPtr<SectionRecordingSink>(new SectionRecordingSink(std::move(clock)));
}

SectionRecordingSink::SectionRecordingSink(std::function<int64_t()> clock)
    : CBaseFilter(NAME("SectionRecordingSink"), nullptr, &lock, GUID_NULL),
      pin(std::make_unique<Pin>(this, &lock, std::move(clock))) {}

SectionRecordingSink::~SectionRecordingSink() = default;

int SectionRecordingSink::GetPinCount() {
    return 1;
}

CBasePin* SectionRecordingSink::GetPin(int n) {
    // Only index 0 answers; any other index, negative ones included, gives null.
    return n == 0 ? pin.get() : nullptr;
}

IPin* SectionRecordingSink::InputPin() {
    return pin.get();
}

void SectionRecordingSink::SetOnReceive(std::function<void()> hook) {
    std::lock_guard guard(pin->mutex);
    pin->onReceive = std::move(hook);
}

// Returns a copy, so the caller can read it while deliveries keep appending.
std::vector<RecordedSection> SectionRecordingSink::Sections() {
    std::lock_guard guard(pin->mutex);
    return pin->recorder.sections;
}

size_t SectionRecordingSink::BytesReceived() {
    std::lock_guard guard(pin->mutex);
    return pin->bytes;
}

size_t SectionRecordingSink::SamplesReceived() {
    std::lock_guard guard(pin->mutex);
    return pin->samples;
}

int SectionRecordingSink::EndsOfStream() {
    std::lock_guard guard(pin->mutex);
    return pin->endsOfStream;
}

bool SectionRecordingSink::WaitForBytes(size_t count, int timeoutMs) {
    return pin->WaitFor(timeoutMs, [&] { return pin->bytes >= count; });
}

bool SectionRecordingSink::WaitForEndsOfStream(int count, int timeoutMs) {
    return pin->WaitFor(timeoutMs, [&] { return pin->endsOfStream >= count; });
}

bool SectionRecordingSink::WaitForSamples(size_t count, int timeoutMs) {
    return pin->WaitFor(timeoutMs, [&] { return pin->samples >= count; });
}

std::vector<RecordedSection> SectionsOf(const sibuild::Bytes& capture) {
    // With an empty clock every section's time is 0, which matches WithoutTimes applied to the
    // sink's sections.
    Recorder recorder({});
    recorder.Push(capture.data(), capture.size());
    recorder.End();
    return std::move(recorder.sections);
}

std::vector<RecordedSection> WithoutTimes(std::vector<RecordedSection> sections) {
    for (RecordedSection& s : sections)
        s.now = 0;
    return sections;
}
