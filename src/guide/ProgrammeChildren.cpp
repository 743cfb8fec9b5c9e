/*
 * Builds the child elements of an XMLTV programme from one event's descriptors. Render calls
 * Gather, which clears the members and sorts each descriptor into short events, extended-event
 * groups per language, categories, one video, the best audio, subtitles and ratings. Render then
 * writes titles, sub-titles, descriptions, categories, video, audio, subtitles and ratings in that
 * order. Decode and Lang work through members (scratch strings and a one-entry language cache), so
 * one object renders one event at a time. When there is no non-blank title, Render writes nothing
 * and returns false.
 */
#include "guide/ProgrammeChildren.h"

#include <algorithm>
#include <cstdint>

#include "guide/ShortTextRole.h"
#include "guide/XmlText.h"
#include "si/ContentGenre.h"
#include "si/EventDescriptorRecords.h"
#include "text/DecodeAnnexAText.h"
#include "text/XmltvLanguage.h"

namespace {

// Unknown or empty audio ranks 0. A component replaces the audio kept only when it ranks higher:
// stereo after mono wins, mono after stereo does not.
int AudioRank(std::string_view audio) {
    static constexpr std::string_view ranked[] = {"mono",  "bilingual",     "stereo",
                                                  "dolby", "dolby digital", "surround"};
    for (size_t i = 0; i < std::size(ranked); ++i)
        if (audio == ranked[i])
            return static_cast<int>(i) + 1;
    return 0;
}

// A rating's country as the system attribute: three letters or digits as broadcast, else none.
std::string_view RatingSystem(std::string_view countryCode) {
    // An empty code passes all_of and comes back empty, which leaves the system attribute out as
    // well.
    const bool plain = std::all_of(countryCode.begin(), countryCode.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
    return plain ? countryCode : std::string_view();
}

// Only the text goes through AppendXmlText; the name and the language are appended as they are.
void AppendElement(std::string& out, std::string_view indent, std::string_view name,
                   std::string_view lang, std::string_view text) {
    out.append(indent).append("<").append(name);
    if (!lang.empty())
        out.append(" lang=\"").append(lang).append("\"");
    out.append(">");
    AppendXmlText(out, text);
    out.append("</").append(name).append(">\r\n");
}

// Keeps values in the order they were first seen and drops duplicates by linear search with ==.
template <typename T>
void AddOnce(std::vector<T>& list, const T& value) {
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

}  // namespace

// Text that IsBlankText calls blank becomes empty, so callers test a single case, and a title made
// of spaces is never written.
void ProgrammeChildren::Decode(std::string_view raw, std::string& text) {
    DecodeAnnexAText(raw, defaultCharset, text);
    if (IsBlankText(text))
        text.clear();
}

// Keeps only the last code and its result, so a run of descriptors in one language converts the
// code once.
std::string_view ProgrammeChildren::Lang(std::string_view code) {
    if (code != lastCode) {
        lastCode.assign(code);
        lastLang = XmltvLanguage(code);
    }
    return lastLang;
}

// Extended event descriptors of one language are joined in the order they arrive: their text runs
// on, and their items go into that language's one group.
void ProgrammeChildren::TakeExtended(std::string_view lang, ByteReader items,
                                     std::string_view text) {
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const ExtendedGroup& g) { return g.lang == lang; });
    // A new group has its text and items cleared before use, and group then points at it as the
    // last entry.
    if (group == groups.end()) {
        ExtendedGroup& added = groups.Add();
        added.lang = lang;
        added.text.Clear();
        added.items.Clear();
        group = groups.end() - 1;
    }
    group->text.Append(text);
    ExtendedItemReader reader(items);
    ExtendedItemRecord item;
    while (reader.Next(item)) {
        // An item without a name goes on with the one before it.
        if (item.description.empty() && !group->items.empty()) {
            group->items.back().value.Append(item.item);
            continue;
        }
        // An item without a name at the start of a group has nothing to continue, so it opens its
        // own item with an empty name.
        Item& added = group->items.Add();
        added.name = item.description;
        added.value.Clear();
        added.value.Append(item.item);
    }
}

// The first component that gives an aspect or a quality sets the whole video, and later ones leave
// it alone. Each distinct pair of subtitle kind and language is kept once.
void ProgrammeChildren::TakeComponent(const ComponentMeaning& meaning, std::string_view language) {
    if (video.aspect.empty() && video.quality.empty() &&
        (!meaning.aspect.empty() || !meaning.quality.empty()))
        video = meaning;
    if (AudioRank(meaning.audio) > AudioRank(audio))
        audio = meaning.audio;
    if (!meaning.subtitles.empty())
        AddOnce(subtitles, Subtitles{meaning.subtitles, Lang(language)});
}

