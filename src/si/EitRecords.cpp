/*
 * Defines EitReader out of line: the constructor reads the fixed 14-byte EIT header, and Next
 * walks the event loop that follows it, up to the CRC.
 */
#include "si/EitRecords.h"

namespace {

constexpr int32_t kHeaderLength = 14;  // table_id up to last_table_id
constexpr int32_t kCrcLength = 4;

}  // namespace

EitReader::EitReader(const uint8_t* section, int32_t totalLength) {
    if (totalLength < kHeaderLength + kCrcLength)
        return;
    // Leaving out the last four bytes keeps the CRC out of the event loop that Rest takes below.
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

bool EitReader::Next(EitEventRecord& event) {
    if (loop.Remaining() == 0)
        return false;
    event.eventId = loop.U16();
    event.startTime = loop.Bytes(5).data();
    event.duration = loop.Bytes(3).data();
    const uint16_t statusAndLength = loop.U16();
    // The top three bits are running_status, bit 12 free_CA_mode and the low twelve the loop
    // length; e.g. 0x8123 gives status 4, free CA off, 0x123 descriptor bytes.
    event.runningStatus = static_cast<uint8_t>(statusAndLength >> 13);
    event.freeCaMode = (statusAndLength & 0x1000) != 0;
    event.descriptors = loop.Scope(statusAndLength & 0x0FFF);
    return loop.Ok();
}
