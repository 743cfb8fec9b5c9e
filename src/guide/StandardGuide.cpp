/*
 * Builds the in-memory guide from SI sections: SDT sections create and update services, BAT
 * sections add bouquet numbers, and EIT sections add or replace the events of services that are
 * channels. An event copy passes a table-and-version check, then a hash of its broadcast bytes,
 * before it is rendered. Each change of an event's shown flag adjusts the published totals. An EIT
 * section for a service no SDT has named yet records nothing.
 */
#include "guide/StandardGuide.h"

#include <cstring>
#include <utility>

#include "base/DvbTime.h"
#include "guide/ChannelNames.h"
#include "guide/ServiceTypes.h"
#include "si/BatRecords.h"
#include "si/EitRecords.h"
#include "si/ProgrammeWindow.h"
#include "si/SdtRecords.h"

namespace {

// running_status 1 is "not running"; undefined (0) and every other status keep a service a
// channel.
constexpr uint8_t kNotRunning = 1;

// Network in bits 32-47, stream 16-31, service 0-15: network 1, stream 2, service 3 give
// 0x100020003, and comparing keys compares those three in turn.
uint64_t ServiceKey(uint16_t originalNetworkId, uint16_t transportStreamId, uint16_t serviceId) {
    return uint64_t{originalNetworkId} << 32 | uint64_t{transportStreamId} << 16 | serviceId;
}

// All five start_time bytes 0xFF mark an undefined start; such an event is kept but never shown.
bool UndefinedStart(const uint8_t* startTime) {
    for (int i = 0; i < 5; ++i)
        if (startTime[i] != 0xFF)
            return false;
    return true;
}

// Whether a copy of an event from `tableId` at `version` takes the place of the one held.
bool Replaces(const uint8_t heldTable, uint8_t heldVersion, uint8_t tableId, uint8_t version) {
    if (tableId == heldTable)
        return version != heldVersion;
    // Present/following is the broadcaster's latest word on an event; the schedule's copy of it
    // must not take over again, or the two would replace each other on every repetition.
    return IsPresentFollowingTable(tableId) && !IsPresentFollowingTable(heldTable);
}

// Eight bytes a step, each step a bijection of the state for a given word, so that a copy that
// differs in one word always hashes differently.
uint64_t HashBytes(const uint8_t* bytes, size_t size) {
    // The size in the seed tells apart inputs that differ only by trailing zero bytes, which the
    // zero-padded last word would not.
    uint64_t hash = 0x9E3779B97F4A7C15ULL ^ size;
    uint64_t word = 0;
    for (; size >= 8; bytes += 8, size -= 8) {
        std::memcpy(&word, bytes, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDULL;
        hash ^= hash >> 32;
    }
    word = 0;
    std::memcpy(&word, bytes, size);
    hash = (hash ^ word) * 0xC4CEB9FE1A85EC53ULL;
    return hash ^ (hash >> 29);
}

// Any change to the times or the descriptors changes the hash, which lets a repeated copy in a new
// table version skip rendering.
uint64_t BroadcastHash(const EitEventRecord& event) {
    // The start time, duration and the descriptor loop stand together in the section: the
    // bytes from the start time to the loop's end.
    const uint8_t* last = event.descriptors.Position() + event.descriptors.Remaining();
    return HashBytes(event.startTime, static_cast<size_t>(last - event.startTime));
}

}  // namespace

StandardGuide::StandardGuide(StandardSettings settings)
    : settings(std::move(settings)), children(this->settings.defaultCharset) {}

uint16_t StandardGuide::BouquetNumber(uint64_t serviceKey) const {
    const auto found = bouquetNumbers.find(serviceKey);
    return found == bouquetNumbers.end() ? 0 : found->second;
}

// Asked again when writing: a service whose SDT later changes its type or status drops out, its
// events still held.
bool StandardGuide::IsChannel(uint64_t serviceKey, const Service& service) const {
    return IsTelevisionOrRadio(service.serviceType) && service.runningStatus != kNotRunning &&
           (!settings.bouquet || BouquetNumber(serviceKey) != 0);
}

// Only a change of an event's shown flag moves the totals; a service going from 0 to 1 shown
// events adds one channel, and from 1 to 0 removes it.
void StandardGuide::CountShown(Service& service, bool was, bool is) {
    if (was == is)
        return;
    if (is) {
        ++programmeTotal;
        if (service.programmes++ == 0)
            ++channelTotal;
    } else {
        --programmeTotal;
        if (--service.programmes == 0)
            --channelTotal;
    }
    channelsShown.Set(channelTotal);
    programmesShown.Set(programmeTotal);
}

bool StandardGuide::TakeSdtSection(const uint8_t* section, int32_t totalLength) {
    SdtReader reader(section, totalLength);
    if (!reader.Ok() || !reader.Head().currentNext)
        return false;
    const SdtHeadRecord& head = reader.Head();
    bool news = false;
    SdtEntryRecord entry;
    while (reader.Next(entry)) {
        const uint64_t key =
            ServiceKey(head.originalNetworkId, head.transportStreamId, entry.serviceId);
        auto [it, inserted] = services.try_emplace(key);
        Service& service = it->second;
        // The table that named the service first speaks for it, each version once.
        if (!inserted &&
            (service.sdtTableId != head.tableId || service.sdtVersion == head.versionNumber))
            continue;
        uint8_t serviceType = 0;
        ReadChannelNames(entry.descriptors, settings.defaultCharset, serviceType, displayNames);
        const bool changed = inserted || serviceType != service.serviceType ||
                             entry.runningStatus != service.runningStatus ||
                             displayNames != service.displayNames;
        service.sdtTableId = head.tableId;
        service.sdtVersion = head.versionNumber;
        service.serviceType = serviceType;
        service.runningStatus = entry.runningStatus;
        if (changed)
            service.displayNames.swap(displayNames);
        news |= changed;
    }
    return news;
}

bool StandardGuide::TakeBatSection(const uint8_t* section) {
    if (!settings.bouquet)
        return false;
    BatReader reader(section);
    if (!reader.Ok() || !reader.Head().currentNext ||
        reader.BouquetName() != kHarvestedBouquetName)
        return false;
    bool news = false;
    BatStreamRecord stream;
    while (reader.Next(stream)) {
        ChannelListReader entries(stream.descriptors);
        ChannelListRecord entry;
        while (entries.Next(entry)) {
            if (entry.channelNumber == 0)
                continue;  // numbers nothing
            const uint64_t key =
                ServiceKey(stream.originalNetworkId, stream.transportStreamId, entry.serviceId);
            // try_emplace keeps the first number a service gets; a later one is dropped and is no
            // news.
            news |= bouquetNumbers.try_emplace(key, entry.channelNumber).second;
        }
    }
    return news;
}

bool StandardGuide::TakeEitSection(const uint8_t* section, int32_t totalLength) {
    EitReader reader(section, totalLength);
    if (!reader.Ok() || !reader.Head().currentNext)
        return false;
    const EitHeadRecord& head = reader.Head();
    const uint64_t serviceKey =
        ServiceKey(head.originalNetworkId, head.transportStreamId, head.serviceId);
    const auto found = services.find(serviceKey);
    // Nothing is recorded for a service that is not (yet) a channel: a later repetition of the
    // table brings its events again.
    if (found == services.end() || !IsChannel(serviceKey, found->second))
        return false;
    Service& service = found->second;

    bool news = false;
    EitEventRecord record;
    while (reader.Next(record)) {
        bool added = false;
        // Positions are one-based: a new event is given the size plus one, the place emplace_back
        // gives it, hence the minus one below.
        EventIndex::Slot& slot = service.index.FindOrAdd(
            record.eventId, static_cast<uint32_t>(service.events.size() + 1), added);
        if (added)
            service.events.emplace_back().eventId = record.eventId;
        else if (!Replaces(slot.tableId, slot.version, head.tableId, head.versionNumber))
            continue;
        // Table and version are recorded before the hash check, so repeats of an identical copy
        // are turned away by Replaces at once.
        slot.tableId = head.tableId;
        slot.version = head.versionNumber;
        Event& held = service.events[slot.position - 1];
        const uint64_t broadcastHash = BroadcastHash(record);
        if (!added && broadcastHash == held.broadcastHash)
            continue;
        Event copy;
        copy.eventId = record.eventId;
        copy.broadcastHash = broadcastHash;
        copy.start = UtcSecondsFromDvbTime(record.startTime);
        copy.duration = static_cast<int32_t>(SecondsFromDvbDuration(record.duration));
        // Render comes last in the chain, so it runs only for a copy with a start, a duration and
        // a stop inside the window; the window is not judged again until a changed copy arrives.
        copy.shown = !UndefinedStart(record.startTime) && copy.duration > 0 &&
                     InProgrammeWindow(copy.start + copy.duration, settings.now()) &&
                     children.Render(record.descriptors, rendered);
        if (copy.shown)
            copy.children.assign(rendered);
        // A new hash with the same programme updates only the hash: no news, and the counters stay
        // untouched.
        if (!added && held.SameProgramme(copy)) {
            held.broadcastHash = broadcastHash;
            continue;
        }
        news = true;
        CountShown(service, held.shown, copy.shown);
        held = std::move(copy);
    }
    return news;
}
