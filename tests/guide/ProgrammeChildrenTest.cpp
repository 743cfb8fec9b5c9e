/*
 * Checks that ProgrammeChildren turns one event's descriptor loop into the XMLTV child elements of
 * a programme, and decides whether the event is a programme at all. Each case builds descriptor
 * bytes with the sibuild helpers and copies them into an ExactBuffer. Render then hands
 * ProgrammeChildren::Render a ByteReader over those bytes and an output string, and gets back the
 * programme flag with the children appended. The cases cover element order, sub-title versus
 * description, joining of extended texts, mapping of components, content and ratings, faulty
 * lengths, and the charset used for texts without a selector. Expected text is UTF-8, indented
 * with tabs and ended with CRLF.
 */
#include "guide/ProgrammeChildren.h"

#include <gtest/gtest.h>

#include <string>

#include "sibuild/EventDescriptors.h"
#include "support/ExactBuffer.h"

using namespace sibuild;

namespace {

// What one Render call yields: whether the loop makes a programme, and the children text, which
// the untitled cases show stays empty when it does not.
struct Rendered {
    bool programme;
    std::string children;
};

// A fresh ProgrammeChildren is built for each call, so nothing carries over between cases. The
// charset is only the one for texts that lack a selector byte. The reader spans exactly
// buffer.size() bytes, so a length pointing past the loop reaches the reader's end.
Rendered Render(const Bytes& loop, TextCharset charset = TextCharset::Iso8859_15) {
    const ExactBuffer buffer(loop);
    ProgrammeChildren children(charset);
    Rendered out;
    out.programme = children.Render(
        ByteReader(buffer.data(), static_cast<size_t>(buffer.size())), out.children);
    return out;
}

// A named loop and the exact children text it must give; the name is streamed into the failure
// message of each EXPECT.
struct Case {
    const char* name;
    Bytes loop;
    std::string expected;
};

// Placed first in loops whose cases test other descriptors, so the event is a programme and its
// expected children begin with kTitleLine.
const Bytes kTitle = ShortEventDescriptor("fre", "Le Journal", "");
const std::string kTitleLine = "\t<title lang=\"fr\">Le Journal</title>\r\n";

}  // namespace

// One event with every kind of descriptor, in an order unlike the DTD's: the children come out
// in the DTD's order, each mapped to its meaning.
TEST(ProgrammeChildren, EveryKindInTheOrderOfTheDtd) {
    // The descriptors come in roughly the reverse of the output order. Traced: rating 0x09 gives
    // value 12, component 0x05/0x0B gives 16:9 and HDTV, 0x02/0x03 gives stereo, 0x03/0x10 gives
    // onscreen subtitles in fr, and content 0x14 gives both a level-1 and a level-2 category. The
    // extended item follows its text after a newline, with "&" escaped.
    const Bytes loop = Concat({
        ParentalRatingDescriptor({{"FRA", 0x09}}),
        ComponentDescriptor(0x03, 0x10, "fre"),
        ComponentDescriptor(0x02, 0x03, "fre"),
        ComponentDescriptor(0x05, 0x0B, "fre"),
        ContentDescriptor({{0x14, 0x00}}),
        ExtendedEventDescriptor(0, 0, "fre", {{"Avec", "Anne & Paul"}}, "Une histoire."),
        ShortEventDescriptor("fre", "Les Voisins", "Saison 3, \xE9pisode 4"),
    });
    // The short text here is an episode title, so it becomes sub-title, while the extended text
    // alone makes desc.
    const Rendered rendered = Render(loop);
    EXPECT_TRUE(rendered.programme);
    EXPECT_EQ(rendered.children,
              "\t<title lang=\"fr\">Les Voisins</title>\r\n"
              "\t<sub-title lang=\"fr\">Saison 3, \xC3\xA9pisode 4</sub-title>\r\n"
              "\t<desc lang=\"fr\">Une histoire.\nAvec: Anne &amp; Paul</desc>\r\n"
              "\t<category lang=\"en\">Movie/Drama</category>\r\n"
              "\t<category lang=\"en\">comedy</category>\r\n"
              "\t<video>\r\n\t\t<aspect>16:9</aspect>\r\n\t\t<quality>HDTV</quality>\r\n"
              "\t</video>\r\n"
              "\t<audio>\r\n\t\t<stereo>stereo</stereo>\r\n\t</audio>\r\n"
              "\t<subtitles type=\"onscreen\">\r\n\t\t<language>fr</language>\r\n"
              "\t</subtitles>\r\n"
              "\t<rating system=\"FRA\">\r\n\t\t<value>12</value>\r\n\t</rating>\r\n");
}

