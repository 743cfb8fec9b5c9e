/*
 * Collects a service's names from its service descriptor and its multilingual service name
 * descriptors, decodes each one as Annex A text, and writes them out as display-name elements.
 */
#include "guide/ChannelNames.h"

#include <string_view>
#include <utility>
#include <vector>

#include "guide/XmlText.h"
#include "si/SdtRecords.h"
#include "text/DecodeAnnexAText.h"
#include "text/XmltvLanguage.h"

void ReadChannelNames(ByteReader descriptors, TextCharset defaultCharset, uint8_t& serviceType,
                      std::string& displayNames) {
    // Both outputs are reset first, so a service without descriptors gives type 0 and no names.
    serviceType = 0;
    displayNames.clear();
    std::vector<std::pair<std::string_view, std::string>> names;  // lang, decoded
    std::string decoded;
    ServiceDescriptorReader reader(descriptors);
    ServiceDescriptorRecord descriptor;
    while (reader.Next(descriptor)) {
        if (descriptor.tag == kServiceDescriptorTag)
            serviceType = descriptor.serviceType;
        else if (descriptor.tag != kMultilingualServiceNameTag)
            continue;
        ServiceNameRecord entry;
        while (descriptor.NextName(entry)) {
            // The service descriptor's name gets an empty language, so it counts as a repeat only
            // of another name without a language.
            const std::string_view lang =
                descriptor.tag == kServiceDescriptorTag ? std::string_view() : XmltvLanguage(entry.head);
            DecodeAnnexAText(entry.name, defaultCharset, decoded);
            if (IsBlankText(decoded))
                continue;
            // A linear search over the names kept so far. A name is dropped only when both its
            // text and its language match a kept one.
            bool repeated = false;
            for (const auto& [otherLang, other] : names)
                repeated |= otherLang == lang && other == decoded;
            if (!repeated)
                names.emplace_back(lang, decoded);
        }
    }
    for (const auto& [lang, name] : names) {
        displayNames += "\t<display-name";
        if (!lang.empty())
            displayNames.append(" lang=\"").append(lang).append("\"");
        displayNames += ">";
        AppendXmlText(displayNames, name);
        displayNames += "</display-name>\r\n";
    }
}
