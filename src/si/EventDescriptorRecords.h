#pragma once
// The descriptor loop of one EIT event as records: short event, extended event (with its
// items), component, content, parental rating, and the private descriptor 0xCE; other tags
// come as their tag and body.
//
// Inner lengths (name and text lengths, length_of_items) and fixed fields are bounded by the
// descriptor loop, not by descriptor_length: a descriptor is faulty only when a byte its
// reading needs lies past the end of the loop, and a faulty descriptor ends the walk (it and
// the rest of the loop are dropped). A record whose reading went past its own
// descriptor_length, while staying inside the loop, says so in `withinDescriptor`: a reader
// that takes descriptor_length as the bound may ignore it.

#include <cstdint>
#include <string_view>

#include "base/ByteReader.h"
#include "si/DescriptorLoop.h"

constexpr uint8_t kShortEventTag = 0x4D;
constexpr uint8_t kExtendedEventTag = 0x4E;
constexpr uint8_t kComponentTag = 0x50;
constexpr uint8_t kContentTag = 0x54;
constexpr uint8_t kParentalRatingTag = 0x55;
constexpr uint8_t kPrivateUrlTag = 0xCE;

struct ShortEventRecord {
    std::string_view language;  // three bytes as broadcast
    std::string_view name;
    std::string_view text;
};

struct ExtendedEventRecord {
    uint8_t descriptorNumber = 0;
    uint8_t lastDescriptorNumber = 0;
    std::string_view language;
    ByteReader items;  // length_of_items bytes; see ExtendedItemReader
    std::string_view text;
};

struct ExtendedItemRecord {
    std::string_view description;
    std::string_view item;
};

// The items of an extended event descriptor; an item running past the items ends them.
class ExtendedItemReader {
public:
    explicit ExtendedItemReader(ByteReader items) : items(items) {}
    bool Next(ExtendedItemRecord& entry) {
        if (items.Remaining() == 0)
            return false;
        entry.description = items.Text(items.U8());
        entry.item = items.Text(items.U8());
        return items.Ok();
    }

private:
    ByteReader items;
};

struct ComponentRecord {
    uint8_t streamContentExt = 0;  // high nibble of the first byte
    uint8_t streamContent = 0;     // low nibble
    uint8_t componentType = 0;
    uint8_t componentTag = 0;
    std::string_view language;  // empty when the loop ends before it
    std::string_view text;      // the rest of the body, when the body holds the fixed fields
    // How many of the six fixed bytes (stream content to language) the loop holds.
    uint8_t fixedBytes = 0;
};

struct ContentRecord {
    uint8_t nibbles = 0;  // content_nibble_level_1 << 4 | content_nibble_level_2
    uint8_t userByte = 0;
    uint8_t Level1() const { return nibbles >> 4; }
};

// The two-byte entries of a content descriptor's body; an odd last byte holds none.
class ContentReader {
public:
    explicit ContentReader(ByteReader body) : body(body) {}
    bool Next(ContentRecord& entry) {
        if (body.Remaining() < 2)
            return false;
        entry.nibbles = body.U8();
        entry.userByte = body.U8();
        return true;
    }

private:
    ByteReader body;
};

struct RatingRecord {
    std::string_view countryCode;  // three bytes as broadcast
    uint8_t rating = 0;
};

// The four-byte entries of a parental rating descriptor's body; a partial last one holds none.
class RatingReader {
public:
    explicit RatingReader(ByteReader body) : body(body) {}
    bool Next(RatingRecord& entry) {
        if (body.Remaining() < 4)
            return false;
        entry.countryCode = body.Text(3);
        entry.rating = body.U8();
        return true;
    }

private:
    ByteReader body;
};

// The tag and body (descriptor_length bytes: content, parental rating, 0xCE, other tags) are
// the DescriptorRecord's.
struct EventDescriptorRecord : DescriptorRecord {
    bool withinDescriptor = true;
    ShortEventRecord shortEvent;        // tag 0x4D
    ExtendedEventRecord extendedEvent;  // tag 0x4E
    ComponentRecord component;          // tag 0x50
};