// Every member is reset first, so nothing from an earlier call carries into this one.
void ProgrammeChildren::Gather(ByteReader descriptors) {
    shortEvents.Clear();
    groups.Clear();
    categories.clear();
    video = ComponentMeaning();
    audio = {};
    subtitles.clear();
    ratings.clear();

    EventDescriptorReader reader(descriptors);
    EventDescriptorRecord descriptor;
    while (reader.Next(descriptor)) {
        if (!descriptor.withinDescriptor)
            continue;
        switch (descriptor.tag) {
            case kShortEventTag: {
                const ShortEventRecord& record = descriptor.shortEvent;
                ShortEvent& event = shortEvents.Add();
                event.lang = Lang(record.language);
                Decode(record.name, event.name);
                Decode(record.text, event.text);
                break;
            }
            case kExtendedEventTag:
                TakeExtended(Lang(descriptor.extendedEvent.language),
                             descriptor.extendedEvent.items, descriptor.extendedEvent.text);
                break;
            case kComponentTag: {
                const ComponentRecord& record = descriptor.component;
                TakeComponent(InterpretComponent(record.streamContent, record.streamContentExt,
                                                 record.componentType),
                              record.language);
                break;
            }
            case kContentTag: {
                // Each content entry adds its level 1 and level 2 genre names where they have one,
                // each name once across all entries.
                ContentReader entries(descriptor.body);
                ContentRecord entry;
                while (entries.Next(entry)) {
                    // The user nibbles are the broadcaster's own: nothing a guide can name.
                    for (const std::string_view name :
                         {GenreLevel1(entry.Level1()), GenreLevel2(entry.nibbles)})
                        if (!name.empty())
                            AddOnce(categories, name);
                }
                break;
            }
            case kParentalRatingTag: {
                RatingReader entries(descriptor.body);
                RatingRecord entry;
                // Entries for which MinimumAge gives no age are dropped, and a repeated pair of
                // system and age is kept once.
                while (entries.Next(entry))
                    if (const std::optional<int> age = MinimumAge(entry.rating))
                        AddOnce(ratings, Rating{RatingSystem(entry.countryCode), *age});
                break;
            }
            default:
                break;
        }
    }
}

// Writes one desc per extended group. The group's text comes first, then one line per item as
// "name: value", or just the part that is present; for example, "Director" and "X" give "Director:
// X". Short event texts are used only when no group gave a non-blank description.
void ProgrammeChildren::WriteDescriptions(std::string& out) {
    bool written = false;
    for (const ExtendedGroup& group : groups) {
        Decode(group.text.Raw(), description);
        for (const Item& item : group.items) {
            Decode(item.name, scratch);
            Decode(item.value.Raw(), line);
            // An item whose name and value are both blank adds nothing, not even a newline.
            if (scratch.empty() && line.empty())
                continue;
            // The newline goes only between parts, so a group with blank text starts directly with
            // its first item.
            if (!description.empty())
                description += '\n';
            description += scratch;
            if (!scratch.empty() && !line.empty())
                description += ": ";
            description += line;
        }
        if (description.empty())
            continue;
        AppendElement(out, "\t", "desc", group.lang, description);
        written = true;
    }
    if (written)
        return;
    for (const ShortEvent& event : shortEvents)
        if (ClassifyShortText(event.name, event.text) == ShortTextRole::Synopsis)
            AppendElement(out, "\t", "desc", event.lang, event.text);
}

bool ProgrammeChildren::Render(ByteReader descriptors, std::string& children) {
    children.clear();
    Gather(descriptors);

    // A title is skipped when an earlier short event has the same language and name, so repeats
    // within one language give one title, while the same name in two languages gives two.
    for (size_t i = 0; i < shortEvents.size(); ++i) {
        const ShortEvent& event = shortEvents[i];
        const bool repeated = std::any_of(shortEvents.begin(), shortEvents.begin() + i, [&](auto& e) {
            return e.lang == event.lang && e.name == event.name;
        });
        if (!event.name.empty() && !repeated)
            AppendElement(children, "\t", "title", event.lang, event.name);
    }
    // Without a title the programme gets no children at all; the caller sees false and an empty
    // string.
    if (children.empty())
        return false;
    // Only short texts that ClassifyShortText takes for an episode title become sub-titles;
    // synopses are left to WriteDescriptions.
    for (const ShortEvent& event : shortEvents)
        if (ClassifyShortText(event.name, event.text) == ShortTextRole::EpisodeTitle)
            AppendElement(children, "\t", "sub-title", event.lang, event.text);
    WriteDescriptions(children);
    // Genre names are tagged with the language en.
    for (const std::string_view category : categories)
        AppendElement(children, "\t", "category", "en", category);
    if (!video.aspect.empty() || !video.quality.empty()) {
        children.append("\t<video>\r\n");
        if (!video.aspect.empty())
            AppendElement(children, "\t\t", "aspect", {}, video.aspect);
        if (!video.quality.empty())
            AppendElement(children, "\t\t", "quality", {}, video.quality);
        children.append("\t</video>\r\n");
    }
    if (!audio.empty()) {
        children.append("\t<audio>\r\n");
        AppendElement(children, "\t\t", "stereo", {}, audio);
        children.append("\t</audio>\r\n");
    }
    // A subtitle entry without a language is written as an empty element carrying only its type.
    for (const Subtitles& entry : subtitles) {
        children.append("\t<subtitles type=\"").append(entry.kind).append("\"");
        if (entry.lang.empty()) {
            children.append("/>\r\n");
            continue;
        }
        children.append(">\r\n");
        AppendElement(children, "\t\t", "language", {}, entry.lang);
        children.append("\t</subtitles>\r\n");
    }
    for (const Rating& rating : ratings) {
        children.append("\t<rating");
        if (!rating.system.empty())
            children.append(" system=\"").append(rating.system).append("\"");
        children.append(">\r\n");
        // The age is written in decimal digits inside a value element.
        AppendElement(children, "\t\t", "value", {}, std::to_string(rating.age));
        children.append("\t</rating>\r\n");
    }
    return true;
}
