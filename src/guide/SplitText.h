#pragma once
// One broadcast text that several descriptors carry in pieces (the texts and items of extended
// event descriptors), put back together before it is decoded: a piece may end inside a
// character, and decoding trims the blanks at each piece's ends.

#include <string>
#include <string_view>

class SplitText {
public:
    // The first piece counts whole, selector included; the selector of a later piece is
    // dropped, so that the whole text reads in the table of the first.
    void Append(std::string_view piece);
    void Clear() { raw.clear(); }
    bool Empty() const { return raw.empty(); }
    std::string_view Raw() const { return raw; }

private:
    std::string raw;
};
