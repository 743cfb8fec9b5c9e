#pragma once
// The service description table (table ids 0x42 and 0x46) as records: the section's head, its
// service entries, and the name descriptors of a service.

#include <cstdint>
#include <string_view>

#include "base/ByteReader.h"
#include "si/DescriptorLoop.h"

struct SdtHeadRecord {
    uint8_t tableId = 0;
    uint16_t transportStreamId = 0;
    uint8_t versionNumber = 0;
    bool currentNext = false;
    uint8_t sectionNumber = 0;
    uint8_t lastSectionNumber = 0;
    uint16_t originalNetworkId = 0;
};

struct SdtEntryRecord {
    uint16_t serviceId = 0;
    bool eitSchedule = false;
    bool eitPresentFollowing = false;
    uint8_t runningStatus = 0;  // 1 not running, 4 running, ...
    bool freeCaMode = false;
    ByteReader descriptors;
};

// Inline, as a repeated section is walked entry by entry for one lookup each.
class SdtReader {
public:
    // `section` holds `totalLength` bytes, CRC included. A section too short for its header and
    // CRC is not Ok and has no entries.
    SdtReader(const uint8_t* section, int32_t totalLength) {
        if (totalLength < kHeaderLength + kCrcLength)
            return;
        ByteReader reader(section, kHeaderLength);
        head.tableId = reader.U8();
        reader.Skip(2);  // section_length
        head.transportStreamId = reader.U16();
        const uint8_t version = reader.U8();
        head.versionNumber = (version >> 1) & 0x1F;
        head.currentNext = (version & 0x01) != 0;
        head.sectionNumber = reader.U8();
        head.lastSectionNumber = reader.U8();
        head.originalNetworkId = reader.U16();
        // The service loop ends where the CRC begins.
        loop = ByteReader(section + kHeaderLength,
                          static_cast<size_t>(totalLength - kHeaderLength - kCrcLength));
        ok = true;
    }

    bool Ok() const { return ok; }
    const SdtHeadRecord& Head() const { return head; }
    // The next service entry. False at the end of the service loop, and from an entry whose
    // descriptor loop runs past the service loop on: it and the rest are dropped.
    bool Next(SdtEntryRecord& entry) {
        if (loop.Remaining() == 0)
            return false;
        entry.serviceId = loop.U16();
        const uint8_t flags = loop.U8();
        entry.eitSchedule = (flags & 0x02) != 0;
        entry.eitPresentFollowing = (flags & 0x01) != 0;
        const uint16_t statusAndLength = loop.U16();
        entry.runningStatus = static_cast<uint8_t>(statusAndLength >> 13);
        entry.freeCaMode = (statusAndLength & 0x1000) != 0;
        entry.descriptors = loop.Scope(statusAndLength & 0x0FFF);
        return loop.Ok();
    }

private:
    static constexpr int32_t kHeaderLength = 11;  // table_id up to reserved_future_use
    static constexpr int32_t kCrcLength = 4;

    SdtHeadRecord head;
    ByteReader loop;
    bool ok = false;
};

// One name entry of a service descriptor (head: its service_type byte) or of a multilingual
// service name descriptor (head: its ISO 639 language code).
struct ServiceNameRecord {
    std::string_view head;
    std::string_view provider;
    std::string_view name;
};

constexpr uint8_t kServiceDescriptorTag = 0x48;
constexpr uint8_t kMultilingualServiceNameTag = 0x5D;

struct ServiceDescriptorRecord {
    uint8_t tag = 0;
    uint8_t serviceType = 0;  // of the service descriptor's first entry
    // The next name entry of a service or multilingual service name descriptor; every entry
    // was checked before the record was handed out.
    bool NextName(ServiceNameRecord& entry);

    ByteReader names;
    size_t headLength = 0;
};

// The descriptors of one service entry. A service or multilingual service name descriptor
// counts only when every one of its name entries lies inside its body; a faulty one ends the
// walk (it and the rest of the loop are dropped), as does a length past the loop.
class ServiceDescriptorReader {
public:
    explicit ServiceDescriptorReader(ByteReader descriptors) : loop(descriptors) {}
    bool Next(ServiceDescriptorRecord& descriptor);

private:
    DescriptorLoop loop;
    bool ended = false;
};
