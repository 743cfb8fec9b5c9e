/*
 * Checks the [Tuner] LNB and DiSEqC keys of the configuration file. The LNB is checked against the
 * tuning library's LNB table, the port against 0-4. The result is dish settings, or nothing after
 * one printed line that says why.
 */
#include "platform/sources/linux/DvbDishSettings.h"

#include <strings.h>

#include <cstdio>

#include "platform/system/PrivateProfile.h"

bool IsUsableDvbLnb(const DvbLnb& lnb) {
    // All three frequencies positive, or only the low oscillator set: low 5150000 with high 0 and
    // switch 0 passes, while low 9750000 with high 0 and switch 11700000 fails.
    const bool twoBands = lnb.lowOscillator > 0 && lnb.highOscillator > 0 && lnb.lnbSwitch > 0;
    const bool oneOscillator = lnb.lowOscillator > 0 && lnb.highOscillator == 0 &&
                               lnb.lnbSwitch == 0;
    return twoBands || oneOscillator;
}

const DvbLnb* FindDvbLnbNamed(const std::vector<DvbLnb>& lnbs, const std::string& name) {
    for (const DvbLnb& lnb : lnbs) {
        // Unusable entries are skipped, so when a name belongs to both an unusable and a usable
        // entry, the usable one is found.
        if (IsUsableDvbLnb(lnb) && ::strcasecmp(lnb.name.c_str(), name.c_str()) == 0)
            return &lnb;
    }
    return nullptr;
}

std::optional<DvbDishSettings> ReadDvbDishSettings(const std::string& configPath,
                                                   DvbDeviceApi& api) {
    DvbDishSettings settings;
    const std::string lnb = GetPrivateProfileValue("Tuner", "LNB", configPath).value_or("");
    if (!lnb.empty()) {
        const std::vector<DvbLnb> lnbs = api.Lnbs();
        // An empty table is taken to mean that the library could not be loaded.
        if (lnbs.empty()) {
            std::printf("Invalid LNB \"%s\" in [Tuner]: libdvbv5, which knows the LNBs, cannot "
                        "be loaded (install the package libdvbv5-0)\n",
                        lnb.c_str());
            return std::nullopt;
        }
        const DvbLnb* known = FindDvbLnbNamed(lnbs, lnb);
        if (known == nullptr) {
            std::string names;
            for (const DvbLnb& entry : lnbs) {
                // A name is listed only when looking it up lands on this very entry, which leaves
                // out unusable entries and later duplicates that differ only in case.
                if (FindDvbLnbNamed(lnbs, entry.name) == &entry)
                    names += (names.empty() ? "" : ", ") + entry.name;
            }
            std::printf("Invalid LNB \"%s\" in [Tuner]: the LNBs of libdvbv5 that can be used "
                        "are %s\n",
                        lnb.c_str(), names.c_str());
            return std::nullopt;
        }
        // Keeps the table's spelling rather than the case the user wrote.
        settings.lnbName = known->name;
    }
    const std::string port = GetPrivateProfileValue("Tuner", "DiSEqC", configPath).value_or("");
    if (!port.empty()) {
        // Exactly one digit from 0 to 4 is accepted: "5" and "04" are rejected, "0" means no
        // switch, and a missing key also leaves port 0.
        if (port.size() != 1 || port[0] < '0' || port[0] > '4') {
            std::printf("Invalid DiSEqC \"%s\" in [Tuner]: the switch port is 1 to 4, or 0 for "
                        "none\n",
                        port.c_str());
            return std::nullopt;
        }
        settings.diseqcPort = port[0] - '0';
    }
    return settings;
}
