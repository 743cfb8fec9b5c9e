// The simulated card's frontend: its information and delivery systems, the properties a tune
// stores, the LNB's supply voltage, 22 kHz tone and DiSEqC messages, lock some time after a
// tune that matches the signal on the dish, and the statistics in the scale the settings ask.

#include <sys/ioctl.h>

#include <linux/dvb/frontend.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sstream>
#include <vector>

#include "KeyValues.h"
#include "SimulatedCard.h"

namespace simcard {

namespace {

using Clock = std::chrono::steady_clock;

// The names used in the systems setting and in the tune record. DVBC stands for annex A only.
const std::map<std::string, uint32_t>& SystemNames() {
    static const std::map<std::string, uint32_t> names = {
        {"DVBS", SYS_DVBS}, {"DVBS2", SYS_DVBS2},        {"DVBT", SYS_DVBT},
        {"DVBT2", SYS_DVBT2}, {"DVBC", SYS_DVBC_ANNEX_A},
    };
    return names;
}

// Reverse lookup; a system with no name is written as its number.
std::string SystemName(uint32_t system) {
    for (const auto& [name, value] : SystemNames()) {
        if (value == system)
            return name;
    }
    return std::to_string(system);
}

std::string ModulationName(uint32_t modulation) {
    switch (modulation) {
        case QPSK:
            return "QPSK";
        case PSK_8:
            return "8PSK";
        case APSK_16:
            return "16APSK";
        case APSK_32:
            return "32APSK";
        default:
            return std::to_string(modulation);
    }
}

std::string VoltageName(unsigned long voltage) {
    // Any voltage other than 13 or 18 is recorded as "off".
    return voltage == SEC_VOLTAGE_13 ? "13" : voltage == SEC_VOLTAGE_18 ? "18" : "off";
}

struct FrontendState {
    std::mutex mutex;
    std::vector<uint32_t> systems;
    uint32_t system = 0;
    // Keyed by DTV command number. It holds every property that SetProperties does not handle
    // itself.
    std::map<uint32_t, uint32_t> cache;  // the properties stored since the last clear
    std::string voltage = "off";
    bool tone = false;
    std::string diseqc = "none";  // the last DiSEqC message, in hexadecimal
    std::string burst = "none";
    // Set by every tune, whether or not it matches the signal.
    bool tuned = false;
    bool matches = false;  // the last tune is the signal's
    Clock::time_point tuneTime;
};

FrontendState& State() {
    // Built at first use from the systems setting, by default "DVBS,DVBS2". Names are matched
    // exactly and not trimmed, so "DVBS, DVBS2" keeps only DVBS. The first listed system becomes
    // current. With no valid name, the system is 0 and every DTV_DELIVERY_SYSTEM set fails with
    // EINVAL.
    static auto* state = [] {
        auto* created = new FrontendState;  // outlives every thread of the program
        std::stringstream list(Setting("systems", "DVBS,DVBS2"));
        for (std::string name; std::getline(list, name, ',');) {
            if (const auto found = SystemNames().find(name); found != SystemNames().end())
                created->systems.push_back(found->second);
        }
        if (!created->systems.empty())
            created->system = created->systems.front();
        return created;
    }();
    return *state;
}

bool Satellite(uint32_t system) {
    return system == SYS_DVBS || system == SYS_DVBS2;
}

int Fail(int error) {
    errno = error;
    return -1;
}

void Tune(FrontendState& state) {
    // Properties never set since the last clear read as 0 in the tune line.
    auto value = [&](uint32_t command) {
        const auto found = state.cache.find(command);
        return found == state.cache.end() ? 0u : found->second;
    };
    const std::string line =
        "delivery_system=" + SystemName(state.system) +
        " frequency=" + std::to_string(value(DTV_FREQUENCY)) +
        " symbol_rate=" + std::to_string(value(DTV_SYMBOL_RATE)) +
        " modulation=" + ModulationName(value(DTV_MODULATION)) +
        " inversion=" + std::to_string(value(DTV_INVERSION)) +
        " inner_fec=" + std::to_string(value(DTV_INNER_FEC)) + " voltage=" + state.voltage +
        " tone=" + (state.tone ? "on" : "off") + " diseqc=" + state.diseqc +
        " burst=" + state.burst;
    // A tune matches when every key of the signal setting has the same value in the tune line, so
    // an empty signal matches any tune. If the signal asks for voltage=18 and the tune sent 13,
    // the frontend never locks.
    state.matches = true;
    const std::map<std::string, std::string> tuned = KeyValues(line);
    for (const auto& [key, wanted] : KeyValues(Setting("signal"))) {
        const auto found = tuned.find(key);
        if (found == tuned.end() || found->second != wanted)
            state.matches = false;
    }
    state.tuned = true;
    state.tuneTime = Clock::now();
    RecordLine("tune " + line);
}

int SetProperties(FrontendState& state, dtv_properties* properties) {
    std::string line = "set";
    int result = 0;
    // Properties apply in order and stop at the first failure; those before it stay applied.
    for (uint32_t i = 0; i < properties->num && result == 0; ++i) {
        dtv_property& property = properties->props[i];
        const uint32_t command = property.cmd;
        const uint32_t data = property.u.data;
        line += " " + std::to_string(command) + "=" + std::to_string(data);
        switch (command) {
            // Only the cached properties are cleared. Voltage, tone, DiSEqC and burst live outside
            // the cache and persist.
            case DTV_CLEAR:
                state.cache.clear();
                break;
            case DTV_DELIVERY_SYSTEM: {
                bool offered = false;
                for (const uint32_t system : state.systems)
                    offered = offered || system == data;
                if (!offered)
                    result = Fail(EINVAL);
                else
                    state.system = data;
                break;
            }
            case DTV_VOLTAGE:
                state.voltage = VoltageName(data);
                break;
            case DTV_TONE:
                state.tone = data == SEC_TONE_ON;
                break;
            // The properties seen so far are recorded before the tune line. Anything after
            // DTV_TUNE in the same call starts a new set line and is not part of this tune.
            case DTV_TUNE:
                RecordLine(line);
                line.clear();
                Tune(state);
                break;
            default:
                // Any other command, known or not, is simply stored and can be read back.
                state.cache[command] = data;
                break;
        }
    }
    if (!line.empty())
        RecordLine(line);
    return result;
}

// Fills a single value. A decibel value is signed; a relative one is unsigned. The number is the
// setting as given, without conversion.
void FillStatistic(dtv_property& property, int64_t value, bool decibel) {
    property.u.st.len = 1;
    property.u.st.stat[0].scale = decibel ? FE_SCALE_DECIBEL : FE_SCALE_RELATIVE;
    if (decibel)
        property.u.st.stat[0].svalue = value;
    else
        property.u.st.stat[0].uvalue = static_cast<uint64_t>(value);
}

int GetProperties(FrontendState& state, dtv_properties* properties) {
    const std::string statistics = Setting("statistics", "none");
    // Only "decibel" and "relative" give the newer statistics, and only for strength and CNR.
    // Every other statistic, or every statistic under any other setting, reports no values.
    const bool v5 = statistics == "decibel" || statistics == "relative";
    for (uint32_t i = 0; i < properties->num; ++i) {
        dtv_property& property = properties->props[i];
        const uint32_t command = property.cmd;
        if (command >= DTV_STAT_SIGNAL_STRENGTH && command <= DTV_STAT_TOTAL_BLOCK_COUNT) {
            property.u.st.len = 0;
            if (v5 && command == DTV_STAT_SIGNAL_STRENGTH)
                FillStatistic(property, SettingNumber("strength", 0), statistics == "decibel");
            if (v5 && command == DTV_STAT_CNR)
                FillStatistic(property, SettingNumber("cnr", 0), statistics == "decibel");
            continue;
        }
        switch (command) {
            case DTV_API_VERSION:
                property.u.data = 0x050B;
                break;
            case DTV_DELIVERY_SYSTEM:
                property.u.data = state.system;
                break;
            case DTV_ENUM_DELSYS: {
                uint32_t count = 0;
                for (const uint32_t system : state.systems) {
                    // Capped at the capacity of the property's buffer; further systems are left
                    // out.
                    if (count < sizeof property.u.buffer.data)
                        property.u.buffer.data[count++] = static_cast<uint8_t>(system);
                }
                property.u.buffer.len = count;
                break;
            }
            default: {
                const auto found = state.cache.find(command);
                // Commands never stored read back as 0.
                property.u.data = found == state.cache.end() ? 0 : found->second;
                break;
            }
        }
    }
    return 0;
}

fe_status_t Status(FrontendState& state) {
    // Without a tune, or after a tune that does not match the signal, no status bit is set.
    if (!state.tuned || !state.matches)
        return static_cast<fe_status_t>(0);
    const long long lockAfter = SettingNumber("lock_after_ms", 0);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        Clock::now() - state.tuneTime);
    // A negative lock_after_ms never locks. With 500, a status read 200 ms after the tune shows
    // signal and carrier only; at 600 ms it shows full lock.
    if (lockAfter < 0 || elapsed.count() < lockAfter)
        return static_cast<fe_status_t>(FE_HAS_SIGNAL | FE_HAS_CARRIER);
    return static_cast<fe_status_t>(FE_HAS_SIGNAL | FE_HAS_CARRIER | FE_HAS_VITERBI |
                                    FE_HAS_SYNC | FE_HAS_LOCK);
}

// The old statistics calls: only where the settings say the driver has nothing newer.
int ReadOld(void* argument, bool sixteenBits, const char* key) {
    if (Setting("statistics", "none") != "v3")
        return Fail(EOPNOTSUPP);
    const long long value = SettingNumber(key, 0);
    if (sixteenBits)
        *static_cast<uint16_t*>(argument) = static_cast<uint16_t>(value);
    else
        *static_cast<uint32_t*>(argument) = static_cast<uint32_t>(value);
    return 0;
}

// Two lower-case hex digits per byte, with the separator between bytes: E0 10 38 gives "e01038"
// with "" and "e0 10 38" with " ".
std::string Hex(const uint8_t* bytes, size_t count, const char* separator) {
    std::string text;
    char digits[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        text += (i > 0 ? separator : "") + std::string(digits);
    }
    return text;
}

}  // namespace

