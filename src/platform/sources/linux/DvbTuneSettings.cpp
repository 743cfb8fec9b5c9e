/*
 * Turns a tune request and the dish settings into what a Linux DVB frontend is sent. It checks the
 * frequency, symbol rate and polarisation, and takes an LNB from libdvbv5's table either by name
 * or by its three frequencies. It then works out the band, the tuner's intermediate frequency, the
 * voltage and any DiSEqC switch command itself. The transponder frequency is kept for messages,
 * while the property list carries the intermediate frequency for the device, and DescribeDvbTune
 * reads that list back. Each failure returns nothing, with a sentence in `reason`.
 */
#include "platform/sources/linux/DvbTuneSettings.h"

#include <libdvbv5/dvb-fe.h>
#include <libdvbv5/dvb-v5-std.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Decimals appear only for a remainder, always three of them. Adding 1000 before dropping the
// first digit pads the remainder, so 11700005 gives "11700.005" and 9750000 gives "9750".
std::string Megahertz(int64_t kilohertz) {
    std::string text = std::to_string(kilohertz / 1000);
    if (kilohertz % 1000 != 0)
        text += "." + std::to_string(1000 + kilohertz % 1000).substr(1);
    return text;
}

// The value of the first property with `command`, or 0 when there is none.
uint32_t ValueOf(const DvbTuneSettings& settings, uint32_t command) {
    for (const DvbProperty& property : settings.properties) {
        if (property.command == command)
            return property.value;
    }
    return 0;
}

}  // namespace

