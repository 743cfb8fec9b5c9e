#pragma once
// A tune request for a universal LNB (9750/10600 MHz, switch at 11700 MHz), as the tuning
// space of the graph and the DVB card tests make it.

#include "platform/bda/TunerSource.h"

inline TuneParameters UniversalTune(LONG frequency, Polarisation polarisation,
                                    ModulationType modulation, LONG symbolRate = 27500) {
    TuneParameters tune;
    tune.carrierFrequency = frequency;
    tune.symbolRate = symbolRate;
    tune.polarisation = polarisation;
    tune.innerFec = BDA_FEC_VITERBI;
    tune.modulation = modulation;
    tune.lowOscillator = 9750000;
    tune.highOscillator = 10600000;
    tune.lnbSwitch = 11700000;
    return tune;
}