int FrontendOpened() {
    // Builds the state here, so the systems setting is read when the frontend opens.
    State();
    return 0;
}

int FrontendIoctl(unsigned long request, void* argument) {
    if (Vanished())
        return Fail(ENODEV);
    FrontendState& state = State();
    std::lock_guard lock(state.mutex);
    // For requests that pass a number in place of a pointer: voltage, tone, high voltage and
    // burst.
    const auto value = reinterpret_cast<uintptr_t>(argument);
    switch (request) {
        case FE_GET_INFO: {
            RecordLine("info");
            auto* info = static_cast<dvb_frontend_info*>(argument);
            // The zeroed struct and the copy capped one byte short of the field keep the name
            // terminated, even when it is truncated.
            std::memset(info, 0, sizeof *info);
            const std::string name = Setting("name", "Simulated DVB-S2 card");
            std::strncpy(info->name, name.c_str(), sizeof info->name - 1);
            // Type and frequency range follow the current delivery system; any system that is not
            // satellite gets the terrestrial values.
            const bool satellite = Satellite(state.system);
            info->type = satellite ? FE_QPSK : FE_OFDM;
            info->frequency_min = satellite ? 950000 : 174000000;
            info->frequency_max = satellite ? 2150000 : 862000000;
            info->symbol_rate_min = 1000000;
            info->symbol_rate_max = 45000000;
            info->caps = static_cast<fe_caps>(FE_CAN_INVERSION_AUTO | FE_CAN_FEC_AUTO |
                                              FE_CAN_QPSK | FE_CAN_2G_MODULATION |
                                              FE_CAN_RECOVER);
            return 0;
        }
        case FE_SET_PROPERTY:
            return SetProperties(state, static_cast<dtv_properties*>(argument));
        case FE_GET_PROPERTY:
            return GetProperties(state, static_cast<dtv_properties*>(argument));
        case FE_READ_STATUS: {
            const fe_status_t status = Status(state);
            *static_cast<fe_status_t*>(argument) = status;
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                Clock::now() - state.tuneTime);
            RecordLine(std::string("status locked=") + ((status & FE_HAS_LOCK) ? "1" : "0") +
                       " ms=" + std::to_string(state.tuned ? elapsed.count() : -1));
            return 0;
        }
        case FE_READ_SIGNAL_STRENGTH:
            return ReadOld(argument, true, "strength");
        case FE_READ_SNR:
            return ReadOld(argument, true, "cnr");
        case FE_READ_BER:
        case FE_READ_UNCORRECTED_BLOCKS:
            // The assignment's value, 0, is also the return value.
            return Setting("statistics", "none") == "v3" ? (*static_cast<uint32_t*>(argument) = 0)
                                                         : Fail(EOPNOTSUPP);
        case FE_SET_VOLTAGE:
            state.voltage = VoltageName(value);
            RecordLine("voltage " + state.voltage);
            return 0;
        case FE_SET_TONE:
            state.tone = value == SEC_TONE_ON;
            RecordLine(std::string("tone ") + (state.tone ? "on" : "off"));
            return 0;
        case FE_ENABLE_HIGH_LNB_VOLTAGE:
            RecordLine("high voltage " + std::to_string(value));
            return 0;
        case FE_DISEQC_SEND_MASTER_CMD: {
            const auto* command = static_cast<const dvb_diseqc_master_cmd*>(argument);
            // A length beyond the message array counts as 0. Messages shorter than 3 bytes fail
            // with EINVAL.
            const size_t length = command->msg_len <= sizeof command->msg ? command->msg_len : 0;
            if (length < 3)
                return Fail(EINVAL);
            // Stored without separators for the tune line and recorded with spaces.
            state.diseqc = Hex(command->msg, length, "");
            RecordLine("diseqc " + Hex(command->msg, length, " "));
            return 0;
        }
        case FE_DISEQC_SEND_BURST:
            // Any value other than SEC_MINI_A is recorded as B.
            state.burst = value == SEC_MINI_A ? "A" : "B";
            RecordLine("burst " + state.burst);
            return 0;
        case FE_DISEQC_RESET_OVERLOAD:
        case FE_SET_FRONTEND_TUNE_MODE:
            return 0;
        case FE_GET_EVENT:
            // Behaves as if no frontend event were waiting.
            return Fail(EWOULDBLOCK);
        default: {
            char text[64];
            std::snprintf(text, sizeof text, "unknown ioctl 0x%lx", request);
            RecordLine(text);
            return Fail(ENOTTY);
        }
    }
}

}  // namespace simcard
