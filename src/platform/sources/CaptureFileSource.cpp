#include "platform/sources/CaptureFileSource.h"


#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "platform/sources/TimeTableTracker.h"
#include "platform/ts/PacketFramer.h"

namespace {

// A bind is reported right after the graph's unterminated "Loading filter" text, so the line
// starts on a line of its own.
void Report(const std::string& path, const char* reason) {
    std::printf("\nCapture file %s: %s\n", path.c_str(), reason);
}

// Whether the demultiplexer's framer finds at least one packet in these bytes.
bool HoldsTransportPackets(const uint8_t* data, size_t size) {
    bool found = false;
    PacketFramer framer([&found](const uint8_t*, size_t) { found = true; });
    framer.Push(data, size);
    framer.End();
    return found;
}

}  // namespace

std::shared_ptr<CaptureFileSource> CaptureFileSource::Open(
    const std::string& path, std::shared_ptr<CaptureTime> clock,
    std::shared_ptr<EndOfCaptureSignal> endOfCapture) {
    std::string error;
    std::unique_ptr<ReadOnlyFile> file = ReadOnlyFile::Open(path, error);
    if (!file) {
        Report(path, error.c_str());
        return nullptr;
    }
    std::vector<uint8_t> probe(kProbeSize);
    size_t have = 0;
    while (have < probe.size()) {
        const int64_t n = file->ReadAt(probe.data() + have, probe.size() - have, have, error);
        if (n < 0) {
            Report(path, error.c_str());
            return nullptr;
        }
        if (n == 0)
            break;
        have += static_cast<size_t>(n);
    }
    if (have == 0) {
        Report(path, "not a transport stream (the file is empty)");
        return nullptr;
    }
    // Said, but not fatal: a recording may start with junk and carry its packets later, and
    // a file without any still ends the run in order with an empty guide.
    if (!HoldsTransportPackets(probe.data(), have))
        Report(path, "no packets in its first 16 KiB; reading on");
    file->HintSequential();
    return std::make_shared<CaptureFileSource>(std::move(file), path, std::move(clock),
                                               std::move(endOfCapture));
}

CaptureFileSource::CaptureFileSource(std::unique_ptr<ReadOnlyFile> file, std::string path, std::shared_ptr<CaptureTime> clock,
                                     std::shared_ptr<EndOfCaptureSignal> endOfCapture)
    : file(std::move(file)),
      path(std::move(path)),
      clock(std::move(clock)),
      endOfCapture(std::move(endOfCapture)) {}

CaptureFileSource::~CaptureFileSource() = default;

HRESULT CaptureFileSource::Tune(const TuneParameters&) {
    return S_OK;
}

HRESULT CaptureFileSource::GetSignalStatistics(SignalStatistics& statistics) {
    statistics = {true, 100, 100};
    return S_OK;
}

CaptureFileSource::Read CaptureFileSource::ReadChunk(uint8_t* buffer, uint64_t offset, size_t& size,
                                                     std::string& error) {
    const int64_t n = file->ReadAt(buffer, kChunkSize, offset, error);
    if (n < 0)
        return Read::Failed;
    size = static_cast<size_t>(n);
    return n == 0 ? Read::End : Read::Data;
}

bool CaptureFileSource::FindFirstTime(std::stop_token stop, uint8_t* buffer) {
    clock->Clear();
    TimeTableTracker tracker;
    uint64_t offset = 0;
    size_t size = 0;
    std::string error;
    // A read error here shows again, and is reported, when the replay reads the same bytes.
    while (ReadChunk(buffer, offset, size, error) == Read::Data) {
        if (stop.stop_requested())
            return false;
        tracker.Push(buffer, size);
        if (tracker.First()) {
            clock->Set(*tracker.First());
            return true;
        }
        offset += size;
    }
    tracker.End();
    if (tracker.First())
        clock->Set(*tracker.First());
    else if (!toldNoTime.exchange(true))
        std::printf("No TDT or TOT in the capture: the programme window follows the system clock.\n");
    return !stop.stop_requested();
}

