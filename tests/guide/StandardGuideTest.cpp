/*
 * Checks StandardGuide, which collects SDT, BAT and EIT sections and writes the channels and
 * programmes it holds as XMLTV. Each test builds sections with the sibuild helpers and passes them
 * to Take, which routes them by table_id as a dispatcher would and returns the guide's news flag.
 * Held then reads back everything the guide would write. Channels are written first, then
 * programmes grouped by channel and ordered by start, with channel ids of the form
 * service_id.transport_stream_id.original_network_id.dvb. The guide reads the fixture's member now
 * through a lambda, so a test's clock is whatever now holds at each call.
 */
#include "guide/StandardGuide.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sibuild/BatBuilder.h"
#include "sibuild/DvbTime.h"
#include "sibuild/EitBuilder.h"
#include "sibuild/EventDescriptors.h"
#include "sibuild/SdtBuilder.h"
#include "support/ExactBuffer.h"
#include "support/MemoryStream.h"

using namespace sibuild;

namespace {

// The fixed clock for every test; event starts and the expected programme times are offsets from
// it.
const int64_t kNow = UtcSeconds(2026, 1, 15, 18, 0, 0);

// The defaults give a running service (status 4) of type 0x01, which WhichServicesAreChannels
// shows is a channel.
struct ServiceEntry {
    uint16_t serviceId = 0;
    std::string name;
    uint8_t serviceType = 0x01;
    uint8_t runningStatus = 4;
    std::vector<MultilingualName> otherNames;
};

ServiceEntry Entry(uint16_t serviceId, std::string name = "Name", uint8_t serviceType = 0x01,
                   uint8_t runningStatus = 4, std::vector<MultilingualName> otherNames = {}) {
    return {serviceId, std::move(name), serviceType, runningStatus, std::move(otherNames)};
}

// Every service gets a service descriptor with the given name. A multilingual name descriptor
// follows only when other names are given, since the helper is never called with an empty list.
// Table 0x42 is the DVB SDT for the actual transport stream, and 0x46 the one for another stream.
Bytes Sdt(const std::vector<ServiceEntry>& entries, uint16_t originalNetworkId = 1,
          uint16_t transportStreamId = 1, uint8_t version = 0, uint8_t tableId = 0x42) {
    std::vector<SdtService> services;
    for (const ServiceEntry& entry : entries) {
        SdtService service;
        service.serviceId = entry.serviceId;
        service.runningStatus = entry.runningStatus;
        service.descriptors = ServiceDescriptor(entry.serviceType, "Provider", entry.name);
        if (!entry.otherNames.empty())
            service.descriptors =
                Concat({service.descriptors, MultilingualServiceNameDescriptor(entry.otherNames)});
        services.push_back(service);
    }
    SdtHeader header;
    header.tableId = tableId;
    header.originalNetworkId = originalNetworkId;
    header.transportStreamId = transportStreamId;
    header.version = version;
    return SdtSection(header, services);
}

// Each event carries an English short event with an empty text before any extra descriptors, so
// its children are just the title line that Programme() expects.
EitEvent Event(uint16_t eventId, int64_t start, int32_t duration, const std::string& title,
               Bytes more = {}) {
    EitEvent event;
    event.eventId = eventId;
    event.start = start;
    event.duration = duration;
    event.descriptors = Concat({ShortEventDescriptor("eng", title, ""), more});
    return event;
}

// The default network, stream and table 0x50 (DVB schedule, actual stream) match Sdt's defaults,
// so these events find the default service.
Bytes Eit(uint16_t serviceId, std::vector<EitEvent> events, uint8_t tableId = 0x50,
          uint8_t version = 0, uint16_t originalNetworkId = 1, uint16_t transportStreamId = 1) {
    EitSection section;
    section.tableId = tableId;
    section.serviceId = serviceId;
    section.version = version;
    section.originalNetworkId = originalNetworkId;
    section.transportStreamId = transportStreamId;
    section.events = std::move(events);
    return BuildEit(section);
}

// A single BAT section with one transport stream, whose channel list pairs service ids with
// channel numbers.
Bytes Bouquet(const std::string& name, uint16_t originalNetworkId, uint16_t transportStreamId,
              const std::vector<ChannelListEntry>& entries) {
    BatSection section;
    section.bouquetDescriptors = BouquetNameDescriptor(name);
    BatTransportStream stream;
    stream.originalNetworkId = originalNetworkId;
    stream.transportStreamId = transportStreamId;
    stream.descriptors = ChannelListDescriptor(entries);
    section.transportStreams = {stream};
    return BuildBat(section);
}

class StandardGuideTest : public ::testing::Test {
protected:
    // Replaces the guide and so drops all held state; tests call it again to start clean between
    // cases. The lambda captures this, so the clock is read from the member now on each call
    // rather than fixed at construction.
    void Start(bool bouquet) {
        StandardSettings settings;
        settings.bouquet = bouquet;
        settings.defaultCharset = TextCharset::Iso8859_15;
        settings.now = [this] { return now; };
        guide = std::make_unique<StandardGuide>(settings);
    }
    void SetUp() override { Start(false); }

