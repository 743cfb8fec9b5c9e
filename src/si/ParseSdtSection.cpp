/*
 * Turns one SDT section into service records. Each service entry not seen before gets a
 * ServiceRecord in parser.services with its running status, and its service and multilingual
 * service name descriptors fill in its type, number and names. When batFlag is false, each name
 * entry of a service descriptor also writes a channel element to parser.outputStream straight away
 * and raises channelsWritten. The return value tells whether the section brought at least one new
 * service.
 */
#include "si/ParseSdtSection.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "si/SdtRecords.h"
#include "si/Settings.h"
#include "text/DecodeDvbString.h"

namespace {

// The element ends its lines with "\r\n", and the service type is written as a decimal number in
// the icon element.
void WriteChannelElement(FILE* out, uint16_t serviceId, uint8_t serviceType, std::string_view name,
                         std::string& decoded) {
    std::fprintf(out, "<channel id=\"%hu\">\r\n", ChannelId(serviceId));
    // SDT names are read as ISO/IEC 8859-5 whatever their language.
    DecodeDvbString("rus", name, decoded);
    std::fprintf(out, "\t<display-name>%s</display-name>\r\n", decoded.c_str());
    std::fprintf(out, "\t<icon>%u</icon>\r\n</channel>\r\n", unsigned{serviceType});
}

void ApplyServiceDescriptor(SectionParser& parser, uint16_t serviceId, ServiceRecord& record,
                            ServiceDescriptorRecord& descriptor, std::string& decoded) {
    record.serviceType = descriptor.serviceType;  // only the first entry's type counts
    // With the bouquet numbering the channels, 0 lets it give this service its number.
    record.channelNumber = parser.batFlag ? 0 : serviceId;
    ServiceNameRecord entry;
    // NextName reads only entries the descriptor reader has already checked, and it returns false
    // once the names are used up.
    while (descriptor.NextName(entry)) {
        // Every entry is stored under the same "eng" key, so when a descriptor carries several
        // entries the last name wins; a channel element is still written for each one.
        record.names.insert_or_assign(std::string("eng"), std::string(entry.name));
        if (!parser.batFlag) {
            WriteChannelElement(parser.outputStream, serviceId, record.serviceType, entry.name,
                                decoded);
            parser.channelsWritten.Add();
        }
    }
}

void ApplyMultilingualNames(ServiceRecord& record, ServiceDescriptorRecord& descriptor) {
    ServiceNameRecord entry;
    while (descriptor.NextName(entry))
        record.names.insert_or_assign(std::string(entry.head), std::string(entry.name));
}

// A faulty descriptor ends the walk; what came before it stands.
void ReadServiceDescriptors(SectionParser& parser, uint16_t serviceId, ServiceRecord& record,
                            ByteReader descriptors, std::string& decoded) {
    // Next returns false at the end of the loop and also at the first faulty descriptor, so the
    // walk stops there. Descriptors with any other tag are handed out and ignored.
    ServiceDescriptorReader reader(descriptors);
    ServiceDescriptorRecord descriptor;
    while (reader.Next(descriptor)) {
        if (descriptor.tag == kServiceDescriptorTag)
            ApplyServiceDescriptor(parser, serviceId, record, descriptor, decoded);
        else if (descriptor.tag == kMultilingualServiceNameTag)
            ApplyMultilingualNames(record, descriptor);
    }
}

}  // namespace

bool ParseSdtSection(SectionParser& parser, const uint8_t* section, int32_t totalLength) {
    SdtReader reader(section, totalLength);
    bool added = false;
    // A single buffer is reused for decoding every channel name in the section.
    std::string decoded;
    SdtEntryRecord entry;
    while (reader.Next(entry)) {
        auto [it, inserted] = parser.services.try_emplace(entry.serviceId);
        if (!inserted)
            continue;  // the first entry seen for a service decides it
        added = true;
        it->second.runningStatus = entry.runningStatus;
        ReadServiceDescriptors(parser, entry.serviceId, it->second, entry.descriptors, decoded);
    }
    // True only when the section added a service; a repeated section adds none and returns false.
    return added;
}
