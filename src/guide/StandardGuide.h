#pragma once
// The standard profile: a guide that follows XMLTV's DTD and the broadcast standard's meaning
// of every field, held in memory while the run lasts and written whole at its end.
//
// - Services are known by (original_network_id, transport_stream_id, service_id), from the
//   SDTs of the actual and other transport streams. A later version of the SDT that first named
//   a service updates it.
// - A channel is a television or radio service (any coding) whose running status is not
//   "not running"; with the bouquet, only the services "Yes Bouquet 1" numbers, the first
//   number each gets being the one it keeps.
// - Events of channels are kept by (service, event_id): a copy from the same table with another
//   version replaces the one held, a present/following copy replaces a schedule copy, and
//   repetitions cost one lookup. Events with an undefined start, no duration, a stop outside
//   the time window (taken when the copy is read) or no title are kept as known, not shown.
// - News, for the idle check: a new service or a change to one, a new bouquet number, a new
//   event, or a replacing copy that changes the programme.
// - Sections that are not yet valid (current_next_indicator 0) are left for later.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/SystemUtcNow.h"
#include "guide/EventIndex.h"
#include "guide/ProgrammeChildren.h"
#include "si/SectionConsumer.h"
#include "text/TextCharset.h"

struct StandardSettings {
    bool bouquet = false;  // channels and their numbers from the bouquet ([Tuner] BAT)
    TextCharset defaultCharset = kDefaultTextCharset;  // texts without a selector
    std::function<int64_t()> now = SystemUtcNow;       // for the programme time window
};

class StandardGuide : public SectionConsumer {
public:
    explicit StandardGuide(StandardSettings settings);

    bool TakeSdtSection(const uint8_t* section, int32_t totalLength) override;
    bool TakeBatSection(const uint8_t* section) override;
    bool TakeEitSection(const uint8_t* section, int32_t totalLength) override;

    // Every channel with at least one programme, in channel order (the bouquet's numbers, else
    // network, transport stream and service), then their programmes grouped by channel and
    // sorted by start. A channel without a programme is left out: a guide that lists it fails
    // XMLTV's own validation.
    void WriteHeld(FILE* stream) override;

    uint32_t ChannelCount() const override { return channelsShown.Read(); }
    uint32_t ProgrammeCount() const override { return programmesShown.Read(); }

private:
    struct Event {
        int64_t start = 0;
        int32_t duration = 0;
        uint16_t eventId = 0;
        bool shown = false;
        // Of the event's broadcast bytes (times and descriptors): a copy with the same bytes in
        // a new version of its table is the same programme, and is not decoded again.
        uint64_t broadcastHash = 0;
        std::string children;  // of the programme element, when shown

        bool SameProgramme(const Event& other) const {
            return start == other.start && duration == other.duration && shown == other.shown &&
                   children == other.children;
        }
    };
    struct Service {
        uint8_t serviceType = 0;
        uint8_t runningStatus = 0;
        uint8_t sdtTableId = 0;
        uint8_t sdtVersion = 0;
        uint32_t programmes = 0;   // events shown
        std::string displayNames;  // the display-name elements of its names
        EventIndex index;          // event_id to a place in `events`, with the copy's table
        std::vector<Event> events;
    };

    bool IsChannel(uint64_t serviceKey, const Service& service) const;
    uint16_t BouquetNumber(uint64_t serviceKey) const;
    void CountShown(Service& service, bool was, bool is);

    StandardSettings settings;
    std::unordered_map<uint64_t, Service> services;  // by network, stream, service id
    std::unordered_map<uint64_t, uint16_t> bouquetNumbers;
    ProgrammeChildren children;
    std::string rendered;  // children are rendered here, and stored at their exact size
    std::string displayNames;
    uint32_t channelTotal = 0;
    uint32_t programmeTotal = 0;
    ProgressCounter channelsShown;
    ProgressCounter programmesShown;
};