    // The section's news flag, handed over as the dispatch would.
    bool Take(const Bytes& section) {
        const ExactBuffer buffer(section);
        switch (section[0]) {
            case 0x42:
            case 0x46:
                return guide->TakeSdtSection(buffer.data(), buffer.size());
            case 0x4A:
                return guide->TakeBatSection(buffer.data());
            default:
                return guide->TakeEitSection(buffer.data(), buffer.size());
        }
    }
    // Writes everything the guide holds into an in-memory stream and returns its text.
    std::string Held() {
        MemoryStream out;
        guide->WriteHeld(out.File());
        return out.Text();
    }

    int64_t now = kNow;
    std::unique_ptr<StandardGuide> guide;
};

// The expected programme for an Event() with no extra descriptors; times are UTC, and the caller
// passes the title already XML-escaped.
std::string Programme(const std::string& channel, const std::string& start, const std::string& stop,
                      const std::string& title) {
    return "<programme start=\"" + start + " +0000\" stop=\"" + stop + " +0000\" channel=\"" +
           channel + "\">\r\n\t<title lang=\"en\">" + title + "</title>\r\n</programme>\r\n";
}

}  // namespace

// The SDT lists 0x0202 first, yet channel 257 (0x0101) is written first, and event 2 follows event
// 1 by start though it came first in its section. The unlabelled display-name comes from the
// service descriptor, then each multilingual name with its code shortened (fre to fr, ger to de).
// The radio event began 600 s before now but still runs, so it is written.
TEST_F(StandardGuideTest, ChannelsFirstThenEachChannelsProgrammesByStart) {
    Take(Sdt({Entry(0x0202, "Radio", 0x02),
              Entry(0x0101, "T\xE9l\xE9", 0x16,  // H.264 SD television
                    4, {{"fre", "P", "T\xE9l\xE9"}, {"ger", "P", "Fernsehen"}})},
             0x0003, 0x0007));
    Take(Eit(0x0101,
             {Event(2, kNow + 3600, 1800, "Second"), Event(1, kNow, 3600, "First & <last>")}, 0x50,
             0, 0x0003, 0x0007));
    Take(Eit(0x0202, {Event(9, kNow - 600, 1200, "Radio news")}, 0x4E, 0, 0x0003, 0x0007));

    EXPECT_EQ(Held(),
              "<channel id=\"257.7.3.dvb\">\r\n"
              "\t<display-name>T\xC3\xA9l\xC3\xA9</display-name>\r\n"
              "\t<display-name lang=\"fr\">T\xC3\xA9l\xC3\xA9</display-name>\r\n"
              "\t<display-name lang=\"de\">Fernsehen</display-name>\r\n"
              "</channel>\r\n"
              "<channel id=\"514.7.3.dvb\">\r\n"
              "\t<display-name>Radio</display-name>\r\n"
              "</channel>\r\n" +
                  Programme("257.7.3.dvb", "20260115180000", "20260115190000",
                            "First &amp; &lt;last&gt;") +
                  Programme("257.7.3.dvb", "20260115190000", "20260115193000", "Second") +
                  Programme("514.7.3.dvb", "20260115175000", "20260115181000", "Radio news"));
    EXPECT_EQ(guide->ChannelCount(), 2u);
    EXPECT_EQ(guide->ProgrammeCount(), 3u);
}

