#pragma once
// libdvbv5, loaded the first time a DVB frontend is opened or its LNB table read rather than
// linked: a run on a capture or a stream never needs it, and loading it (with libudev) cost
// every run a few milliseconds. Without the library installed, only a card cannot be used.

#include <libdvbv5/dvb-demux.h>
#include <libdvbv5/dvb-fe.h>
#include <libdvbv5/dvb-sat.h>

#include <memory>
#include <string>

// Exported by libdvbv5 without a declaration in its headers; `parms` comes from dvb_fe_dummy(),
// and the call owns `fname`.
extern "C" int dvb_fe_open_fname(dvb_v5_fe_parms* parms, char* fname, int flags);

// The calls of libdvbv5 this program makes.
struct DvbV5Library {
    decltype(&dvb_fe_dummy) feDummy;
    decltype(&dvb_fe_open_fname) feOpenFname;
    decltype(&dvb_fe_close) feClose;
    decltype(&dvb_set_compat_delivery_system) setCompatDeliverySystem;
    decltype(&dvb_fe_store_parm) feStoreParm;
    decltype(&dvb_fe_set_parms) feSetParms;
    decltype(&dvb_fe_get_stats) feGetStats;
    decltype(&dvb_fe_retrieve_stats) feRetrieveStats;
    decltype(&dvb_fe_retrieve_stats_layer) feRetrieveStatsLayer;
    decltype(&dvb_fe_retrieve_quality) feRetrieveQuality;
    decltype(&dvb_fe_sec_tone) feSecTone;
    decltype(&dvb_fe_sec_voltage) feSecVoltage;
    decltype(&dvb_fe_diseqc_cmd) feDiseqcCmd;
    decltype(&dvb_fe_diseqc_burst) feDiseqcBurst;
    decltype(&dvb_set_pesfilter) setPesfilter;
    decltype(&dvb_dmx_stop) dmxStop;
    decltype(&dvb_sat_get_lnb) satGetLnb;
};

// The installed libdvbv5, loaded once for the process; nullptr when it cannot be loaded or lacks
// a call.
const DvbV5Library* LoadDvbV5Library();

// Loads the library file `name`, not cached; nullptr with the reason in `error` when it cannot be
// loaded or lacks a call.
std::unique_ptr<const DvbV5Library> OpenDvbV5Library(const char* name, std::string& error);
