// The readers every profile's parsing goes through: where each field comes from, and where a
// length that runs past its loop ends that loop. The classic parser tests show the same rules
// through the document; these show what a reader hands out, and that it hands out nothing more
// once a loop has ended.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sibuild/BatBuilder.h"
#include "sibuild/EitBuilder.h"
#include "sibuild/EventDescriptors.h"
#include "sibuild/SdtBuilder.h"
#include "si/BatRecords.h"
#include "si/EitRecords.h"
#include "si/EventDescriptorRecords.h"
#include "si/SdtRecords.h"
#include "support/ExactBuffer.h"

using namespace sibuild;

namespace {

// Copies a view into a string so it can be joined with the pieces of the output line.
std::string Text(std::string_view view) {
    return std::string(view);
}

// What each reader hands out, as one line per item; "end" after the last.
std::string SdtEntries(const Bytes& section) {
    const ExactBuffer buffer(section);
    SdtReader reader(buffer.data(), buffer.size());
    std::string out;
    SdtEntryRecord entry;
    // After the loop, one more Next is tried. "more" in the output would mean a reader that had
    // ended gave out an item again.
    while (reader.Next(entry))
        out += std::to_string(entry.serviceId) + " ";
    return out + (reader.Next(entry) ? "more" : "end");
}

// Prints each descriptor's tag in decimal, with the names its NextName hands out in brackets.
std::string ServiceDescriptors(const Bytes& loop) {
    const ExactBuffer buffer(loop);
    ServiceDescriptorReader reader(ByteReader(buffer.data(), static_cast<size_t>(buffer.size())));
    std::string out;
    ServiceDescriptorRecord descriptor;
    while (reader.Next(descriptor)) {
        out += std::to_string(descriptor.tag) + "[";
        ServiceNameRecord name;
        while (descriptor.NextName(name))
            out += Text(name.name) + ";";
        out += "] ";
    }
    return out + (reader.Next(descriptor) ? "more" : "end");
}

// Returns "not ok" when the section head is rejected. Otherwise it prints each transport stream
// with the channel list entries read from its descriptors, as serviceId=channelNumber.
std::string BatEntries(const Bytes& section) {
    const ExactBuffer buffer(section);
    // Unlike the SDT and EIT readers, this one is given no size.
    BatReader reader(buffer.data());
    if (!reader.Ok())
        return "not ok";
    std::string out;
    BatStreamRecord stream;
    while (reader.Next(stream)) {
        out += std::to_string(stream.transportStreamId) + "[";
        ChannelListReader entries(stream.descriptors);
        ChannelListRecord entry;
        while (entries.Next(entry))
            out += std::to_string(entry.serviceId) + "=" + std::to_string(entry.channelNumber) + ";";
        out += "] ";
    }
    return out + (reader.Next(stream) ? "more" : "end");
}

// Lists event IDs the same way SdtEntries lists service IDs.
std::string EitEvents(const Bytes& section) {
    const ExactBuffer buffer(section);
    EitReader reader(buffer.data(), buffer.size());
    std::string out;
    EitEventRecord event;
    while (reader.Next(event))
        out += std::to_string(event.eventId) + " ";
    return out + (reader.Next(event) ? "more" : "end");
}

// Prints each tag, and for extended event descriptors their description:item pairs. "(past its
// length)" marks a record whose fields reached beyond its own descriptor_length.
std::string EventDescriptors(const Bytes& loop) {
    const ExactBuffer buffer(loop);
    EventDescriptorReader reader(ByteReader(buffer.data(), static_cast<size_t>(buffer.size())));
    std::string out;
    EventDescriptorRecord descriptor;
    while (reader.Next(descriptor)) {
        out += std::to_string(descriptor.tag);
        if (descriptor.tag == kExtendedEventTag) {
            ExtendedItemReader items(descriptor.extendedEvent.items);
            ExtendedItemRecord item;
            out += "[";
            while (items.Next(item))
                out += Text(item.description) + ":" + Text(item.item) + ";";
            out += "]";
        }
        out += descriptor.withinDescriptor ? " " : "(past its length) ";
    }
    return out + (reader.Next(descriptor) ? "more" : "end");
}

// Builds an event-less EIT for service 1 and splices the raw event loop in front of the trailing
// 4-byte CRC. FixLengthAndCrc then makes the header and CRC fit the longer section.
Bytes Eit(const Bytes& eventLoop) {
    EitSection section;
    section.serviceId = 1;
    Bytes bytes = BuildEit(section);
    bytes.insert(bytes.end() - 4, eventLoop.begin(), eventLoop.end());
    FixLengthAndCrc(bytes);
    return bytes;
}

// When loopLength is given, it is written as descriptors_loop_length whatever the descriptors'
// real size. This is how the cases plant a length that runs past its loop.
Bytes EventEntry(uint16_t eventId, const Bytes& descriptors, std::optional<uint16_t> loopLength = {}) {
    EitEvent event;
    event.eventId = eventId;
    event.descriptors = descriptors;
    event.rawDescriptorsLength = loopLength;
    return EncodeEitEvent(event);
}

// loopLength plays the same part for a service's descriptors_loop_length.
SdtService Service(uint16_t serviceId, const Bytes& descriptors = {},
                   std::optional<uint16_t> loopLength = {}) {
    SdtService service;
    service.serviceId = serviceId;
    service.descriptors = descriptors;
    service.descriptorsLoopLength = loopLength;
    return service;
}

// rawLength plays the same part for a stream's transport_descriptors_length.
BatTransportStream Stream(uint16_t transportStreamId, const Bytes& descriptors = {},
                          std::optional<uint16_t> rawLength = {}) {
    BatTransportStream stream;
    stream.transportStreamId = transportStreamId;
    stream.descriptors = descriptors;
    stream.rawDescriptorsLength = rawLength;
    return stream;
}

// An SDT with a default head around loop bytes given exactly, including malformed ones.
Bytes SdtWithLoop(const Bytes& loop) {
    return SdtSectionFromLoop({}, loop);
}

// Every BAT here carries bouquet name "B". rawStreamLoopLength overrides
// transport_stream_loop_length when given.
Bytes Bat(const std::vector<BatTransportStream>& streams,
          std::optional<uint16_t> rawStreamLoopLength = {}) {
    BatSection section;
    section.bouquetDescriptors = BouquetNameDescriptor("B");
    section.transportStreams = streams;
    section.rawTransportStreamLoopLength = rawStreamLoopLength;
    return BuildBat(section);
}

// One reading case: a label for the failure message, the reader to run, its input bytes and the
// expected output line.
struct Case {
    const char* name;
    std::function<std::string(const Bytes&)> read;
    Bytes input;
    std::string expected;
};

}  // namespace

