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

// Inline, as a repeated section is walked event by event for one lookup each.
class EitReader {
public:
    // `section` holds `totalLength` bytes, CRC included. A section too short for its header and
    // CRC is not Ok and has no events.
    EitReader(const uint8_t* section, int32_t totalLength) {
        if (totalLength < kHeaderLength + kCrcLength)
            return;
        ByteReader reader(section, static_cast<size_t>(totalLength - kCrcLength));
        head.tableId = reader.U8();
        reader.Skip(2);  // section_length
        head.serviceId = reader.U16();
        const uint8_t version = reader.U8();
        head.versionNumber = (version >> 1) & 0x1F;
        head.currentNext = (version & 0x01) != 0;
        head.sectionNumber = reader.U8();
        head.lastSectionNumber = reader.U8();
        head.transportStreamId = reader.U16();
        head.originalNetworkId = reader.U16();
        head.segmentLastSectionNumber = reader.U8();
        head.lastTableId = reader.U8();
        loop = reader.Rest();
        ok = true;
    }

    bool Ok() const { return ok; }
    const EitHeadRecord& Head() const { return head; }
    // The next event. False at the end of the event loop, and from an event that is cut off or
    // whose descriptor loop runs past the event loop on: it and the rest are dropped.
    bool Next(EitEventRecord& event) {
        if (loop.Remaining() == 0)
            return false;
        event.eventId = loop.U16();
        event.startTime = loop.Bytes(5).data();
        event.duration = loop.Bytes(3).data();
        const uint16_t statusAndLength = loop.U16();
        event.runningStatus = static_cast<uint8_t>(statusAndLength >> 13);
        event.freeCaMode = (statusAndLength & 0x1000) != 0;
        event.descriptors = loop.Scope(statusAndLength & 0x0FFF);
        return loop.Ok();
    }

private:
    static constexpr int32_t kHeaderLength = 14;  // table_id up to last_table_id
    static constexpr int32_t kCrcLength = 4;

    EitHeadRecord head;
    ByteReader loop;
    bool ok = false;
};

// True for the present/following tables (0x4E, 0x4F), false for the schedule tables.
constexpr bool IsPresentFollowingTable(uint8_t tableId) {
    return tableId == 0x4E || tableId == 0x4F;
}
