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

class SdtReader {
public:
    // `section` holds `totalLength` bytes, CRC included. A section too short for its header and
    // CRC is not Ok and has no entries.
    SdtReader(const uint8_t* section, int32_t totalLength);

    bool Ok() const { return ok; }
    const SdtHeadRecord& Head() const { return head; }
    // The next service entry. False at the end of the service loop, and from an entry whose
    // descriptor loop runs past the service loop on: it and the rest are dropped.
    bool Next(SdtEntryRecord& entry);

private:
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
