// The standard profile's document: assembled from the harvest when the run ends.

#include <algorithm>
#include <vector>

#include "base/DvbTime.h"
#include "guide/StandardGuide.h"

namespace {

// SID.TSID.ONID.dvb: the same for a service in every run, and of the form XMLTV's tools want.
void FormatChannelId(uint64_t key, char (&id)[32]) {
    // The key's low 16 bits are the service id, then transport stream, then network, so the id
    // reads service.stream.network; the largest, "65535.65535.65535.dvb", needs 21 bytes and a
    // terminator, well within 32.
    std::snprintf(id, sizeof id, "%u.%u.%u.dvb", unsigned(key & 0xFFFF),
                  unsigned(key >> 16 & 0xFFFF), unsigned(key >> 32 & 0xFFFF));
}

}  // namespace

void StandardGuide::WriteHeld(FILE* stream) {
    struct Channel {
        uint16_t number;  // in the bouquet; 0 without it
        uint64_t key;
        const Service* service;
    };
    std::vector<Channel> channels;
    for (const auto& [key, service] : services)
        if (service.programmes > 0 && IsChannel(key, service))
            channels.push_back({settings.bouquet ? BouquetNumber(key) : uint16_t{0}, key, &service});
    // Without the bouquet every number is 0, so keys alone decide: network, then transport stream,
    // then service id.
    std::sort(channels.begin(), channels.end(), [](const Channel& a, const Channel& b) {
        return a.number != b.number ? a.number < b.number : a.key < b.key;
    });

    char id[32];
    for (const Channel& channel : channels) {
        const std::string& names = channel.service->displayNames;
        FormatChannelId(channel.key, id);
        std::fprintf(stream, "<channel id=\"%s\">\r\n", id);
        // The stored names are ready display-name elements; the bouquet number is added after them
        // as one more name.
        std::fwrite(names.data(), 1, names.size(), stream);
        if (channel.number != 0)
            std::fprintf(stream, "\t<display-name>%u</display-name>\r\n", unsigned{channel.number});
        else if (names.empty())  // a name is required: the service's own number stands in
            std::fprintf(stream, "\t<display-name>%u</display-name>\r\n",
                         unsigned(channel.key & 0xFFFF));
        std::fputs("</channel>\r\n", stream);
    }

    std::vector<const Event*> programmes;
    XmltvTimeText start;
    XmltvTimeText stop;
    for (const Channel& channel : channels) {
        programmes.clear();
        // Held events that are not shown, such as untitled ones or ones outside the time window,
        // stay out.
        for (const Event& event : channel.service->events)
            if (event.shown)
                programmes.push_back(&event);
        // Event id breaks ties of start, so two events at one time come out in the same order
        // every run.
        std::sort(programmes.begin(), programmes.end(), [](const Event* a, const Event* b) {
            return a->start != b->start ? a->start < b->start : a->eventId < b->eventId;
        });
        FormatChannelId(channel.key, id);
        for (const Event* event : programmes) {
            FormatXmltvTime(event->start, start);
            FormatXmltvTime(event->start + event->duration, stop);
            std::fprintf(stream,
                         "<programme start=\"%s +0000\" stop=\"%s +0000\" channel=\"%s\">\r\n",
                         start.data(), stop.data(), id);
            std::fwrite(event->children.data(), 1, event->children.size(), stream);
            std::fputs("</programme>\r\n", stream);
        }
    }
}
