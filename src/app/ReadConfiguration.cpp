/*
 * Reads the [Tuner] keys from the configuration's profile file into process-wide settings, the
 * graph and the parser's BAT flag. Missing keys take their defaults. Transponder is the only
 * required key: when it is 0, the function prints one error line and returns false. In that case
 * the keys read after the check are left unset.
 */
#include "app/ReadConfiguration.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "graph/BdaGraph.h"
#include "intake/DVBFilterToParserProxy.h"
#include "platform/system/PrivateProfile.h"
#include "si/Settings.h"

bool ReadConfiguration(BdaGraph* graph, const char* configPath, DVBFilterToParserProxy* proxy) {
    const std::string profilePath = ProfileFilePath(configPath);
    const char* path = profilePath.c_str();
    Timeout = GetPrivateProfileIntA("Tuner", "Timeout", 120, path);
    ChannelBase = GetPrivateProfileIntA("Tuner", "ChannelBase", 0, path);
    graph->tunerOrdinal = GetPrivateProfileIntA("Tuner", "TunerOrdinal", 1, path);
    // A missing file or section leaves every key at its default, so this one check covers them.
    const int frequency = GetPrivateProfileIntA("Tuner", "Transponder", 0, path);
    if (frequency == 0) {
        printf("Err: Could not find configuration file or Transponder=0.\n");
        return false;
    }
    graph->carrierFrequency = frequency;
    // The cast keeps only the low 8 bits, so a value of 257 becomes 1.
    graph->polarisation =
        static_cast<uint8_t>(GetPrivateProfileIntA("Tuner", "SignalPolarisation", 0, path));
    graph->symbolRate = GetPrivateProfileIntA("Tuner", "SymbolRate", 27500, path);
    graph->dvbs2 = GetPrivateProfileIntA("Tuner", "DVBS2", 0, path);
    // Any nonzero value, for example BAT=2, sets the flag.
    proxy->parser.batFlag = GetPrivateProfileIntA("Tuner", "BAT", 0, path) != 0;
    return true;
}