// One read of the capture on its way from the reader thread to the streaming thread.
struct CaptureFileSource::Chunk {
    std::unique_ptr<uint8_t[]> bytes{new uint8_t[kChunkSize]};
    size_t size = 0;
    uint64_t offset = 0;  // in the capture
    Read read = Read::Data;
    std::string error;                           // Failed: the system's reason
    std::vector<TimeTableTracker::Mark> marks;   // Data: the time tables these bytes complete
    std::optional<int64_t> lastTime;             // End, Failed: the latest the rest completes
};

void CaptureFileSource::ReadAhead(ReadAheadRing<Chunk>& ring, TimeTableTracker* tracker) {
    uint64_t offset = 0;
    for (;;) {
        Chunk* chunk = ring.NextFree();
        if (chunk == nullptr)
            return;  // the replay stopped
        chunk->offset = offset;
        chunk->read = ReadChunk(chunk->bytes.get(), offset, chunk->size, chunk->error);
        chunk->marks.clear();
        chunk->lastTime.reset();
        // The time tables are followed here, so the streaming thread frames each packet once.
        if (tracker && chunk->read == Read::Data) {
            tracker->Push(chunk->bytes.get(), chunk->size);
            chunk->marks.assign(tracker->Marks().begin(), tracker->Marks().end());
        } else if (tracker) {
            tracker->End();
            chunk->lastTime = tracker->Last();
        }
        const bool more = chunk->read == Read::Data;
        ring.Publish(!more);
        if (!more)
            return;
        offset += chunk->size;
    }
}

void CaptureFileSource::Stream(std::stop_token stop, TransportStreamSink& sink) {
    if (clock) {
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[kChunkSize]);
        if (!FindFirstTime(stop, buffer.get()))
            return;
    }
    std::unique_ptr<TimeTableTracker> tracker;
    if (clock)
        tracker = std::make_unique<TimeTableTracker>();
    // The next chunks are read on a second thread while this one hands the last ones down.
    ReadAheadRing<Chunk> ring(kReadAheadChunks);
    std::jthread reader([this, &ring, &tracker] { ReadAhead(ring, tracker.get()); });
    // Whichever way the replay ends, the reader stops taking chunks before it is joined.
    struct CloseRing {
        ReadAheadRing<Chunk>& ring;
        ~CloseRing() { ring.Close(); }
    } closeRing{ring};
    for (;;) {
        if (stop.stop_requested())
            return;
        Chunk* chunk = ring.NextFilled();
        if (chunk == nullptr)
            return;
        if (chunk->read != Read::Data) {
            // A read error ends the replay as the end of the file does: nothing more can come.
            if (chunk->read == Read::Failed)
                std::printf("Capture file %s: %s\n", path.c_str(), chunk->error.c_str());
            if (chunk->lastTime)
                clock->Set(*chunk->lastTime);
            break;
        }
        if (tracker)
            DeliverWithStreamClock(chunk->bytes.get(), chunk->size, chunk->offset, chunk->marks,
                                   *clock, sink);
        else
            sink.DeliverBytes(chunk->bytes.get(), chunk->size);
        ring.Release();
    }
    sink.DeliverEndOfStream();
    if (endOfCapture)
        endOfCapture->Fire();
}

void DeliverWithStreamClock(const uint8_t* data, size_t size, uint64_t start,
                            const std::vector<TimeTableTracker::Mark>& marks, CaptureTime& clock,
                            TransportStreamSink& sink) {
    // For each time table the bytes complete, the mark tells how far the demultiplexer must be
    // fed to have delivered the packet that completed it. The bytes up to there go down first,
    // then the clock moves.
    size_t delivered = 0;
    for (const TimeTableTracker::Mark& mark : marks) {
        const size_t cut =
            mark.readyAt <= start
                ? 0
                : static_cast<size_t>(std::min<uint64_t>(mark.readyAt - start, size));
        if (cut > delivered) {
            sink.DeliverBytes(data + delivered, cut - delivered);
            delivered = cut;
        }
        clock.Set(mark.utcSeconds);
    }
    if (delivered < size)
        sink.DeliverBytes(data + delivered, size - delivered);
}