// The short text's role decides its element: an episode title becomes sub-title, a synopsis
// becomes desc only when no extended text exists, and a text equal to the title is dropped. With
// two languages, all titles come before all sub-titles, each group in loop order.
TEST(ProgrammeChildren, SubTitleOrDescriptionFromTheShortText) {
    // The "c" is written as \x63 because a hex escape in C++ takes every hex digit that follows,
    // so "\xE9c" would be one escape. The text has 76 characters, under the 80 that ShortTextRole
    // allows an episode title, yet it is still expected as desc.
    const std::string synopsis =
        "Tourn\xE9 dans les Alpes, ce r\xE9\x63it suit une famille pendant un hiver difficile.";
    const Case cases[] = {
        {"an episode title", ShortEventDescriptor("fre", "T", "Le Retour"),
         "\t<title lang=\"fr\">T</title>\r\n\t<sub-title lang=\"fr\">Le Retour</sub-title>\r\n"},
        {"a synopsis without extended texts", ShortEventDescriptor("fre", "T", synopsis),
         "\t<title lang=\"fr\">T</title>\r\n\t<desc lang=\"fr\">Tourn\xC3\xA9 dans les Alpes, "
         "ce r\xC3\xA9\x63it suit une famille pendant un hiver difficile.</desc>\r\n"},
        {"a synopsis beside extended texts gives way to them",
         Concat({ShortEventDescriptor("fre", "T", synopsis),
                 ExtendedEventDescriptor(0, 0, "fre", {}, "Long.")}),
         "\t<title lang=\"fr\">T</title>\r\n\t<desc lang=\"fr\">Long.</desc>\r\n"},
        {"a text repeating the title", ShortEventDescriptor("fre", "T", "T"),
         "\t<title lang=\"fr\">T</title>\r\n"},
        {"titles in two languages, each with its sub-title",
         Concat({ShortEventDescriptor("ger", "Nachrichten", "Folge 2"),
                 ShortEventDescriptor("eng", "News", "Part 2")}),
         "\t<title lang=\"de\">Nachrichten</title>\r\n\t<title lang=\"en\">News</title>\r\n"
         "\t<sub-title lang=\"de\">Folge 2</sub-title>\r\n"
         "\t<sub-title lang=\"en\">Part 2</sub-title>\r\n"},
    };
    // Every case gets a new ProgrammeChildren through Render.
    for (const Case& c : cases)
        EXPECT_EQ(Render(c.loop).children, c.expected) << c.name;
}

