#pragma once
// The event information table (table ids 0x4E to 0x6F) as records: the section's head and its
// events, each with its fixed fields and a view of its descriptor loop.

#include <cstdint>

#include "base/ByteReader.h"

struct EitHeadRecord {
    uint8_t tableId = 0;
    uint16_t serviceId = 0;
    uint8_t versionNumber = 0;
    bool currentNext = false;
    uint8_t sectionNumber = 0;
    uint8_t lastSectionNumber = 0;
    uint16_t transportStreamId = 0;
    uint16_t originalNetworkId = 0;
    uint8_t segmentLastSectionNumber = 0;
    uint8_t lastTableId = 0;
};

struct EitEventRecord {
    uint16_t eventId = 0;
    const uint8_t* startTime = nullptr;  // 5 bytes: MJD, then hours, minutes, seconds in BCD
    const uint8_t* duration = nullptr;   // 3 bytes: hours, minutes, seconds in BCD
    uint8_t runningStatus = 0;
    bool freeCaMode = false;
    ByteReader descriptors;
};

class EitReader {
public:
    // `section` holds `totalLength` bytes, CRC included. A section too short for its header and
    // CRC is not Ok and has no events.
    EitReader(const uint8_t* section, int32_t totalLength);

    bool Ok() const { return ok; }
    const EitHeadRecord& Head() const { return head; }
    // The next event. False at the end of the event loop, and from an event that is cut off or
    // whose descriptor loop runs past the event loop on: it and the rest are dropped.
    bool Next(EitEventRecord& event);

private:
    EitHeadRecord head;
    ByteReader loop;
    bool ok = false;
};

// True for the present/following tables (0x4E, 0x4F), false for the schedule tables.
constexpr bool IsPresentFollowingTable(uint8_t tableId) {
    return tableId == 0x4E || tableId == 0x4F;
}