// Each head and entry field set through a builder must come back from the matching reader, using
// values distinct enough that two swapped fields would show.
TEST(SectionRecords, HeadsCarryTheirFields) {
    SdtService service = Service(0x0102);
    service.eitSchedule = true;
    service.runningStatus = 5;
    service.freeCa = true;
    const Bytes sdt = SdtSection({.tableId = 0x46, .transportStreamId = 0x1234,
                                  .originalNetworkId = 0x5678, .version = 17,
                                  .sectionNumber = 2, .lastSectionNumber = 3},
                                 {service});
    SdtReader sdtReader(sdt.data(), static_cast<int32_t>(sdt.size()));
    ASSERT_TRUE(sdtReader.Ok());
    EXPECT_EQ(sdtReader.Head().tableId, 0x46);
    EXPECT_EQ(sdtReader.Head().transportStreamId, 0x1234);
    EXPECT_EQ(sdtReader.Head().originalNetworkId, 0x5678);
    EXPECT_EQ(sdtReader.Head().versionNumber, 17);
    EXPECT_EQ(sdtReader.Head().sectionNumber, 2);
    EXPECT_EQ(sdtReader.Head().lastSectionNumber, 3);
    SdtEntryRecord entry;
    ASSERT_TRUE(sdtReader.Next(entry));
    EXPECT_EQ(entry.serviceId, 0x0102);
    EXPECT_TRUE(entry.eitSchedule);
    // Not set on service, so it must read as false next to the set eitSchedule.
    EXPECT_FALSE(entry.eitPresentFollowing);
    EXPECT_EQ(entry.runningStatus, 5);
    EXPECT_TRUE(entry.freeCaMode);

    EitSection eitSection;
    eitSection.tableId = 0x61;
    eitSection.serviceId = 0x0A0B;
    eitSection.transportStreamId = 0x0C0D;
    eitSection.originalNetworkId = 0x0E0F;
    eitSection.version = 30;
    eitSection.sectionNumber = 8;
    eitSection.lastSectionNumber = 15;
    eitSection.segmentLastSectionNumber = 9;
    eitSection.lastTableId = 0x62;
    EitEvent event;
    event.eventId = 0x7777;
    // Start and duration are raw bytes, and the record points at them unconverted, so they are
    // compared byte for byte.
    event.rawStart = Bytes{0xC0, 0x79, 0x12, 0x45, 0x00};
    event.rawDuration = Bytes{0x01, 0x45, 0x30};
    event.runningStatus = 2;
    event.freeCaMode = true;
    eitSection.events = {event};
    const Bytes eit = BuildEit(eitSection);
    EitReader eitReader(eit.data(), static_cast<int32_t>(eit.size()));
    ASSERT_TRUE(eitReader.Ok());
    const EitHeadRecord& head = eitReader.Head();
    EXPECT_EQ(head.tableId, 0x61);
    EXPECT_EQ(head.serviceId, 0x0A0B);
    EXPECT_EQ(head.transportStreamId, 0x0C0D);
    EXPECT_EQ(head.originalNetworkId, 0x0E0F);
    EXPECT_EQ(head.versionNumber, 30);
    // currentNext is not set on eitSection, so this expects it to be set by BuildEit by default.
    EXPECT_TRUE(head.currentNext);
    EXPECT_EQ(head.sectionNumber, 8);
    EXPECT_EQ(head.lastSectionNumber, 15);
    EXPECT_EQ(head.segmentLastSectionNumber, 9);
    EXPECT_EQ(head.lastTableId, 0x62);
    EitEventRecord eventRecord;
    ASSERT_TRUE(eitReader.Next(eventRecord));
    EXPECT_EQ(eventRecord.eventId, 0x7777);
    EXPECT_EQ(Bytes(eventRecord.startTime, eventRecord.startTime + 5), *event.rawStart);
    EXPECT_EQ(Bytes(eventRecord.duration, eventRecord.duration + 3), *event.rawDuration);
    EXPECT_EQ(eventRecord.runningStatus, 2);
    EXPECT_TRUE(eventRecord.freeCaMode);

    BatSection batSection;
    batSection.bouquetId = 0x4242;
    batSection.version = 9;
    batSection.bouquetDescriptors =
        Concat({BouquetNameDescriptor("First"), BouquetNameDescriptor("Yes Bouquet 1")});
    batSection.transportStreams = {Stream(0x1111)};
    batSection.transportStreams[0].originalNetworkId = 0x2222;
    const Bytes bat = BuildBat(batSection);
    BatReader batReader(bat.data());
    ASSERT_TRUE(batReader.Ok());
    EXPECT_EQ(batReader.Head().bouquetId, 0x4242);
    EXPECT_EQ(batReader.Head().versionNumber, 9);
    EXPECT_EQ(batReader.BouquetName(), kHarvestedBouquetName);  // the last name counts
    BatStreamRecord stream;
    ASSERT_TRUE(batReader.Next(stream));
    EXPECT_EQ(stream.transportStreamId, 0x1111);
    EXPECT_EQ(stream.originalNetworkId, 0x2222);
}

