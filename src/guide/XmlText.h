#pragma once
// Decoded broadcast text (well-formed UTF-8 of characters XML allows) into a document.

#include <string>
#include <string_view>

// Appends `text` with `&`, `<`, `>` and `"` as entities, so that it can stand in element
// content and in a double-quoted attribute alike. A `]` right after U+FFFD is written as a
// character reference: XMLTV's validator takes those two together for mis-encoded text.
void AppendXmlText(std::string& out, std::string_view text);

// True when `text` holds nothing but white space, as XML tools that trim text see it (the
// Unicode spaces and line breaks too, such as the no-break space): such a text makes an
// empty element.
bool IsBlankText(std::string_view text);
