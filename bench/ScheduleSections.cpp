/*
 * Builds the serialised EIT sections the benchmarks parse. Each requested service gets eight
 * sections, and each section gets eight events that all carry the same descriptor set. Services
 * are numbered from 100. Within a service, events are numbered from 1000 and start half an hour
 * apart from kScheduleNow. BuildEit serialises every section here, at setup, so a benchmark times
 * only the taking of sections. The result is ordered by service, then by section.
 */
#include "ScheduleSections.h"

#include <string>

#include "sibuild/EitBuilder.h"
#include "sibuild/EventDescriptors.h"

std::vector<sibuild::Bytes> ScheduleSections(int services) {
    using namespace sibuild;
    constexpr int SectionsPerService = 8;
    constexpr int EventsPerSection = 8;
    // The same plot text goes into every event's first extended event descriptor, which keeps each
    // section near the same size.
    const std::string plot =
        "Tonight's guests discuss the week's news, from the election results in the north to the "
        "new caf\xE9 culture downtown. Plus: live music from the studio band, a cooking segment "
        "with a celebrity chef, and the weekend weather & more.";
    std::vector<Bytes> sections;
    for (int service = 0; service < services; ++service) {
        for (int s = 0; s < SectionsPerService; ++s) {
            EitSection section;
            section.tableId = 0x50;
            section.serviceId = static_cast<uint16_t>(100 + service);
            // Section numbers step by eight (0, 8, ..., 56), one per group of eight events; s = 3
            // gives 24.
            section.sectionNumber = static_cast<uint8_t>(s * 8);
            // These values are fixed for every section and are not derived from
            // SectionsPerService.
            section.lastSectionNumber = 0xF8;
            section.lastTableId = 0x50;
            for (int e = 0; e < EventsPerSection; ++e) {
                // The index runs from 0 to 63 within a service and restarts for the next one, so
                // services share event ids and start times. For example, s = 2 and e = 5 give
                // index 21, event id 1021 and start kScheduleNow + 37800.
                const int index = s * EventsPerSection + e;
                EitEvent event;
                event.eventId = static_cast<uint16_t>(1000 + index);
                event.start = kScheduleNow + int64_t{index} * 1800;
                event.duration = 1800;
                event.descriptors = Concat({
                    ShortEventDescriptor(
                        "eng", "The Late Show & Friends: Caf\xE9 Talk " + std::to_string(index),
                        "Episode " + std::to_string(index) +
                            " of the evening programme, live from the studio"),
                    ExtendedEventDescriptor(0, 1, "eng", {{"Dir", "Smith"}}, plot),
                    ExtendedEventDescriptor(1, 1, "eng", {},
                                            " Repeated on Sunday afternoon, with sign language "
                                            "and audio description for this episode."),
                    ComponentDescriptor(0x05, 0x0B, "eng"),
                    ComponentDescriptor(0x02, 0x03, "eng"),
                    ComponentDescriptor(0x03, 0x10, "eng"),
                    ContentDescriptor({{0x10, 0x00}, {0x23, 0x05}}),
                });
                section.events.push_back(std::move(event));
            }
            // Serialised here, once, so the builder's cost stays out of the timed loops.
            sections.push_back(BuildEit(section));
        }
    }
    return sections;
}
