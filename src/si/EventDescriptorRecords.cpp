/*
 * Reads one EIT event's descriptors into typed records, with the per-tag readers as free functions
 * beside EventDescriptorReader::Next. Each reader starts from raw.fields, which runs to the end of
 * the whole loop, so inner lengths are bounded by the loop; it then compares how far it read with
 * the body's length to set withinDescriptor. The ended flag stops the walk for good after the
 * first descriptor lacking bytes its reading needs.
 */
#include "si/EventDescriptorRecords.h"

#include <algorithm>

namespace {

constexpr size_t kComponentFixedBytes = 6;

// How far the loop has been read from the body's start.
size_t Consumed(const DescriptorRecord& raw, const ByteReader& fields) {
    // The copy's position minus the untouched start gives the bytes read.
    return static_cast<size_t>(fields.Position() - raw.fields.Position());
}

bool ReadShortEvent(const DescriptorRecord& raw, EventDescriptorRecord& out) {
    ByteReader fields = raw.fields;
    ShortEventRecord& record = out.shortEvent;
    record.language = fields.Text(3);
    record.name = fields.Text(fields.U8());
    record.text = fields.Text(fields.U8());
    // A short event with name length 5 and text length 0 reads 3+1+5+1 = 10 bytes, so a
    // descriptor_length of 8 makes this false while Ok stays true if the loop held all ten.
    out.withinDescriptor = Consumed(raw, fields) <= raw.body.Remaining();
    return fields.Ok();
}

bool ReadExtendedEvent(const DescriptorRecord& raw, EventDescriptorRecord& out) {
    ByteReader fields = raw.fields;
    ExtendedEventRecord& record = out.extendedEvent;
    const uint8_t numbers = fields.U8();
    record.descriptorNumber = numbers >> 4;
    record.lastDescriptorNumber = numbers & 0x0F;
    record.language = fields.Text(3);
    // Scope carves out length_of_items bytes for ExtendedItemReader; the text length byte follows
    // them.
    record.items = fields.Scope(fields.U8());
    record.text = fields.Text(fields.U8());
    out.withinDescriptor = Consumed(raw, fields) <= raw.body.Remaining();
    return fields.Ok();
}

// The bytes a component's reading needs by its stream_content: none beyond the first for the
// kinds that mean nothing here, component_type for video and audio, up to the language for
// subtitles.
size_t ComponentBytesNeeded(uint8_t streamContent) {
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

bool ReadComponent(const DescriptorRecord& raw, EventDescriptorRecord& out) {
    ByteReader fields = raw.fields;
    ComponentRecord& record = out.component;
    // At most six bytes, fewer when the loop ends early, so a component at the loop's tail still
    // yields the fields it has.
    const auto fixed = fields.Bytes(std::min(kComponentFixedBytes, fields.Remaining()));
    // Cleared first so that fields a shorter component lacks are zero or empty rather than left
    // from an earlier component in the reused record.
    record = ComponentRecord();
    record.fixedBytes = static_cast<uint8_t>(fixed.size());
    if (fixed.empty())
        return false;
    record.streamContentExt = fixed[0] >> 4;
    record.streamContent = fixed[0] & 0x0F;
    if (fixed.size() > 1)
        record.componentType = fixed[1];
    if (fixed.size() > 2)
        record.componentTag = fixed[2];
    if (fixed.size() == kComponentFixedBytes)
        record.language = {reinterpret_cast<const char*>(fixed.data()) + 3, 3};
    // Text comes from the body only when descriptor_length covers all six fixed bytes; otherwise
    // it stays empty from the reset.
    out.withinDescriptor = raw.body.Remaining() >= kComponentFixedBytes;
    if (out.withinDescriptor) {
        ByteReader body = raw.body;
        body.Skip(kComponentFixedBytes);
        record.text = body.Text(body.Remaining());
    }
    // E.g. subtitles (3) with four bytes in the loop fail and end the walk, while stream_content
    // 0xB with one byte passes.
    return fixed.size() >= ComponentBytesNeeded(record.streamContent);
}

}  // namespace

bool EventDescriptorReader::Next(EventDescriptorRecord& descriptor) {
    DescriptorRecord raw;
    // Once a descriptor has failed, ended keeps the walk stopped even though the loop could yield
    // more.
    if (ended || !loop.Next(raw))
        return false;
    descriptor.tag = raw.tag;
    descriptor.body = raw.body;
    // Reset for each descriptor, as only the three parsed tags set it and the record is reused
    // between calls.
    descriptor.withinDescriptor = true;
    bool sound = true;
    switch (raw.tag) {
        case kShortEventTag:
            sound = ReadShortEvent(raw, descriptor);
            break;
        case kExtendedEventTag:
            sound = ReadExtendedEvent(raw, descriptor);
            break;
        case kComponentTag:
            sound = ReadComponent(raw, descriptor);
            break;
        default:
            break;
    }
    ended = !sound;
    return sound;
}