// In each case the reader stops at the first length that runs past its enclosing loop, and the
// extra Next afterwards gives nothing. Tags print in decimal: 0x48 as 72, 0x5D as 93, 0x4D as 77,
// 0x99 as 153.
TEST(SectionRecords, ALengthPastItsLoopEndsThatLoopForGood) {
    const Bytes service = ServiceDescriptor(0x01, "P", "One");
    const Bytes names = MultilingualServiceNameDescriptor({{"fra", "P", "Deux"}});
    const Bytes title = ShortEventDescriptor("eng", "T", "");
    const Case cases[] = {
        {"SDT: every entry", SdtEntries,
         SdtSection({}, {Service(1), Service(2, service)}), "1 2 end"},
        {"SDT: descriptors_loop_length past the service loop", SdtEntries,
         SdtSection({}, {Service(1), Service(2, service, 99), Service(3)}),
         "1 end"},
        {"SDT: an entry cut off by the CRC", SdtEntries, SdtWithLoop({0x00, 0x01, 0xFF, 0xF0}),
         "end"},
        {"SDT: a section too short for its header", SdtEntries, Bytes(14, 0), "end"},
        {"service names: both kinds", ServiceDescriptors, Concat({service, names}),
         "72[One;] 93[Deux;] end"},
        {"service names: a name past the body drops the rest of the loop", ServiceDescriptors,
         Concat({names, Descriptor(0x48, {0x01, 0x00, 0x05, 'a'}), service}), "93[Deux;] end"},
        {"service names: a service descriptor without a body", ServiceDescriptors,
         Concat({Descriptor(0x48, {}), names}), "end"},
        {"service names: a multilingual entry cut off", ServiceDescriptors,
         Concat({service, Descriptor(0x5D, {'f', 'r', 'a', 0x00})}), "72[One;] end"},
        {"service names: descriptor_length past the loop", ServiceDescriptors,
         Concat({service, {0x5D, 0x09, 'f'}}), "72[One;] end"},
        {"BAT: channel list entries, leftover bytes ignored", BatEntries,
         Bat({Stream(7, Concat({ChannelListDescriptor({{1, 10}}), Descriptor(0x41, {1}),
                                Descriptor(0xE2, {0, 2, 0, 20, 0xAA})}))}),
         "7[1=10;2=20;] end"},
        {"BAT: a channel list descriptor past its entry's loop", BatEntries,
         Bat({Stream(7, Concat({ChannelListDescriptor({{1, 10}}), {0xE2, 0x08, 0, 2}}))}),
         "7[1=10;] end"},
        {"BAT: transport_descriptors_length past the loop", BatEntries,
         Bat({Stream(7), Stream(8, {}, 40), Stream(9)}),
         "7[] end"},
        {"BAT: transport_stream_loop_length past the section", BatEntries,
         Bat({Stream(7)}, 200), "end"},
        {"BAT: bouquet_descriptors_length past the section", BatEntries,
         [] {
             // Only bouquet_descriptors_length is overridden. At 300 it reaches past the section's
             // end, so the head is rejected and not even the stream loop is read.
             BatSection section;
             section.rawBouquetDescriptorsLength = 300;
             return BuildBat(section);
         }(),
         "not ok"},
        {"EIT: every event", EitEvents, Eit(Concat({EventEntry(1, {}), EventEntry(2, title)})),
         "1 2 end"},
        {"EIT: descriptors_loop_length past the event loop", EitEvents,
         Eit(Concat({EventEntry(1, {}), EventEntry(2, title, 60), EventEntry(3, {})})), "1 end"},
        {"EIT: an event cut off", EitEvents, Eit(Concat({EventEntry(1, {}), Bytes(11, 0)})),
         "1 end"},
        {"EIT: a section too short for its header", EitEvents, Bytes(17, 0), "end"},
        {"event descriptors: each kind", EventDescriptors,
         Concat({title, ExtendedEventDescriptor(0, 0, "eng", {{"Cast", "A"}, {"", "B"}}, "x"),
                 ComponentDescriptor(0x05, 0x0B, "eng"), ContentDescriptor({{0x10, 0}}),
                 ParentalRatingDescriptor({{"FRA", 5}}), UrlDescriptor({1}), Descriptor(0x99, {})}),
         "77 78[Cast:A;:B;] 80 84 85 206 153 end"},
        {"event descriptors: a short event's name past the loop", EventDescriptors,
         Concat({title, {0x4D, 0x05, 'e', 'n', 'g', 0x09, 'X'}, title}), "77 end"},
        {"event descriptors: an extended event's items past the loop", EventDescriptors,
         Concat({title, {0x4E, 0x05, 0x00, 'e', 'n', 'g', 0x40}}), "77 end"},
        {"event descriptors: an item past the items keeps those before it", EventDescriptors,
         Descriptor(0x4E, {0x00, 'e', 'n', 'g', 0x06, 0x01, 'N', 0x01, 'V', 0x05, 'W', 0x00}),
         "78[N:V;] end"},
        {"event descriptors: a video component's type past the loop", EventDescriptors,
         Concat({title, {0x50, 0x01, 0x05}}), "77 end"},
        {"event descriptors: a subtitle component's language past the loop", EventDescriptors,
         Concat({title, {0x50, 0x03, 0x03, 0x10, 0x00, 'e'}}), "77 end"},
        {"event descriptors: a component of no meaning needs its first byte only",
         EventDescriptors, Concat({{0x50, 0x01, 0x09}, title}), "80(past its length) 77 end"},
        {"event descriptors: descriptor_length past the loop", EventDescriptors,
         Concat({title, {0x54, 0x04, 0x10}}), "77 end"},
    };
    // EXPECT rather than ASSERT, so every failing case is reported under its name.
    for (const Case& c : cases)
        EXPECT_EQ(c.read(c.input), c.expected) << c.name;
}

