#pragma once
// A loop of descriptors (tag, length, body), as SDT, BAT and EIT carry them.

#include <cstdint>

#include "base/ByteReader.h"

struct DescriptorRecord {
    uint8_t tag = 0;
    ByteReader body;    // the descriptor_length bytes after the length byte
    ByteReader fields;  // from the body's first byte to the end of the loop
};

class DescriptorLoop {
public:
    DescriptorLoop() = default;
    explicit DescriptorLoop(ByteReader loop) : loop(loop) {}

    // The next descriptor. False at the end of the loop, and from a descriptor whose length runs
    // past the loop on: that descriptor and the rest of the loop are dropped.
    bool Next(DescriptorRecord& descriptor) {
        if (loop.Remaining() == 0)
            return false;
        descriptor.tag = loop.U8();
        const uint8_t length = loop.U8();
        descriptor.fields = loop.Rest();
        descriptor.body = loop.Scope(length);
        return loop.Ok();
    }

private:
    ByteReader loop;
};
