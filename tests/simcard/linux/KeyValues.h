#pragma once
// "key=value key=value": how the simulated card writes a tune in its record and how a test says
// which tune the card's dish carries, read the same way by the card and by the tests.

#include <map>
#include <sstream>
#include <string>

namespace simcard {

inline std::map<std::string, std::string> KeyValues(const std::string& text) {
    std::map<std::string, std::string> pairs;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        const size_t equals = word.find('=');
        if (equals != std::string::npos)
            pairs[word.substr(0, equals)] = word.substr(equals + 1);
    }
    return pairs;
}

}  // namespace simcard
