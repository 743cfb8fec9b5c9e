/*
 * Parses a BAT section's head and bounds its two loops within the section, leaving the CRC outside
 * every loop.
 */
#include "si/BatRecords.h"

namespace {

constexpr uint8_t kBouquetNameTag = 0x47;
// table_id to last_section_number, the two loop lengths and the CRC.
constexpr size_t kMinimumSectionLength = 8 + 2 + 2 + 4;

}  // namespace

BatReader::BatReader(const uint8_t* section) {
    ByteReader length(section, 3);
    length.Skip(1);
    // section_length counts bytes after its own field, hence the 3 for table_id and the length.
    const size_t totalLength = size_t{length.Length12()} + 3;
    if (totalLength < kMinimumSectionLength)
        return;
    // Every loop ends at the latest where the CRC begins.
    ByteReader reader(section, totalLength - 4);
    reader.Skip(3);  // table_id, section_length
    head.bouquetId = reader.U16();
    const uint8_t version = reader.U8();
    // Bits 5 to 1 are the version, bit 0 current_next: 0xC3 gives version 1, current.
    head.versionNumber = (version >> 1) & 0x1F;
    head.currentNext = (version & 0x01) != 0;
    head.sectionNumber = reader.U8();
    head.lastSectionNumber = reader.U8();
    bouquetDescriptors = reader.Scope(reader.Length12());
    if (!reader.Ok())
        return;
    transportStreams = reader.Scope(reader.Length12());
    ok = true;
}

std::string_view BatReader::BouquetName() const {
    std::string_view name;
    DescriptorLoop loop(bouquetDescriptors);
    DescriptorRecord descriptor;
    // The last bouquet name descriptor wins.
    while (loop.Next(descriptor))
        if (descriptor.tag == kBouquetNameTag)
            name = descriptor.body.Text(descriptor.body.Remaining());
    return name;
}