// Inline, as a programme's descriptors are read one after the other for every new event.
class EventDescriptorReader {
public:
    explicit EventDescriptorReader(ByteReader descriptors) : loop(descriptors) {}

    bool Next(EventDescriptorRecord& descriptor) {
        if (ended || !loop.Next(descriptor))
            return false;
        descriptor.withinDescriptor = true;
        bool sound = true;
        switch (descriptor.tag) {
            case kShortEventTag:
                sound = ReadShortEvent(descriptor, descriptor);
                break;
            case kExtendedEventTag:
                sound = ReadExtendedEvent(descriptor, descriptor);
                break;
            case kComponentTag:
                sound = ReadComponent(descriptor, descriptor);
                break;
            default:
                break;
        }
        ended = !sound;
        return sound;
    }

private:
    static constexpr size_t kComponentFixedBytes = 6;

    // Whether the reading, now at `fields`, stayed inside the descriptor's own length.
    static bool Within(const DescriptorRecord& raw, const ByteReader& fields) {
        return static_cast<size_t>(fields.Position() - raw.fields.Position()) <=
               raw.body.Remaining();
    }

    static bool ReadShortEvent(const DescriptorRecord& raw, EventDescriptorRecord& out) {
        ByteReader fields = raw.fields;
        ShortEventRecord& record = out.shortEvent;
        record.language = fields.Text(3);
        record.name = fields.Text(fields.U8());
        record.text = fields.Text(fields.U8());
        out.withinDescriptor = Within(raw, fields);
        return fields.Ok();
    }

    static bool ReadExtendedEvent(const DescriptorRecord& raw, EventDescriptorRecord& out) {
        ByteReader fields = raw.fields;
        ExtendedEventRecord& record = out.extendedEvent;
        const uint8_t numbers = fields.U8();
        record.descriptorNumber = numbers >> 4;
        record.lastDescriptorNumber = numbers & 0x0F;
        record.language = fields.Text(3);
        record.items = fields.Scope(fields.U8());
        record.text = fields.Text(fields.U8());
        out.withinDescriptor = Within(raw, fields);
        return fields.Ok();
    }

    // The bytes a component's reading needs by its stream_content: none beyond the first for
    // the kinds that mean nothing to the classic document, component_type for video and audio,
    // up to the language for subtitles.
    static size_t ComponentBytesNeeded(uint8_t streamContent) {
        switch (streamContent) {
            case 1:
            case 2:
            case 4:
            case 5:
            case 6:
            case 7:
                return 2;
            case 3:
                return kComponentFixedBytes;
            default:
                return 1;
        }
    }

    static bool ReadComponent(const DescriptorRecord& raw, EventDescriptorRecord& out) {
        ComponentRecord& record = out.component;
        const size_t available = raw.fields.Remaining();
        const size_t fixed = available < kComponentFixedBytes ? available : kComponentFixedBytes;
        record.fixedBytes = static_cast<uint8_t>(fixed);
        if (fixed == 0)
            return false;
        const uint8_t* bytes = raw.fields.Position();
        record.streamContentExt = bytes[0] >> 4;
        record.streamContent = bytes[0] & 0x0F;
        record.componentType = fixed > 1 ? bytes[1] : 0;
        record.componentTag = fixed > 2 ? bytes[2] : 0;
        record.language = fixed == kComponentFixedBytes
                              ? std::string_view(reinterpret_cast<const char*>(bytes) + 3, 3)
                              : std::string_view();
        out.withinDescriptor = raw.body.Remaining() >= kComponentFixedBytes;
        record.text = out.withinDescriptor
                          ? std::string_view(reinterpret_cast<const char*>(bytes) +
                                                 kComponentFixedBytes,
                                             raw.body.Remaining() - kComponentFixedBytes)
                          : std::string_view();
        return fixed >= ComponentBytesNeeded(record.streamContent);
    }

    DescriptorLoop loop;
    bool ended = false;
};