// Service types 0x01, 0x16, 0x20 and 0x0A make channels; 0x0C, 0x04 and 0x03 do not. Running
// status 0, 2 and 4 are kept and 1 is not. With the bouquet on, a service is a channel only if the
// bouquet lists it with a number, and being listed does not save a service that is not running.
TEST_F(StandardGuideTest, WhichServicesAreChannels) {
    const struct {
        const char* name;
        uint8_t serviceType;
        uint8_t runningStatus;
        bool bouquet;
        uint16_t number;  // in "Yes Bouquet 1"; 0: not listed
        bool channel;
    } cases[] = {
        {"MPEG-2 television, running", 0x01, 4, false, 0, true},
        {"H.264 SD television", 0x16, 4, false, 0, true},
        {"HEVC UHD television", 0x20, 4, false, 0, true},
        {"advanced codec radio", 0x0A, 4, false, 0, true},
        {"running status undefined", 0x01, 0, false, 0, true},
        {"starts in a few seconds", 0x01, 2, false, 0, true},
        {"not running", 0x01, 1, false, 0, false},
        {"data broadcast", 0x0C, 4, false, 0, false},
        {"NVOD reference", 0x04, 4, false, 0, false},
        {"teletext", 0x03, 4, false, 0, false},
        {"in the bouquet", 0x01, 4, true, 12, true},
        {"not in the bouquet", 0x01, 4, true, 0, false},
        {"in the bouquet, not running", 0x01, 1, true, 12, false},
    };
    for (const auto& c : cases) {
        // Restarted for each case, so services and bouquets from earlier cases do not carry over.
        Start(c.bouquet);
        Take(Sdt({Entry(100, "Name", c.serviceType, c.runningStatus)}));
        // Number 0 means the BAT is not sent at all, so the service is missing from any bouquet.
        if (c.number != 0)
            Take(Bouquet("Yes Bouquet 1", 1, 1, {{100, c.number}}));
        Take(Eit(100, {Event(1, kNow, 600, "T")}));
        const std::string held = Held();
        // The channel and its programme appear or vanish together.
        EXPECT_EQ(held.find("<channel id=\"100.1.1.dvb\">") != std::string::npos, c.channel)
            << c.name;
        EXPECT_EQ(held.find("<programme ") != std::string::npos, c.channel) << c.name;
    }
}

// Two networks on one satellite may use the same service_id: each keeps its own programmes.
TEST_F(StandardGuideTest, ServicesOfTwoNetworksThatShareAServiceIdStayApart) {
    // Both networks carry service 500. Each SDT is keyed by its own network and stream, so the two
    // channel ids differ and each EIT reaches only its own service.
    Take(Sdt({Entry(500, "One")}, 1, 10));
    Take(Sdt({Entry(500, "Two")}, 2, 20, 0, 0x46));
    Take(Eit(500, {Event(1, kNow, 600, "Of one")}, 0x50, 0, 1, 10));
    Take(Eit(500, {Event(1, kNow, 600, "Of two")}, 0x60, 0, 2, 20));
    // Events of a network whose SDT never came are not kept.
    EXPECT_FALSE(Take(Eit(500, {Event(1, kNow, 600, "Unknown")}, 0x60, 0, 3, 30)));
    EXPECT_EQ(Held(),
              "<channel id=\"500.10.1.dvb\">\r\n\t<display-name>One</display-name>\r\n"
              "</channel>\r\n"
              "<channel id=\"500.20.2.dvb\">\r\n\t<display-name>Two</display-name>\r\n"
              "</channel>\r\n" +
                  Programme("500.10.1.dvb", "20260115180000", "20260115181000", "Of one") +
                  Programme("500.20.2.dvb", "20260115180000", "20260115181000", "Of two"));
}

