#pragma once
#include <string_view>

// The lang attribute for an ISO 639-2 code from the broadcast (terminological or
// bibliographic, any case): its ISO 639-1 code where one exists ("ger" and "deu" give
// "de"), else its three letters in lower case. That includes codes ISO 639-2 does not
// list, such as the local-use "qaa" of an original soundtrack: lang is free text in XMLTV,
// and the broadcaster's code still says more than none. Anything that is not three ASCII
// letters ("EN ", "e", a zero byte) gives the empty view: no lang attribute.
// The view points to static storage.
std::string_view XmltvLanguage(std::string_view code);