// Inner lengths reach as far as the loop; where they reach past the descriptor's own length the
// record says so, for a reading that takes descriptor_length as the bound.
TEST(SectionRecords, ReadingPastTheDescriptorLengthIsFlagged) {
    // In the second case, descriptor_length 5 covers "eng", the name length 0 and the text length
    // 3. The three text bytes lie after those 5 but still inside the loop, so they are read and
    // the record is flagged.
    const Case cases[] = {
        {"short event inside its length", EventDescriptors, ShortEventDescriptor("eng", "T", "x"),
         "77 end"},
        {"short event whose text runs past its length", EventDescriptors,
         {0x4D, 0x05, 'e', 'n', 'g', 0x00, 0x03, 'a', 'b', 'c'}, "77(past its length) end"},
        {"extended event whose text runs past its length", EventDescriptors,
         {0x4E, 0x05, 0x00, 'e', 'n', 'g', 0x00, 0x01, 'a'}, "78[](past its length) end"},
        {"video component shorter than its six fixed bytes", EventDescriptors,
         {0x50, 0x02, 0x05, 0x0B, 0x00, 'e', 'n', 'g'}, "80(past its length) end"},
    };
    // Runs every case and reports any mismatch under its name.
    for (const Case& c : cases)
        EXPECT_EQ(c.read(c.input), c.expected) << c.name;
}
