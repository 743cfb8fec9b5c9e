/*
 * Loads libdvbv5 at run time and fills a table of its calls by symbol name, so a missing library
 * or a missing call shows up as nullptr. LoadDvbV5Library opens the installed soname once through
 * OpenDvbV5Library and keeps the result.
 */
#include "platform/sources/linux/DvbV5Library.h"

#include <dlfcn.h>


namespace {

// The name of the library as the dynamic linker would have found it: its soname.
constexpr const char* kLibraryName = "libdvbv5.so.0";

// `error` is set only on a miss. Since the calls below are chained with &&, the first missing
// symbol ends the chain and is the one named.
template <typename Call>
bool Resolve(void* handle, const char* symbol, Call& call, std::string& error) {
    call = reinterpret_cast<Call>(::dlsym(handle, symbol));
    if (call == nullptr)
        error = std::string(symbol) + " not found in libdvbv5";
    return call != nullptr;
}

}  // namespace

std::unique_ptr<const DvbV5Library> OpenDvbV5Library(const char* name, std::string& error) {
    // Kept for the life of the process: a frontend or a filter may use it until exit.
    void* handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        error = reason != nullptr ? reason : std::string(name) + ": cannot be loaded";
        return nullptr;
    }
    auto library = std::make_unique<DvbV5Library>();
    const bool complete =
        Resolve(handle, "dvb_fe_dummy", library->feDummy, error) &&
        Resolve(handle, "dvb_fe_open_fname", library->feOpenFname, error) &&
        Resolve(handle, "dvb_fe_close", library->feClose, error) &&
        Resolve(handle, "dvb_set_compat_delivery_system", library->setCompatDeliverySystem,
                error) &&
        Resolve(handle, "dvb_fe_store_parm", library->feStoreParm, error) &&
        Resolve(handle, "dvb_fe_set_parms", library->feSetParms, error) &&
        Resolve(handle, "dvb_fe_get_stats", library->feGetStats, error) &&
        Resolve(handle, "dvb_fe_retrieve_stats", library->feRetrieveStats, error) &&
        Resolve(handle, "dvb_fe_retrieve_stats_layer", library->feRetrieveStatsLayer, error) &&
        Resolve(handle, "dvb_fe_retrieve_quality", library->feRetrieveQuality, error) &&
        Resolve(handle, "dvb_fe_sec_tone", library->feSecTone, error) &&
        Resolve(handle, "dvb_fe_sec_voltage", library->feSecVoltage, error) &&
        Resolve(handle, "dvb_fe_diseqc_cmd", library->feDiseqcCmd, error) &&
        Resolve(handle, "dvb_fe_diseqc_burst", library->feDiseqcBurst, error) &&
        Resolve(handle, "dvb_set_pesfilter", library->setPesfilter, error) &&
        Resolve(handle, "dvb_dmx_stop", library->dmxStop, error) &&
        Resolve(handle, "dvb_sat_get_lnb", library->satGetLnb, error);
    // An incomplete library is unloaded again.
    if (!complete) {
        ::dlclose(handle);
        return nullptr;
    }
    return library;
}

const DvbV5Library* LoadDvbV5Library() {
    // The static is initialised once, even with concurrent first calls. A failure stays nullptr,
    // is never retried, and its reason is dropped.
    static const std::unique_ptr<const DvbV5Library> library = [] {
        std::string error;
        return OpenDvbV5Library(kLibraryName, error);
    }();
    return library.get();
}
