#include "si/ParseBatSection.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "si/BatRecords.h"
#include "si/Settings.h"
#include "text/DecodeDvbString.h"
#include "text/XmlEscape.h"

namespace {

void WriteChannel(FILE* stream, uint16_t channelNumber, const ServiceRecord& service) {
    // Sorted by language code so that two runs over the same stream give the same document.
    std::vector<const std::pair<const std::string, std::string>*> names;
    names.reserve(service.names.size());
    for (const auto& entry : service.names)
        names.push_back(&entry);
    std::sort(names.begin(), names.end(), [](auto* a, auto* b) { return a->first < b->first; });

    fprintf(stream, "<channel id=\"%hu\">\r\n", ChannelId(channelNumber));
    std::string decoded;
    for (const auto* entry : names) {
        DecodeDvbString(entry->first, entry->second, decoded);
        const std::string line = "\t<display-name lang=\"" + LanguageAttribute(entry->first) +
                                 "\">" + decoded + "</display-name>\r\n";
        fwrite(line.data(), 1, line.size(), stream);
    }
    fprintf(stream, "\t<icon>%u</icon>\r\n</channel>\r\n", unsigned{service.serviceType});
}

// One channel list entry; true when it numbered the service.
bool TakeEntry(SectionParser& parser, uint16_t serviceId, uint16_t channelNumber) {
    // A number 0 numbers nothing, and must not count as news on every repetition of the bouquet.
    if (channelNumber == 0)
        return false;
    const auto found = parser.services.find(serviceId);
    if (found == parser.services.end())
        return false;
    ServiceRecord& service = found->second;
    if (service.channelNumber != 0)
        return false;  // the first number a service gets stays
    service.channelNumber = channelNumber;

    const bool televisionOrRadio =
        service.serviceType == 0x01 || service.serviceType == 0x02 || service.serviceType == 0x19;
    if (parser.batFlag && service.runningStatus == 4 && televisionOrRadio) {
        WriteChannel(parser.outputStream, channelNumber, service);
        parser.channelsWritten.Add();
    }
    return true;
}

}  // namespace

bool ParseBatSection(SectionParser& parser, const uint8_t* section) {
    BatReader reader(section);
    if (!reader.Ok() || reader.BouquetName() != kHarvestedBouquetName)
        return false;
    bool numbered = false;
    BatStreamRecord stream;
    while (reader.Next(stream)) {
        ChannelListReader entries(stream.descriptors);
        ChannelListRecord entry;
        while (entries.Next(entry))
            numbered |= TakeEntry(parser, entry.serviceId, entry.channelNumber);
    }
    return numbered;
}
