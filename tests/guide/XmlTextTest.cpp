/*
 * Checks the XML text helpers. AppendXmlText appends escaped text to what the string already
 * holds. It turns &, <, > and double quotes into entities and leaves single quotes alone.
 * IsBlankText accepts only white space, Unicode spaces included.
 */
#include "guide/XmlText.h"

#include <gtest/gtest.h>

#include <string>

TEST(XmlText, MarkupAndQuotesBecomeEntities) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"plain \xC3\xA9t\xC3\xA9", "plain \xC3\xA9t\xC3\xA9"},
        {"A & B <i> \"q\" 'a'", "A &amp; B &lt;i&gt; &quot;q&quot; 'a'"},
        {"[x] ]]>", "[x] ]]&gt;"},
        // XMLTV's validator reads U+FFFD followed by ']' as mis-encoded text.
        {"a\xEF\xBF\xBD]b", "a\xEF\xBF\xBD&#93;b"},
        {"\n", "\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The leading "<" shows that the escaped text is appended, not written over the buffer.
        std::string out = "<";
        AppendXmlText(out, c.text);
        EXPECT_EQ(out, "<" + c.expected) << c.text;
    }
}

TEST(XmlText, BlankIsWhiteSpaceOfAnyKind) {
    EXPECT_TRUE(IsBlankText(""));
    EXPECT_TRUE(IsBlankText(" \n\t"));
    EXPECT_TRUE(IsBlankText("\xC2\xA0\xE2\x80\x83\xE3\x80\x80"));  // no-break, em and ideographic
    EXPECT_FALSE(IsBlankText(" x "));
    EXPECT_FALSE(IsBlankText("\xC2\xA0\xC3\xA9"));
    EXPECT_FALSE(IsBlankText("\xEF\xBF\xBD"));
}
