/*
 * Reads the [Output] section of the configuration file. A missing, empty or "classic" Profile
 * leaves the proxy as it is. "standard" puts a StandardGuide into the proxy as its consumer, set
 * up with the parsed DefaultCharset, the parser's BAT flag and a clock that reads the parser's
 * clock. The BAT flag is copied at the time of the call, so the flag must already be set when this
 * runs.
 */
#include "app/OutputProfile.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "guide/StandardGuide.h"
#include "intake/DVBFilterToParserProxy.h"
#include "platform/system/PrivateProfile.h"

namespace {

// Passing the char as unsigned char keeps bytes above 0x7F out of tolower's undefined negative
// range.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

bool ReadOutputProfile(const char* path, DVBFilterToParserProxy* proxy) {
    const std::optional<std::string> profile = GetPrivateProfileValue("Output", "Profile", path);
    // Matching is done on the lowered text, so "Classic" and "CLASSIC" are accepted as well.
    if (!profile || profile->empty() || Lower(*profile) == "classic")
        return true;
    if (Lower(*profile) != "standard") {
        std::printf("Invalid Profile \"%s\" in [Output]: classic or standard\n", profile->c_str());
        return false;
    }
    StandardSettings settings;
    const std::optional<std::string> charset =
        GetPrivateProfileValue("Output", "DefaultCharset", path);
    if (charset && !charset->empty()) {
        const std::optional<TextCharset> known = CharsetByName(*charset);
        if (!known) {
            std::printf("Invalid DefaultCharset \"%s\" in [Output]: one of %s\n", charset->c_str(),
                        KnownCharsetNames().c_str());
            return false;
        }
        settings.defaultCharset = *known;
    }
    // This is a copy: a later change to batFlag does not reach the guide.
    settings.bouquet = proxy->parser.batFlag;
    // The clock the platform sets on the parser later: a replay's stream clock.
    SectionParser& parser = proxy->parser;
    // The lambda captures the parser by reference and calls now() each time, so a clock installed
    // on the parser later is seen. The parser must therefore outlive the guide.
    settings.now = [&parser] { return parser.now(); };
    proxy->consumer = std::make_unique<StandardGuide>(std::move(settings));
    return true;
}
