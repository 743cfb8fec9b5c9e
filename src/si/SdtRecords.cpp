#include "si/SdtRecords.h"

namespace {

constexpr int32_t kHeaderLength = 11;  // table_id up to reserved_future_use
constexpr int32_t kCrcLength = 4;
constexpr size_t kServiceTypeLength = 1;
constexpr size_t kLanguageCodeLength = 3;

bool ReadNameEntry(ByteReader& body, size_t headLength, ServiceNameRecord& entry) {
    entry.head = body.Text(headLength);
    entry.provider = body.Text(body.U8());
    entry.name = body.Text(body.U8());
    return body.Ok();
}

bool EntriesSound(ByteReader body, size_t headLength) {
    ServiceNameRecord entry;
    while (body.Remaining() > 0)
        if (!ReadNameEntry(body, headLength, entry))
            return false;
    return true;
}

}  // namespace

SdtReader::SdtReader(const uint8_t* section, int32_t totalLength) {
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

bool SdtReader::Next(SdtEntryRecord& entry) {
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

bool ServiceDescriptorRecord::NextName(ServiceNameRecord& entry) {
    return names.Remaining() > 0 && ReadNameEntry(names, headLength, entry);
}

bool ServiceDescriptorReader::Next(ServiceDescriptorRecord& descriptor) {
    DescriptorRecord raw;
    if (ended || !loop.Next(raw))
        return false;
    ended = true;  // until the descriptor proves sound
    descriptor.tag = raw.tag;
    descriptor.serviceType = 0;
    descriptor.names = ByteReader();
    descriptor.headLength = 0;
    if (raw.tag == kServiceDescriptorTag) {
        // Without even a service_type the descriptor says nothing.
        if (raw.body.Remaining() < kServiceTypeLength ||
            !EntriesSound(raw.body, kServiceTypeLength))
            return false;
        descriptor.serviceType = raw.body.Rest().U8();
        descriptor.names = raw.body;
        descriptor.headLength = kServiceTypeLength;
    } else if (raw.tag == kMultilingualServiceNameTag) {
        if (!EntriesSound(raw.body, kLanguageCodeLength))
            return false;
        descriptor.names = raw.body;
        descriptor.headLength = kLanguageCodeLength;
    }
    ended = false;
    return true;
}
