/*
 * Turns one EIT section into XMLTV programme elements for a known service with a channel number,
 * running status 4 and service type 0x01, 0x02 or 0x19. Each event id is kept in the service's
 * event set, so a repeated section writes nothing again; of the new events only those whose stop
 * falls in the programme window are written, with their descriptors between the tags. The result
 * says whether any event was new.
 */
#include "si/ParseEitSection.h"

#include "base/DvbTime.h"
#include "si/EitRecords.h"
#include "si/ProgrammeWindow.h"
#include "si/Settings.h"
#include "si/WriteEventDescriptors.h"

namespace {

bool PassesGate(const ServiceRecord& service) {
    const bool televisionOrRadio =
        service.serviceType == 0x01 || service.serviceType == 0x02 || service.serviceType == 0x19;
    // channelNumber stays 0 until a BAT entry numbers the service, so its events are only taken
    // after that.
    return service.channelNumber != 0 && service.runningStatus == 4 && televisionOrRadio;
}

void WriteProgramme(SectionParser& parser, uint16_t channelNumber, int64_t start, int64_t stop,
                    const ByteReader& descriptors) {
    XmltvTimeText startText;
    XmltvTimeText stopText;
    FormatXmltvTime(start, startText);
    FormatXmltvTime(stop, stopText);
    // One call for the opening tag: a programme is written for every new event. The space after
    // CR LF starts the first child line, as the document has always had it.
    fprintf(parser.outputStream,
            "<programme channel=\"%hu\" start=\"%s +0000\" stop=\"%s +0000\">\r\n ",
            ChannelId(channelNumber), startText.data(), stopText.data());
    WriteEventDescriptors(parser, descriptors.Position(),
                          static_cast<int32_t>(descriptors.Remaining()));
    fputs("</programme>\r\n", parser.outputStream);
    parser.programmesWritten.Add();
}

}  // namespace

bool ParseEitSection(SectionParser& parser, const uint8_t* section, int32_t totalLength) {
    EitReader reader(section, totalLength);
    if (!reader.Ok())
        return false;
    const auto found = parser.services.find(reader.Head().serviceId);
    if (found == parser.services.end())
        return false;
    ServiceRecord& service = found->second;
    if (!PassesGate(service))
        return false;

    bool added = false;
    EitEventRecord event;
    while (reader.Next(event)) {
        // Events are recorded before the window check, so one outside the window is never
        // reconsidered on later repetitions.
        if (!service.events.insert(event.eventId).second)
            continue;
        added = true;

        const int64_t start = UtcSecondsFromDvbTime(event.startTime);
        // E.g. a BCD duration of 01:30:00 adds 5400 seconds to the start.
        const int64_t stop = start + SecondsFromDvbDuration(event.duration);
        if (!InProgrammeWindow(stop, parser.now()))
            continue;
        WriteProgramme(parser, service.channelNumber, start, stop, event.descriptors);
    }
    // True when any event id was new, even if the window kept all of them out of the document.
    return added;
}
