#pragma once
// From the network provider's tune to what a Linux DVB frontend is sent: the transponder's own
// frequency and polarisation with the LNB of libdvbv5's table that the dish settings name, or
// else the one with the tuning space's oscillators and switch (libdvbv5 works out the
// intermediate frequency, tone and voltage from them), the dish's DiSEqC switch port, the
// symbol rate, and the delivery system by modulation: QPSK is DVB-S, 8PSK is DVB-S2 8PSK, and
// anything else is DVB-S2 QPSK. Code rate, inversion, pilot and roll-off are left to the
// demodulator.

#include <optional>
#include <string>
#include <vector>

#include "platform/bda/TunerSource.h"
#include "platform/sources/linux/DvbDeviceApi.h"
#include "platform/sources/linux/DvbDishSettings.h"

// The settings, or nothing with the reason why the tune cannot be made. `lnbs` is the tuning
// library's table.
std::optional<DvbTuneSettings> DvbTuneSettingsFor(const TuneParameters& tune,
                                                  const DvbDishSettings& dish,
                                                  const std::vector<DvbLnb>& lnbs,
                                                  std::string& reason);

// "oscillators 9750/10600 MHz, switch at 11700 MHz"
std::string DescribeDvbLnb(const DvbLnb& lnb);

// "12303000 kHz vertical (high band), 27500 ksymbols/s, DVB-S2 8PSK", for messages; the band
// only for an LNB with two, the switch port when there is one (", DiSEqC port 2").
std::string DescribeDvbTune(const DvbTuneSettings& settings);
