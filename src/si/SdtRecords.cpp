/*
 * Checks the name descriptors of an SDT service entry before handing them out. Every name entry is
 * read once on a copy of the body, so the later NextName calls only go over bytes already proven
 * to lie inside it. An entry is a fixed-length head followed by a provider and a name, each with a
 * one-byte length prefix. ByteReader's Ok then tells whether any read ran past the end.
 */
#include "si/SdtRecords.h"

namespace {

constexpr size_t kServiceTypeLength = 1;
constexpr size_t kLanguageCodeLength = 3;

// Example with a one-byte head: the bytes 01, 03 "abc", 02 "TV" take 8 bytes, giving head "\x01",
// provider "abc" and name "TV".
bool ReadNameEntry(ByteReader& body, size_t headLength, ServiceNameRecord& entry) {
    entry.head = body.Text(headLength);
    entry.provider = body.Text(body.U8());
    entry.name = body.Text(body.U8());
    return body.Ok();
}

// The body is taken by value, so checking it leaves the caller's reader at the first entry. An
// empty body counts as sound.
bool EntriesSound(ByteReader body, size_t headLength) {
    ServiceNameRecord entry;
    while (body.Remaining() > 0)
        if (!ReadNameEntry(body, headLength, entry))
            return false;
    return true;
}

}  // namespace

bool ServiceDescriptorRecord::NextName(ServiceNameRecord& entry) {
    return names.Remaining() > 0 && ReadNameEntry(names, headLength, entry);
}

bool ServiceDescriptorReader::Next(ServiceDescriptorRecord& descriptor) {
    DescriptorRecord raw;
    // Once ended is set, every later call returns false, even when the loop still holds
    // descriptors.
    if (ended || !loop.Next(raw))
        return false;
    ended = true;  // until the descriptor proves sound
    descriptor.tag = raw.tag;
    // These fields are reset so that nothing from the previous descriptor carries over; a
    // descriptor with another tag keeps only its tag.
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
    // This is reached by a checked service or multilingual descriptor, and by any other tag, which
    // is passed on without checks.
    ended = false;
    return true;
}