// The copies of one event: newer versions of its table replace it, its present/following copy
// takes over from the schedule's, and only a change to the programme is news.
TEST_F(StandardGuideTest, EventCopiesMakeOneProgramme) {
    // A new table version alone is not news; only a changed programme is, and any different
    // version number counts, even a lower one. Once a present/following copy (0x4E) has arrived,
    // schedule copies (0x50) no longer replace it, but a new present/following version does.
    Take(Sdt({Entry(7)}));
    const struct {
        const char* name;
        Bytes section;
        bool news;
        std::string title;  // of the one programme afterwards
    } steps[] = {
        {"first copy", Eit(7, {Event(1, kNow, 600, "A")}, 0x50, 3), true, "A"},
        {"repeated", Eit(7, {Event(1, kNow, 600, "A")}, 0x50, 3), false, "A"},
        {"new version, same event", Eit(7, {Event(1, kNow, 600, "A")}, 0x50, 4), false, "A"},
        {"new version, changed", Eit(7, {Event(1, kNow, 600, "B")}, 0x50, 5), true, "B"},
        {"an older version number is another version too",
         Eit(7, {Event(1, kNow, 600, "A")}, 0x50, 3), true, "A"},
        {"present/following copy", Eit(7, {Event(1, kNow, 600, "C")}, 0x4E, 0), true, "C"},
        {"the schedule does not take over again", Eit(7, {Event(1, kNow, 600, "D")}, 0x50, 6),
         false, "C"},
        {"present/following, new version", Eit(7, {Event(1, kNow, 600, "E")}, 0x4E, 1), true, "E"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(Take(step.section), step.news) << step.name;
        EXPECT_EQ(Held(),
                  "<channel id=\"7.1.1.dvb\">\r\n\t<display-name>Name</display-name>\r\n"
                  "</channel>\r\n" +
                      Programme("7.1.1.dvb", "20260115180000", "20260115181000", step.title))
            << step.name;
    }
    // A new version that moves the event is news, and the programme moves with it.
    EXPECT_TRUE(Take(Eit(7, {Event(1, kNow + 60, 600, "E")}, 0x4E, 2)));
    EXPECT_NE(Held().find("start=\"20260115180100 +0000\""), std::string::npos);
    EXPECT_EQ(guide->ProgrammeCount(), 1u);
}

// The window runs from a stop up to 86400 s before now to a stop up to 1209600 s (fourteen days)
// after it. Traced: kNow - 87000 plus 600 stops exactly 86400 s ago and is written, and one second
// earlier is not. Every event is news once and not when repeated, so unwritten events are
// remembered too.
TEST_F(StandardGuideTest, EventsThatAreNoProgrammesAreKnownButNotWritten) {
    Take(Sdt({Entry(7)}));
    EitEvent undefinedStart = Event(1, kNow, 600, "Undefined start");
    // rawStart replaces the encoded start bytes with all 0xFF, which is the undefined start the
    // case is named for.
    undefinedStart.rawStart = Bytes(5, 0xFF);
    const struct {
        const char* name;
        EitEvent event;
        bool written;
    } cases[] = {
        {"undefined start", undefinedStart, false},
        {"no duration", Event(2, kNow, 0, "No duration"), false},
        {"no title", Event(3, kNow, 600, ""), false},
        {"stopped a day ago", Event(4, kNow - 87000, 600, "Day ago"), true},
        {"stopped a day and a second ago", Event(5, kNow - 87001, 600, "Too old"), false},
        {"stops fourteen days ahead", Event(6, kNow + 1209000, 600, "Far"), true},
        {"a second later", Event(7, kNow + 1209001, 600, "Too far"), false},
    };
    size_t programmes = 0;
    for (const auto& c : cases) {
        EXPECT_TRUE(Take(Eit(7, {c.event}))) << c.name;
        EXPECT_FALSE(Take(Eit(7, {c.event}))) << c.name << ": repeated";
        programmes += c.written ? 1 : 0;
        const std::string held = Held();
        // Counts the programme elements in the output, so the check holds whatever order they are
        // in.
        size_t count = 0;
        for (size_t at = held.find("<programme "); at != std::string::npos;
             at = held.find("<programme ", at + 1))
            ++count;
        EXPECT_EQ(count, programmes) << c.name;
    }
    // Only the two events marked written are counted as programmes.
    EXPECT_EQ(guide->ProgrammeCount(), 2u);
}

TEST_F(StandardGuideTest, SectionsNotYetValidAreLeftForLater) {
    Bytes sdt = Sdt({Entry(7)});
    // In a DVB section header, the low bit of byte 5 is current_next_indicator. FixCrc recomputes
    // the CRC after the edit, so the section differs only in that flag.
    sdt[5] &= 0xFE;  // current_next_indicator 0
    FixCrc(sdt);
    EXPECT_FALSE(Take(sdt));
    EXPECT_TRUE(Take(Sdt({Entry(7)})));
    EitSection next;
    next.tableId = 0x50;
    next.serviceId = 7;
    next.currentNext = false;
    next.events = {Event(1, kNow, 600, "Next")};
    EXPECT_FALSE(Take(BuildEit(next)));
    // Service 7 is known and running, yet nothing is written, so a channel with no programme is
    // left out.
    EXPECT_EQ(Held(), "");
}

// The same version is ignored even with a new name, and a new version with unchanged content is
// not news. A new name is news and replaces the old one. A later version marking the service not
// running removes both the channel and its programme.
TEST_F(StandardGuideTest, ALaterSdtVersionUpdatesTheService) {
    EXPECT_TRUE(Take(Sdt({Entry(7, "Old")}, 1, 1, 0)));
    Take(Eit(7, {Event(1, kNow, 600, "T")}));
    EXPECT_FALSE(Take(Sdt({Entry(7, "Ignored")}, 1, 1, 0)));  // same version
    EXPECT_NE(Held().find("<display-name>Old</display-name>"), std::string::npos);
    EXPECT_FALSE(Take(Sdt({Entry(7, "Old")}, 1, 1, 1)));  // nothing changed
    EXPECT_TRUE(Take(Sdt({Entry(7, "New")}, 1, 1, 2)));
    EXPECT_NE(Held().find("<display-name>New</display-name>"), std::string::npos);
    EXPECT_TRUE(Take(Sdt({Entry(7, "New", 0x01, 1)}, 1, 1, 3)));
    EXPECT_EQ(Held(), "");  // not running any more: no channel
}

// With the bouquet on, a bouquet of another name is ignored. A resend that adds no number is not
// news. Giving service 8 its first non-zero number is news, but service 7 keeps the 20 it got
// first rather than taking 30. Channels follow their numbers (8 at 10 before 7 at 20), each number
// written as a second display-name.
TEST_F(StandardGuideTest, TheBouquetNumbersItsChannels) {
    Start(true);
    Take(Sdt({Entry(7, "Seven"), Entry(8, "Eight")}));
    EXPECT_FALSE(Take(Bouquet("Yes Bouquet 2", 1, 1, {{7, 1}, {8, 2}})));
    EXPECT_TRUE(Take(Bouquet("Yes Bouquet 1", 1, 1, {{7, 20}, {8, 0}})));
    EXPECT_FALSE(Take(Bouquet("Yes Bouquet 1", 1, 1, {{7, 20}})));
    EXPECT_TRUE(Take(Bouquet("Yes Bouquet 1", 1, 1, {{7, 30}, {8, 10}})));  // 8 is new
    Take(Eit(7, {Event(1, kNow, 600, "S")}));
    Take(Eit(8, {Event(1, kNow, 600, "E")}));
    // In the order of their numbers, each keeping the first it got.
    EXPECT_EQ(Held(),
              "<channel id=\"8.1.1.dvb\">\r\n\t<display-name>Eight</display-name>\r\n"
              "\t<display-name>10</display-name>\r\n</channel>\r\n"
              "<channel id=\"7.1.1.dvb\">\r\n\t<display-name>Seven</display-name>\r\n"
              "\t<display-name>20</display-name>\r\n</channel>\r\n" +
                  Programme("8.1.1.dvb", "20260115180000", "20260115181000", "E") +
                  Programme("7.1.1.dvb", "20260115180000", "20260115181000", "S"));

    // Without BAT set the bouquet is not read at all.
    Start(false);
    // A fresh guide with the bouquet off ignores even the bouquet the earlier cases read.
    EXPECT_FALSE(Take(Bouquet("Yes Bouquet 1", 1, 1, {{7, 20}})));
}

TEST_F(StandardGuideTest, AServiceWithoutAUsableNameIsNamedByItsServiceId) {
    // The name is only a no-break space and a space, so nothing usable remains and the channel's
    // display-name falls back to the service id in decimal.
    Take(Sdt({Entry(4242, "\xA0 ")}));
    Take(Eit(4242, {Event(1, kNow, 600, "T")}));
    EXPECT_TRUE(Held().starts_with(
        "<channel id=\"4242.1.1.dvb\">\r\n\t<display-name>4242</display-name>\r\n</channel>"));
}