// Pieces of one language are joined into one byte string and only then decoded. The expectations
// show that the selector at the start of a later piece does not reach the text. Each language
// makes its own desc, and items become "name: value" lines.
TEST(ProgrammeChildren, ExtendedTextsJoinBeforeTheyAreDecoded) {
    const Case cases[] = {
        // A blank at the end of one piece would be trimmed if each piece were decoded alone.
        {"a blank at the split survives",
         Concat({kTitle, ExtendedEventDescriptor(0, 1, "fre", {}, "\x05" "Une famille "),
                 ExtendedEventDescriptor(1, 1, "fre", {}, "\x05" "en hiver.")}),
         kTitleLine + "\t<desc lang=\"fr\">Une famille en hiver.</desc>\r\n"},
        // UTF-8 (selector 0x15) "é" split between two descriptors.
        {"a character split between two pieces",
         Concat({kTitle, ExtendedEventDescriptor(0, 1, "fre", {}, "\x15" "R\xC3"),
                 ExtendedEventDescriptor(1, 1, "fre", {}, "\x15\xA9" "cit")}),
         kTitleLine + "\t<desc lang=\"fr\">R\xC3\xA9" "cit</desc>\r\n"},
        {"languages apart, in the order they first appear",
         Concat({kTitle, ExtendedEventDescriptor(0, 1, "ger", {}, "Eins "),
                 ExtendedEventDescriptor(0, 0, "eng", {}, "One"),
                 ExtendedEventDescriptor(1, 1, "ger", {}, "zwei")}),
         kTitleLine + "\t<desc lang=\"de\">Eins zwei</desc>\r\n\t<desc lang=\"en\">One</desc>\r\n"},
        {"items as lines; a nameless item goes on with the one before",
         Concat({kTitle,
                 ExtendedEventDescriptor(0, 1, "fre", {{"R\xE9" "alisateur", "Anne"}}, ""),
                 ExtendedEventDescriptor(1, 1, "fre", {{"Acteurs", "Paul, "}, {"", "Marie"}},
                                         "")}),
         kTitleLine +
             "\t<desc lang=\"fr\">R\xC3\xA9" "alisateur: Anne\nActeurs: Paul, Marie</desc>\r\n"},
        {"blank texts and items make no description",
         Concat({kTitle, ExtendedEventDescriptor(0, 0, "fre", {{" ", "\xA0"}}, "  ")}),
         kTitleLine},
    };
    // Only the children are compared; every loop here begins with kTitle, so each is a programme.
    for (const Case& c : cases)
        EXPECT_EQ(Render(c.loop).children, c.expected) << c.name;
}

