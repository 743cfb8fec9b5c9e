/*
 * Turns one event's descriptor loop into the child elements of a programme element and writes them
 * with a single fwrite. Short events give a title and sub-title, extended event texts are joined
 * into one desc, components give video, audio or subtitles elements, content gives categories, and
 * the private URL descriptor gives a url. Elements follow descriptor order, except desc, which
 * always comes last and is written even when empty. The buffers are thread_local, so repeated
 * calls on one thread reuse their capacity.
 */
#include "si/WriteEventDescriptors.h"

#include <string>
#include <string_view>

#include "si/EventDescriptorRecords.h"
#include "text/DecodeDvbString.h"
#include "text/XmlEscape.h"

namespace {

// For example, 0x3A gives "0x3A", using upper-case hex digits.
void AppendHexByte(std::string& out, uint8_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    out += "0x";
    out += digits[value >> 4];
    out += digits[value & 0x0F];
}

void AppendCategory(std::string& out, uint8_t value) {
    out += "\t<category>";
    AppendHexByte(out, value);
    out += "</category>\r\n";
}

// The name and the text are decoded one after the other into the same buffer, and each is appended
// before the buffer is reused. The language attribute is worked out once for both elements.
void WriteShortEvent(std::string& out, std::string& decoded, const ShortEventRecord& record) {
    const std::string lang = LanguageAttribute(record.language);
    DecodeDvbString(record.language, record.name, decoded);
    out.append("\t<title lang=\"")
        .append(lang)
        .append("\">")
        .append(decoded)
        .append("</title>\r\n");
    DecodeDvbString(record.language, record.text, decoded);
    out.append("\t<sub-title lang=\"")
        .append(lang)
        .append("\">")
        .append(decoded)
        .append("</sub-title>\r\n");
}

// The component type is written in hex. For subtitles, a type of 0x10 or more gives "teletext" and
// a lower one "onscreen": 0x10 is teletext, 0x03 is onscreen. Any other stream content writes
// nothing.
void WriteComponent(std::string& out, const ComponentRecord& record) {
    switch (record.streamContent) {
        case 1:
        case 5:
            out += "\t<video>\r\n\t\t<aspect>";
            AppendHexByte(out, record.componentType);
            out += "</aspect>\r\n\t</video>\r\n";
            break;
        case 2:
        case 4:
        case 6:
        case 7:
            out += "\t<audio>\r\n\t\t<stereo>";
            AppendHexByte(out, record.componentType);
            out += "</stereo>\r\n\t</audio>\r\n";
            break;
        case 3:
            out += "\t<subtitles type=\"";
            out += record.componentType >= 0x10 ? "teletext" : "onscreen";
            out.append("\">\r\n\t\t<language lang=\"")
                .append(LanguageAttribute(record.language))
                .append("\"/>\r\n\t</subtitles>\r\n");
            break;
        default:
            break;
    }
}

// Zero bytes are skipped. An entry whose nibbles are 0x20 and whose user byte is 0 gives one
// category, 0x20, and an entry with both zero gives none.
void WriteContent(std::string& out, ByteReader body) {
    ContentReader entries(body);
    ContentRecord entry;
    while (entries.Next(entry)) {
        // The user byte of an entry comes before its genre byte.
        if (entry.userByte != 0)
            AppendCategory(out, entry.userByte);
        if (entry.nibbles != 0)
            AppendCategory(out, entry.nibbles);
    }
}

// Unlike AppendHexByte, there is no "0x" prefix and no separator: the bytes 0x41 0x42 give "4142".
void WriteUrl(std::string& out, ByteReader payload) {
    static constexpr char digits[] = "0123456789ABCDEF";
    out += "\t<url>";
    while (payload.Remaining() > 0) {
        const uint8_t b = payload.U8();
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    out += "</url>\r\n";
}

}  // namespace

void WriteEventDescriptors(SectionParser& parser, const uint8_t* descriptors, int32_t length) {
    // The element's children are gathered and written at once; the buffers are kept for the
    // next event, as the streaming thread writes programme after programme.
    thread_local std::string out;
    thread_local std::string description;
    thread_local std::string decoded;
    // These are cleared on each call because thread_local buffers keep their contents from the
    // previous event.
    out.clear();
    description.clear();
    std::string_view descriptionLanguage;

    // A zero or negative length gives an empty reader, and then only the desc element is written.
    EventDescriptorReader reader(ByteReader(descriptors, length > 0 ? static_cast<size_t>(length) : 0));
    EventDescriptorRecord descriptor;
    while (reader.Next(descriptor)) {
        switch (descriptor.tag) {
            case kShortEventTag:
                WriteShortEvent(out, decoded, descriptor.shortEvent);
                break;
            case kExtendedEventTag:
                // The items never reach the output.
                DecodeDvbString(descriptor.extendedEvent.language, descriptor.extendedEvent.text,
                                decoded);
                description += decoded;
                // The language of the last extended event descriptor labels the whole joined
                // description.
                descriptionLanguage = descriptor.extendedEvent.language;
                break;
            case kComponentTag:
                WriteComponent(out, descriptor.component);
                break;
            case kContentTag:
                WriteContent(out, descriptor.body);
                break;
            case kPrivateUrlTag:
                WriteUrl(out, descriptor.body);
                break;
            default:
                break;
        }
    }

    out.append("\t<desc lang=\"")
        .append(LanguageAttribute(descriptionLanguage))
        .append("\">")
        .append(description)
        .append("</desc>\r\n");
    // The whole programme body goes to the stream in one call.
    fwrite(out.data(), 1, out.size(), parser.outputStream);
}
