#pragma once
// What stands between the dish and a Linux DVB adapter beyond the universal LNB that the tuning
// space describes, from [Tuner] LNB= and DiSEqC=: an LNB of libdvbv5's table by its name, and
// the port of a committed DiSEqC switch. Absent, the tuning is the tuning space's.

#include <optional>
#include <string>
#include <vector>

#include "platform/sources/linux/DvbDeviceApi.h"

struct DvbDishSettings {
    std::string lnbName;  // as the table spells it; empty: the LNB of the tuning space
    int diseqcPort = 0;   // 1-4; 0: no switch
};

// The keys of the configuration file, LNB names taken in any case (the tuning library is asked
// for its table only when there is one). An invalid value prints one line naming the key, the
// value and what it may be (for LNB the usable names), and gives nothing.
std::optional<DvbDishSettings> ReadDvbDishSettings(const std::string& configPath,
                                                   DvbDeviceApi& api);

// Whether the table's oscillators say how to tune through the LNB: two bands split at a switch
// frequency, or one oscillator. (libdvbv5 also lists LNBs whose oscillator follows a circular
// polarisation, and some without oscillators in its table.)
bool IsUsableDvbLnb(const DvbLnb& lnb);

// The first usable LNB of the table with this name, in any case; null when there is none.
const DvbLnb* FindDvbLnbNamed(const std::vector<DvbLnb>& lnbs, const std::string& name);
