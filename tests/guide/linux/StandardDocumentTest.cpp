// Whole standard documents, harvested in-process from the captures the other tests use: the
// generator's line-ups, the real captures in tests/data, and hostile ones. Each must pass
// XMLTV's own checks, and hold the same programmes as the classic document of the same harvest.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/DocumentHead.h"
#include "guide/StandardGuide.h"
#include "intake/DispatchSections.h"
#include "sibuild/CaptureRandom.h"
#include "sibuild/DvbTime.h"
#include "sibuild/EitBuilder.h"
#include "sibuild/EventDescriptors.h"
#include "sibuild/SdtBuilder.h"
#include "si/SectionParser.h"
#include "support/ChannelBaseGuard.h"
#include "support/MemoryStream.h"
#include "support/linux/XmltvValidation.h"
#include "tools/GeneratedCapture.h"

using namespace sibuild;

namespace {

const int64_t kGeneratorStart = UtcSeconds(2026, 1, 15, 18, 0, 0);

struct Harvests {
    std::string classic;
    std::string standard;
};

// One harvest of `sections` (whole sections of PIDs 0x0011 and 0x0012, as the sink gets them)
// in each profile, as whole documents.
Harvests HarvestBoth(const std::vector<Bytes>& sections, bool bouquet, int64_t now,
                     TextCharset charset) {
    ChannelBaseGuard channelBase(0);
    Harvests harvests;
    {
        MemoryStream out;
        WriteDocumentHead(out.File(), "guide.ini");
        SectionParser parser;
        parser.outputStream = out.File();
        parser.batFlag = bouquet;
        parser.now = [now] { return now; };
        for (const Bytes& section : sections)
            DispatchSections(section.data(), static_cast<int32_t>(section.size()), parser);
        std::fputs("</tv>\r\n", out.File());
        harvests.classic = out.Text();
    }
    {
        MemoryStream out;
        WriteDocumentHead(out.File(), "guide.ini");
        StandardSettings settings;
        settings.bouquet = bouquet;
        settings.defaultCharset = charset;
        settings.now = [now] { return now; };
        StandardGuide guide(settings);
        for (const Bytes& section : sections)
            DispatchSections(section.data(), static_cast<int32_t>(section.size()), guide);
        guide.WriteHeld(out.File());
        std::fputs("</tv>\r\n", out.File());
        harvests.standard = out.Text();
    }
    return harvests;
}

std::vector<Bytes> SiSections(const std::vector<uint8_t>& packets) {
    std::vector<Bytes> sections;
    for (CapturedSection& section : Demultiplex(packets))
        if (section.pid == 0x0011 || section.pid == 0x0012)
            sections.push_back(std::move(section.bytes));
    return sections;
}

std::vector<uint8_t> ReadSourceFile(const std::string& path) {
    std::ifstream in(std::string(EPG_SOURCE_DIR) + "/" + path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> ReadTestData(const std::string& name) {
    return ReadSourceFile("tests/data/" + name);
}

// The programmes of a document per channel: start, stop and first title, as an XML reader
// sees them. A channel is named by what both profiles share: the bouquet's number when the
// channels are the bouquet's, else the service_id.
using Programmes = std::map<std::string, std::set<std::tuple<std::string, std::string, std::string>>>;

std::string Attribute(xmlNodePtr node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
}

std::string Content(xmlNodePtr node) {
    xmlChar* value = xmlNodeGetContent(node);
    std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    const size_t begin = text.find_first_not_of(" \t\r\n");
    const size_t end = text.find_last_not_of(" \t\r\n");
    return begin == std::string::npos ? "" : text.substr(begin, end - begin + 1);
}

bool Named(xmlNodePtr node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

Programmes ProgrammesOf(const std::string& document, bool standard, bool bouquet) {
    Programmes programmes;
    xmlDocPtr doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), "guide.xml",
                                  nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR);
    if (doc == nullptr)
        return programmes;
    std::map<std::string, std::string> shared;  // standard channel id -> shared name
    for (xmlNodePtr node = xmlDocGetRootElement(doc)->children; node; node = node->next) {
        if (Named(node, "channel") && standard) {
            const std::string id = Attribute(node, "id");
            std::string name = id.substr(0, id.find('.'));
            if (bouquet)  // the number is the last display name
                for (xmlNodePtr child = node->children; child; child = child->next)
                    if (Named(child, "display-name"))
                        name = Content(child);
            shared[id] = name;
        } else if (Named(node, "programme")) {
            std::string title;
            for (xmlNodePtr child = node->children; child && title.empty(); child = child->next)
                if (Named(child, "title"))
                    title = Content(child);
            // The classic document writes events without a title too; they are no programme.
            if (title.empty())
                continue;
            const std::string channel = Attribute(node, "channel");
            programmes[standard ? shared[channel] : channel].emplace(Attribute(node, "start"),
                                                                     Attribute(node, "stop"), title);
        }
    }
    xmlFreeDoc(doc);
    return programmes;
}

size_t ProgrammeCount(const Programmes& programmes) {
    size_t count = 0;
    for (const auto& [channel, list] : programmes)
        count += list.size();
    return count;
}

// XMLTV's checks pass; a document without programmes can only fail the validator for that.
void ExpectValid(const std::string& document, const std::string& what) {
    const XmltvVerdict verdict = ValidateXmltv(document);
    EXPECT_TRUE(verdict.dtdValid) << what << "\n" << verdict.report;
    if (document.find("<programme ") == std::string::npos)
        EXPECT_EQ(verdict.validatorComplaints, std::vector<std::string>{"No programme entries found."})
            << what << "\n" << verdict.report;
    else
        EXPECT_TRUE(verdict.validatorAccepted) << what << "\n" << verdict.report;
}

// The same events in both documents: on every channel of the classic one the standard one has
// exactly its programmes (start, stop, title). The standard one may have more channels: other
// service types and running states.
void ExpectSameEvents(const Harvests& harvests, bool bouquet, const std::string& what) {
    const Programmes classic = ProgrammesOf(harvests.classic, false, bouquet);
    const Programmes standard = ProgrammesOf(harvests.standard, true, bouquet);
    for (const auto& [channel, list] : classic) {
        const auto found = standard.find(channel);
        ASSERT_NE(found, standard.end()) << what << ": channel " << channel;
        EXPECT_EQ(found->second, list) << what << ": channel " << channel;
    }
    EXPECT_GT(ProgrammeCount(classic), 0u) << what;
}

}  // namespace

TEST(StandardDocument, GeneratorLineUpsAreValidAndHoldTheClassicEvents) {
    const struct {
        uint64_t seed;
        bool bouquet;
        int services;
    } cases[] = {{21, true, 24}, {22, false, 30}};
    for (const auto& c : cases) {
        CaptureOptions options;
        options.services = c.services;
        options.days = 2;
        options.siSharePercent = 100;
        options.sizeBytes = 3 << 20;
        options.seed = c.seed;
        options.start = kGeneratorStart;
        const GeneratedCapture capture = Generate(options);
        const std::vector<Bytes> sections = SiSections(capture.bytes);
        const std::string what = "seed " + std::to_string(c.seed);
        // Its Latin texts are Windows-1252 without a selector: read as ISO-8859-1 they are the
        // classic document's characters.
        const Harvests latin = HarvestBoth(sections, c.bouquet, kGeneratorStart,
                                           TextCharset::Iso8859_1);
        ExpectValid(latin.standard, what);
        ExpectSameEvents(latin, c.bouquet, what);
        // Read as the default ISO/IEC 6937 they are other characters, still a valid guide.
        ExpectValid(HarvestBoth(sections, c.bouquet, kGeneratorStart, kDefaultTextCharset).standard,
                    what + ", ISO/IEC 6937");
    }

    // The bundled demo, as samples/demo.ini harvests it: with the bouquet.
    const Harvests demo = HarvestBoth(SiSections(ReadSourceFile("samples/demo.ts")), true,
                                      kGeneratorStart, TextCharset::Iso8859_1);
    ExpectValid(demo.standard, "samples/demo.ts");
    ExpectSameEvents(demo, true, "samples/demo.ts");
}

TEST(StandardDocument, RealCapturesAreValidAndHoldTheClassicEvents) {
    // Each replayed at the time of its recording (tests/data/README.md).
    const Harvests withEvents = HarvestBoth(SiSections(ReadTestData("sdt-eit-pf.ts")), false,
                                            UtcSeconds(2022, 1, 16, 11, 0, 0), kDefaultTextCharset);
    ExpectValid(withEvents.standard, "sdt-eit-pf.ts");
    ExpectSameEvents(withEvents, false, "sdt-eit-pf.ts");

    // No SDT: no service is known, so nothing is a channel, in either profile.
    const Harvests withoutServices =
        HarvestBoth(SiSections(ReadTestData("eit-pf-actual-other.ts")), false,
                    UtcSeconds(2017, 8, 23, 12, 0, 0), kDefaultTextCharset);
    ExpectValid(withoutServices.standard, "eit-pf-actual-other.ts");
    EXPECT_EQ(withoutServices.standard.find("<channel "), std::string::npos);
}

namespace {

// A text as a hostile broadcast might send it: random bytes behind each kind of selector,
// selectors that name no table, and multi-byte sequences cut off at its end.
std::string HostileText(CaptureRandom& random, size_t maxLength = 60) {
    static const std::vector<std::string> selectors = {
        "", "", "\x01", "\x05", "\x0B", "\x0C", "\x0F", std::string("\x10\x00\x02", 3),
        std::string("\x10\x00\x00", 3), std::string("\x10\x00\x0C", 3), "\x10",
        std::string("\x10\x00", 2), "\x11", "\x12", "\x13", "\x14", "\x15", "\x16", "\x1E",
        "\x1F\x01", "\x1F"};
    static const std::vector<std::string> cutEnds = {"", "\xC3", "\xE2\x82", "\xF0\x9F\x98",
                                                     "\xB0", "\xA4", "\xC1", "\xCF"};
    static const std::vector<std::string> pieces = {"]", "&", "<", ">", "\"", "\x8A", "\x86",
                                                    "\x87", "\xE0\x8A", "\xC2\x85", "\xEF\xBF\xBE"};
    std::string text = random.Pick(selectors);
    for (int i = random.Between(0, 30); i > 0; --i)
        text += random.Chance(20) ? random.Pick(pieces)
                                  : std::string(1, static_cast<char>(random.Below(256)));
    return text.substr(0, maxLength - 3) + random.Pick(cutEnds);
}

std::string HostileLanguage(CaptureRandom& random) {
    static const std::vector<std::string> languages = {"fre", "ger", "FRA", "e\"g", "\x01\xFF<",
                                                       "qaa", "zz", std::string("e\0g", 3)};
    std::string code = random.Pick(languages);
    code.resize(3, ' ');
    return code;
}

std::vector<Bytes> HostileSections(uint64_t seed, int64_t now) {
    CaptureRandom random(seed);
    std::vector<Bytes> sections;
    std::vector<SdtService> services;
    for (uint16_t serviceId = 1; serviceId <= 6; ++serviceId) {
        SdtService service;
        service.serviceId = serviceId;
        service.runningStatus = static_cast<uint8_t>(random.Below(8));
        service.descriptors = Concat(
            {ServiceDescriptor(random.Pick(std::vector<uint8_t>{0x01, 0x02, 0x16, 0x19, 0x1F}),
                               HostileText(random), HostileText(random)),
             MultilingualServiceNameDescriptor(
                 {{HostileLanguage(random), HostileText(random), HostileText(random)}})});
        services.push_back(service);
    }
    sections.push_back(SdtSection({}, services));
    for (uint16_t serviceId = 1; serviceId <= 6; ++serviceId) {
        EitSection section;
        section.tableId = 0x50;
        section.serviceId = serviceId;
        for (uint16_t eventId = 1; eventId <= 4; ++eventId) {
            EitEvent event;
            event.eventId = eventId;
            event.start = now + 1800 * eventId;
            event.duration = 1800;
            event.descriptors = Concat({
                ShortEventDescriptor(HostileLanguage(random), HostileText(random),
                                     HostileText(random)),
                ExtendedEventDescriptor(0, 1, HostileLanguage(random),
                                        {{HostileText(random, 30), HostileText(random, 30)}},
                                        HostileText(random, 100)),
                ExtendedEventDescriptor(1, 1, HostileLanguage(random), {},
                                        HostileText(random, 100)),
                ComponentDescriptor(static_cast<uint8_t>(random.Below(16)),
                                    static_cast<uint8_t>(random.Below(256)),
                                    HostileLanguage(random), static_cast<uint8_t>(random.Below(16))),
                ContentDescriptor({{static_cast<uint8_t>(random.Below(256)),
                                    static_cast<uint8_t>(random.Below(256))}}),
                ParentalRatingDescriptor({{HostileLanguage(random),
                                           static_cast<uint8_t>(random.Below(32))}}),
            });
            section.events.push_back(event);
        }
        sections.push_back(BuildEit(section));
    }
    return sections;
}

}  // namespace

TEST(StandardDocument, HostileTextsStillGiveAValidGuide) {
    const int64_t now = kGeneratorStart;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        const std::vector<Bytes> sections = HostileSections(seed, now);
        for (const TextCharset charset : {kDefaultTextCharset, TextCharset::Utf8}) {
            const std::string document = HarvestBoth(sections, false, now, charset).standard;
            ExpectValid(document, "seed " + std::to_string(seed));
        }
    }
}