std::optional<DvbTuneSettings> DvbTuneSettingsFor(const TuneParameters& tune,
                                                  const DvbDishSettings& dish,
                                                  const std::vector<DvbLnb>& lnbs,
                                                  std::string& reason) {
    if (tune.carrierFrequency <= 0) {
        reason = "no transponder frequency";
        return std::nullopt;
    }
    // The kernel takes symbols per second in 32 bits.
    constexpr int64_t kLargestSymbolRate = std::numeric_limits<uint32_t>::max() / 1000;
    // The limit is 4294967 ksymbols/s, so multiplying by 1000 below still fits in 32 bits.
    if (tune.symbolRate <= 0 || tune.symbolRate > kLargestSymbolRate) {
        reason = "symbol rate " + std::to_string(tune.symbolRate) + " ksymbols/s is out of range";
        return std::nullopt;
    }
    DvbTuneSettings settings;
    bool horizontal = false;
    switch (tune.polarisation) {
        case BDA_POLARISATION_LINEAR_V:
            break;
        case BDA_POLARISATION_LINEAR_H:
            horizontal = true;
            break;
        default:
            reason = "only horizontal and vertical polarisation can be tuned";
            return std::nullopt;
    }
    // A named LNB must be in the table. Otherwise all three frequencies must be set and match an
    // entry exactly, and the first match is taken along with its name.
    if (!dish.lnbName.empty()) {
        const DvbLnb* named = FindDvbLnbNamed(lnbs, dish.lnbName);
        if (named == nullptr) {
            reason = "libdvbv5 has no usable LNB named " + dish.lnbName;
            return std::nullopt;
        }
        settings.lnb = *named;
    } else {
        const DvbLnb wanted{tune.lowOscillator, tune.highOscillator, tune.lnbSwitch, ""};
        if (tune.lowOscillator <= 0 || tune.highOscillator <= 0 || tune.lnbSwitch <= 0) {
            reason = "the LNB's oscillators and switch frequency are not set";
            return std::nullopt;
        }
        const auto same = std::find_if(lnbs.begin(), lnbs.end(), [&](const DvbLnb& lnb) {
            return lnb.lowOscillator == wanted.lowOscillator &&
                   lnb.highOscillator == wanted.highOscillator && lnb.lnbSwitch == wanted.lnbSwitch;
        });
        if (same == lnbs.end()) {
            reason = "libdvbv5 knows no LNB with " + DescribeDvbLnb(wanted);
            return std::nullopt;
        }
        settings.lnb = *same;
    }

    // A two-band LNB takes the high oscillator and the 22 kHz tone from its switch frequency
    // on; a C-band LNB's oscillator lies above the signal.
    const int64_t frequency = tune.carrierFrequency;
    settings.transponderFrequency = frequency;
    // Without a switch frequency the LNB has one band, and the low oscillator is used for every
    // frequency.
    settings.highBand = settings.lnb.lnbSwitch > 0 && frequency >= settings.lnb.lnbSwitch;
    const int64_t oscillator =
        settings.highBand ? settings.lnb.highOscillator : settings.lnb.lowOscillator;
    // For example, 12303000 kHz on a 9750000/10600000/11700000 kHz LNB is high band, so the tuner
    // gets 12303000 - 10600000 = 1703000 kHz. An oscillator above the signal, 5150000 kHz for
    // 3800000 kHz, gives 1350000 kHz.
    const int64_t intermediate = frequency > oscillator ? frequency - oscillator
                                                        : oscillator - frequency;
    if (intermediate == 0) {
        reason = "the LNB's oscillator leaves no intermediate frequency for " +
                 std::to_string(frequency) + " kHz";
        return std::nullopt;
    }
    // DescribeDvbTune tells the polarisation from this value, reading 13 as vertical.
    settings.voltage = horizontal ? 18 : 13;
    settings.satellitePort = dish.diseqcPort;
    // Port 0 means no switch, and no message is built.
    if (dish.diseqcPort > 0) {
        // Framing: from the master, no reply; address: any switch; command: write to port
        // group 0 (committed); data: position and option from the port, then polarisation
        // and band, as the LNB below it is fed.
        const auto port = static_cast<uint8_t>(dish.diseqcPort - 1);
        // For example, port 2, horizontal, high band: index 1 gives 0xF0 | 0x04 | 2 | 1 = 0xF7.
        settings.diseqcMessage = {0xE0, 0x10, 0x38,
                                  static_cast<uint8_t>(0xF0 | port << 2 | (horizontal ? 2 : 0) |
                                                       (settings.highBand ? 1 : 0))};
        // Even port numbers send burst B, odd ones burst A.
        settings.toneBurst = (port & 1) != 0 ? 'B' : 'A';
    }

    const auto tunerFrequency = static_cast<uint32_t>(intermediate);
    const auto symbolRate = static_cast<uint32_t>(tune.symbolRate) * 1000u;
    // QPSK tunes as DVB-S. Any other modulation tunes as DVB-S2, as 8PSK when asked and as QPSK
    // otherwise, with pilot, roll-off and stream selection left automatic.
    if (tune.modulation == BDA_MOD_QPSK) {
        settings.deliverySystem = SYS_DVBS;
        settings.properties = {{DTV_FREQUENCY, tunerFrequency},
                               {DTV_INVERSION, INVERSION_AUTO},
                               {DTV_SYMBOL_RATE, symbolRate},
                               {DTV_INNER_FEC, FEC_AUTO}};
        return settings;
    }
    settings.deliverySystem = SYS_DVBS2;
    const uint32_t modulation = tune.modulation == BDA_MOD_8PSK ? PSK_8 : QPSK;
    settings.properties = {{DTV_FREQUENCY, tunerFrequency},    {DTV_INVERSION, INVERSION_AUTO},
                           {DTV_SYMBOL_RATE, symbolRate},       {DTV_INNER_FEC, FEC_AUTO},
                           {DTV_MODULATION, modulation},        {DTV_PILOT, PILOT_AUTO},
                           {DTV_ROLLOFF, ROLLOFF_AUTO},         {DTV_STREAM_ID, NO_STREAM_ID_FILTER}};
    return settings;
}

std::string DescribeDvbLnb(const DvbLnb& lnb) {
    return "oscillators " + Megahertz(lnb.lowOscillator) + "/" + Megahertz(lnb.highOscillator) +
           " MHz, switch at " + Megahertz(lnb.lnbSwitch) + " MHz";
}

// The symbol rate and modulation are read from the property list, so DVB-S settings always read
// QPSK.
std::string DescribeDvbTune(const DvbTuneSettings& settings) {
    const bool dvbs2 = settings.deliverySystem == SYS_DVBS2;
    std::string text = std::to_string(settings.transponderFrequency) + " kHz ";
    text += settings.voltage == 13 ? "vertical" : "horizontal";
    if (settings.lnb.lnbSwitch > 0)
        text += settings.highBand ? " (high band)" : " (low band)";
    text += ", " + std::to_string(ValueOf(settings, DTV_SYMBOL_RATE) / 1000) + " ksymbols/s, ";
    text += dvbs2 ? "DVB-S2 " : "DVB-S ";
    text += dvbs2 && ValueOf(settings, DTV_MODULATION) == PSK_8 ? "8PSK" : "QPSK";
    if (settings.satellitePort > 0)
        text += ", DiSEqC port " + std::to_string(settings.satellitePort);
    return text;
}