// Video uses the first component that maps to something: 0x01/0x00 gives nothing, so 0x01/0x01
// wins over the later 16:9 HD one. Audio takes 0x05 over 0x01 and 0x03 whatever their order.
// Subtitles appear once per type and language, and the code "x!?" gives a self-closed element with
// no language.
TEST(ProgrammeChildren, ComponentsGiveOneVideoOneAudioAndEachSubtitleOnce) {
    const Case cases[] = {
        {"the first video that says something",
         Concat({kTitle, ComponentDescriptor(0x01, 0x00, "fre"),
                 ComponentDescriptor(0x01, 0x01, "fre"), ComponentDescriptor(0x05, 0x0B, "fre")}),
         kTitleLine + "\t<video>\r\n\t\t<aspect>4:3</aspect>\r\n\t</video>\r\n"},
        {"HEVC gives a quality without an aspect",
         Concat({kTitle, ComponentDescriptor(0x09, 0x05, "fre", 0x00)}),
         kTitleLine + "\t<video>\r\n\t\t<quality>UHDTV</quality>\r\n\t</video>\r\n"},
        {"the richest audio",
         Concat({kTitle, ComponentDescriptor(0x02, 0x01, "fre"),
                 ComponentDescriptor(0x02, 0x05, "fre"), ComponentDescriptor(0x02, 0x03, "fre")}),
         kTitleLine + "\t<audio>\r\n\t\t<stereo>surround</stereo>\r\n\t</audio>\r\n"},
        {"subtitles each once, without a language when the code is none",
         Concat({kTitle, ComponentDescriptor(0x03, 0x01, "fre"),
                 ComponentDescriptor(0x03, 0x01, "fre"), ComponentDescriptor(0x03, 0x01, "eng"),
                 ComponentDescriptor(0x03, 0x10, "x!?")}),
         kTitleLine +
             "\t<subtitles type=\"teletext\">\r\n\t\t<language>fr</language>\r\n"
             "\t</subtitles>\r\n"
             "\t<subtitles type=\"teletext\">\r\n\t\t<language>en</language>\r\n"
             "\t</subtitles>\r\n"
             "\t<subtitles type=\"onscreen\"/>\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Render(c.loop).children, c.expected) << c.name;
}

// 0x14 gives a level-1 and a level-2 category, 0x10 adds nothing already given, and 0x00 and 0xF3
// give none. Ratings come out three above the byte (0x0F gives 18, 0x01 gives 4); 0x00 and 0x11
// give none, and a code that is not three letters loses the system attribute.
TEST(ProgrammeChildren, CategoriesAndRatings) {
    const Case cases[] = {
        {"level 1 and level 2, each once; none for undefined and user nibbles",
         Concat({kTitle, ContentDescriptor({{0x14, 0xFF}, {0x10, 0x00}, {0x00, 0x00},
                                            {0xF3, 0x00}, {0x21, 0x00}})}),
         kTitleLine + "\t<category lang=\"en\">Movie/Drama</category>\r\n"
                      "\t<category lang=\"en\">comedy</category>\r\n"
                      "\t<category lang=\"en\">News/Current affairs</category>\r\n"
                      "\t<category lang=\"en\">news/weather report</category>\r\n"},
        {"minimum ages; broadcaster-defined and undefined ratings say nothing",
         Concat({kTitle, ParentalRatingDescriptor({{"GBR", 0x0F}, {"DEU", 0x00}, {"ESP", 0x11}})}),
         kTitleLine + "\t<rating system=\"GBR\">\r\n\t\t<value>18</value>\r\n\t</rating>\r\n"},
        {"a country code that is no code gives no system",
         Concat({kTitle, ParentalRatingDescriptor({{"F\"<", 0x01}})}),
         kTitleLine + "\t<rating>\r\n\t\t<value>4</value>\r\n\t</rating>\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Render(c.loop).children, c.expected) << c.name;
}

// Traced: after tag 0x4D and length 5 come "fre", name length 0 and text length 2, so the text
// would start past the five bytes. The component has length 2, below its fixed fields. The length
// 9 with one byte left stops the walk, but the kTitle before it is still written.
TEST(ProgrammeChildren, FaultyDescriptorsAndEmptyTitles) {
    const Case cases[] = {
        // Its text runs past its own length: by descriptor_length it is faulty and says
        // nothing, and the walk goes on with the descriptor its length points to.
        {"a short event whose text runs past its length",
         Concat({{0x4D, 0x05, 'f', 'r', 'e', 0x00, 0x02}, kTitle}), kTitleLine},
        {"a component shorter than its fixed fields",
         Concat({kTitle, {0x50, 0x02, 0x05, 0x0B}, ComponentDescriptor(0x02, 0x03, "fre")}),
         kTitleLine + "\t<audio>\r\n\t\t<stereo>stereo</stereo>\r\n\t</audio>\r\n"},
        {"a length past the loop ends it", Concat({kTitle, {0x54, 0x09, 0x14}}), kTitleLine},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Render(c.loop).children, c.expected) << c.name;

    // Loops with no usable title: none at all, an empty title, only blanks and a line break, only
    // no-break spaces, or no short event beside other descriptors.
    const Bytes untitled[] = {
        {},
        ShortEventDescriptor("fre", "", "Le Retour"),
        ShortEventDescriptor("fre", " \x8A ", ""),  // blanks and a line break only
        ShortEventDescriptor("fre", "\xA0\xA0", ""),  // no-break spaces
        Concat({ExtendedEventDescriptor(0, 0, "fre", {}, "Long."),
                ComponentDescriptor(0x02, 0x03, "fre")}),
    };
    // Other descriptors give no children when there is no title: the programme flag gates all
    // output.
    for (const Bytes& loop : untitled) {
        const Rendered rendered = Render(loop);
        EXPECT_FALSE(rendered.programme);
        EXPECT_EQ(rendered.children, "");
    }
}

// Texts without a selector are read in the configured table.
TEST(ProgrammeChildren, TextsWithoutASelectorReadInTheDefaultCharset) {
    // The same byte gives different characters under the two charsets, which shows that the
    // settings value is used only when the text has no selector.
    const Bytes loop = ShortEventDescriptor("fre", "\xA4", "");
    EXPECT_EQ(Render(loop, TextCharset::Iso8859_15).children,
              "\t<title lang=\"fr\">\xE2\x82\xAC</title>\r\n");  // euro sign
    EXPECT_EQ(Render(loop, TextCharset::Iso8859_1).children,
              "\t<title lang=\"fr\">\xC2\xA4</title>\r\n");  // currency sign
}
