#pragma once
// The children of one programme element, from the descriptor loop of an EIT event, in the
// order XMLTV's DTD sets: title, sub-title, desc, category, video, audio, subtitles, rating.
// Texts are decoded by EN 300 468 Annex A and escaped; no element is written empty.
//
// - title: each short event's name, with its language.
// - sub-title: a short event's text when it reads as an episode title (ShortTextRole.h).
// - desc: per language, the extended event texts joined in loop order, then their items as
//   "name: value" lines; without any, a short event text that reads as a synopsis.
// - category: the English genre names of each content entry, level 1 then level 2, each once.
// - video: the first video component that says anything (aspect, quality); audio: of the
//   audio components the richest ("surround" over "dolby digital" over "dolby" over "stereo"
//   over "bilingual" over "mono"); subtitles: each teletext or DVB subtitle component with its
//   language, each once.
// - rating: each parental rating with a minimum age, the country as its system.
//
// A descriptor read by its own descriptor_length is faulty when its fields run past it: it
// counts for nothing, and the descriptors after it still do.

#include <string>
#include <string_view>
#include <vector>

#include "base/ByteReader.h"
#include "guide/ReusedList.h"
#include "guide/SplitText.h"
#include "si/ComponentMeaning.h"
#include "text/TextCharset.h"

class ProgrammeChildren {
public:
    explicit ProgrammeChildren(TextCharset defaultCharset) : defaultCharset(defaultCharset) {}

    // Replaces `children` with the children of the event whose descriptors these are. False,
    // with `children` empty, for an event without a title: it is no programme.
    bool Render(ByteReader descriptors, std::string& children);

private:
    struct ShortEvent {
        std::string_view lang;
        std::string name;
        std::string text;
    };
    struct Item {
        std::string_view name;  // raw
        SplitText value;
    };
    struct ExtendedGroup {
        std::string_view lang;  // of its descriptors, as XMLTV writes it
        SplitText text;
        ReusedList<Item> items;
    };
    struct Subtitles {
        std::string_view kind;
        std::string_view lang;
        bool operator==(const Subtitles&) const = default;
    };
    struct Rating {
        std::string_view system;
        int age;
        bool operator==(const Rating&) const = default;
    };

    void Gather(ByteReader descriptors);
    void TakeExtended(std::string_view lang, ByteReader items, std::string_view text);
    void TakeComponent(const ComponentMeaning& meaning, std::string_view language);
    void WriteDescriptions(std::string& out);
    void Decode(std::string_view raw, std::string& text);
    std::string_view Lang(std::string_view code);

    TextCharset defaultCharset;
    ReusedList<ShortEvent> shortEvents;
    ReusedList<ExtendedGroup> groups;
    std::vector<std::string_view> categories;
    ComponentMeaning video;
    std::string_view audio;
    std::vector<Subtitles> subtitles;
    std::vector<Rating> ratings;
    // Working texts, kept from event to event so that their room is.
    std::string description;
    std::string scratch;
    std::string line;
    // The last language code asked for and its answer: most descriptors of a service share one.
    std::string lastCode;
    std::string_view lastLang;
};
