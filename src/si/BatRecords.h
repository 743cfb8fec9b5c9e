#pragma once
// The bouquet association table (table id 0x4A) as records: the section's head, the bouquet's
// name, its transport stream entries and their channel list entries (tag 0xE2).

#include <cstdint>
#include <string_view>

#include "base/ByteReader.h"
#include "si/DescriptorLoop.h"

// The one bouquet the harvest numbers its channels from.
constexpr std::string_view kHarvestedBouquetName = "Yes Bouquet 1";

struct BatHeadRecord {
    uint16_t bouquetId = 0;
    uint8_t versionNumber = 0;
    bool currentNext = false;
    uint8_t sectionNumber = 0;
    uint8_t lastSectionNumber = 0;
};

struct BatStreamRecord {
    uint16_t transportStreamId = 0;
    uint16_t originalNetworkId = 0;
    ByteReader descriptors;
};

class BatReader {
public:
    // The section's extent comes from its own section_length; the caller guarantees that many
    // bytes. A section too short for its header, loop lengths and CRC, or whose bouquet
    // descriptor loop runs past it, is not Ok and has no entries.
    explicit BatReader(const uint8_t* section);

    bool Ok() const { return ok; }
    const BatHeadRecord& Head() const { return head; }
    // The body of the last bouquet name descriptor (0x47), raw; a descriptor whose length runs
    // past the loop ends the search, keeping what came before it.
    std::string_view BouquetName() const;
    // The next transport stream entry. False at the end of the loop (also when its length runs
    // past the section), and from an entry whose descriptors run past the loop on.
    bool Next(BatStreamRecord& stream) {
        if (transportStreams.Remaining() == 0)
            return false;
        stream.transportStreamId = transportStreams.U16();
        stream.originalNetworkId = transportStreams.U16();
        stream.descriptors = transportStreams.Scope(transportStreams.Length12());
        return transportStreams.Ok();
    }

private:
    BatHeadRecord head;
    ByteReader bouquetDescriptors;
    ByteReader transportStreams;
    bool ok = false;
};

struct ChannelListRecord {
    uint16_t serviceId = 0;
    uint16_t channelNumber = 0;
};

// The entries of every channel list descriptor (0xE2) of one transport stream entry, in order:
// four bytes each, one to three bytes left over at a descriptor's end hold none.
class ChannelListReader {
public:
    explicit ChannelListReader(ByteReader descriptors) : loop(descriptors) {}
    bool Next(ChannelListRecord& entry) {
        while (entries.Remaining() < 4) {
            DescriptorRecord descriptor;
            do {
                if (!loop.Next(descriptor))
                    return false;
            } while (descriptor.tag != kChannelListTag);
            entries = descriptor.body;
        }
        entry.serviceId = entries.U16();
        entry.channelNumber = entries.U16();
        return true;
    }

private:
    static constexpr uint8_t kChannelListTag = 0xE2;

    DescriptorLoop loop;
    ByteReader entries;
};
