#include "platform/sources/linux/DvbV5DeviceApi.h"

#include "platform/sources/linux/DvbV5Library.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace {

// libdvbv5 answers with errno values, some negated.
int ErrorOf(int result) {
    return result < 0 ? -result : result;
}

// The library's own lines would go to standard error; the source says what failed itself.
void Quiet(int, const char*, ...) {}


DvbStatistic StatisticOf(const DvbV5Library& dvb, dvb_v5_fe_parms* parms, unsigned command) {
    DvbStatistic statistic;
    const dtv_stats* stats = dvb.feRetrieveStatsLayer(parms, command, 0);
    if (stats == nullptr)
        return statistic;
    switch (stats->scale) {
        case FE_SCALE_DECIBEL:
            statistic.scale = DvbStatistic::Scale::Decibel;
            statistic.value = stats->svalue;
            break;
        case FE_SCALE_RELATIVE:
            statistic.scale = DvbStatistic::Scale::Relative;
            statistic.value = static_cast<int64_t>(stats->uvalue);
            break;
        case FE_SCALE_COUNTER:
            statistic.scale = DvbStatistic::Scale::Counter;
            statistic.value = static_cast<int64_t>(stats->uvalue);
            break;
        default:
            break;
    }
    return statistic;
}

class DvbV5Frontend final : public DvbFrontend {
public:
    DvbV5Frontend(const DvbV5Library& dvb, dvb_v5_fe_parms* parms) : dvb(dvb), parms(parms) {}
    ~DvbV5Frontend() override { dvb.feClose(parms); }
    DvbV5Frontend(const DvbV5Frontend&) = delete;
    DvbV5Frontend& operator=(const DvbV5Frontend&) = delete;

    std::vector<uint32_t> DeliverySystems() override {
        std::vector<uint32_t> systems;
        for (int i = 0; i < parms->num_systems && i < MAX_DELIVERY_SYSTEMS; ++i)
            systems.push_back(parms->systems[i]);
        return systems;
    }

    int Tune(const DvbTuneSettings& settings) override {
        int result = dvb.setCompatDeliverySystem(parms, settings.deliverySystem);
        if (result != 0)
            return ErrorOf(result);
        // The LNB and the switch are driven from here, and the frequency stored is already the
        // tuner's: libdvbv5 1.22's own LNB handling sends a wrapped frequency where the
        // oscillator lies above the signal (C band), 13 V to single-oscillator LNBs whatever
        // the polarisation, and 13 V without the tone behind switch ports 3 and 4. Without an
        // LNB it takes the frequency as it is.
        parms->lnb = nullptr;
        parms->sat_number = -1;
        parms->freq_bpf = 0;
        if (const int error = DriveLnb(settings); error != 0)
            return error;
        for (const DvbProperty& property : settings.properties) {
            result = dvb.feStoreParm(parms, property.command, property.value);
            if (result != 0)
                return ErrorOf(result);
        }
        return ErrorOf(dvb.feSetParms(parms));
    }

    int Read(DvbFrontendReading& reading) override {
        if (const int result = dvb.feGetStats(parms); result != 0)
            return ErrorOf(result);
        reading = {};
        dvb.feRetrieveStats(parms, DTV_STATUS, &reading.status);
        reading.strength = StatisticOf(dvb, parms, DTV_STAT_SIGNAL_STRENGTH);
        reading.cnr = StatisticOf(dvb, parms, DTV_STAT_CNR);
        reading.qualityGrade = dvb.feRetrieveQuality(parms, 0);
        return 0;
    }

private:
    // Voltage for the polarisation; with a switch, the tone off while its command and the tone
    // burst go out, 15 ms apart as the DiSEqC bus wants; then the tone for the band.
    int DriveLnb(const DvbTuneSettings& settings) {
        const bool switched = !settings.diseqcMessage.empty();
        int result = switched ? dvb.feSecTone(parms, SEC_TONE_OFF) : 0;
        if (result == 0)
            result = dvb.feSecVoltage(parms, 1, settings.voltage == 18 ? 1 : 0);
        if (result == 0 && switched) {
            constexpr std::chrono::milliseconds kBusPause{15};
            std::this_thread::sleep_for(kBusPause);
            result = dvb.feDiseqcCmd(parms, static_cast<unsigned>(settings.diseqcMessage.size()),
                                       settings.diseqcMessage.data());
            std::this_thread::sleep_for(kBusPause);
            if (result == 0)
                result = dvb.feDiseqcBurst(parms, settings.toneBurst == 'B' ? 1 : 0);
            std::this_thread::sleep_for(kBusPause);
        }
        if (result == 0)
            result = dvb.feSecTone(parms, settings.highBand ? SEC_TONE_ON : SEC_TONE_OFF);
        return ErrorOf(result);
    }

    const DvbV5Library& dvb;
    dvb_v5_fe_parms* const parms;
};

class DvbV5TransportInput final : public DvbTransportInput {
public:
    DvbV5TransportInput(const DvbV5Library& dvb, std::string demuxPath, int dvr, int demux)
        : dvb(dvb), demuxPath(std::move(demuxPath)), dvr(dvr), demuxes{demux} {}
    ~DvbV5TransportInput() override {
        for (const int demux : demuxes)
            ::close(demux);
        ::close(dvr);
    }
    DvbV5TransportInput(const DvbV5TransportInput&) = delete;
    DvbV5TransportInput& operator=(const DvbV5TransportInput&) = delete;

    int PollDescriptor() override { return dvr; }

    // One demux handle per PID, each filtering into the dvr device.
    int Start(std::span<const uint16_t> pids) override {
        while (demuxes.size() < pids.size()) {
            const int demux = ::open(demuxPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (demux < 0)
                return errno;
            demuxes.push_back(demux);
        }
        for (size_t i = 0; i < pids.size(); ++i) {
            if (dvb.setPesfilter(demuxes[i], pids[i], DMX_PES_OTHER, DMX_OUT_TS_TAP, 0) != 0)
                return errno != 0 ? errno : EIO;
        }
        return 0;
    }

    void Stop() override {
        for (const int demux : demuxes)
            dvb.dmxStop(demux);
    }

    ssize_t Read(uint8_t* buffer, size_t size) override {
        const ssize_t n = ::read(dvr, buffer, size);
        return n < 0 ? -errno : n;
    }

private:
    const DvbV5Library& dvb;
    const std::string demuxPath;
    const int dvr;
    std::vector<int> demuxes;
};

class DvbV5DeviceApi final : public DvbDeviceApi {
public:
    int ReadFrontendName(const DvbFrontendPaths& paths, std::string& name) override {
        const int fd = ::open(paths.frontendPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return errno;
        dvb_frontend_info info{};
        const int error = ::ioctl(fd, FE_GET_INFO, &info) == 0 ? 0 : errno;
        ::close(fd);
        if (error == 0)
            name.assign(info.name, ::strnlen(info.name, sizeof info.name));
        return error;
    }

    int OpenFrontend(const DvbFrontendPaths& paths,
                     std::unique_ptr<DvbFrontend>& frontend) override {
        // libdvbv5 says little when it cannot take a frontend: opening the file first tells a
        // missing, forbidden, busy or foreign device apart.
        const int fd = ::open(paths.frontendPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return errno;
        struct stat status {};
        dvb_frontend_info info{};
        const bool device = ::fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) &&
                            ::ioctl(fd, FE_GET_INFO, &info) == 0;
        ::close(fd);
        if (!device)
            return ENODEV;
        const DvbV5Library* dvb = Library();
        if (dvb == nullptr)
            return ELIBACC;
        dvb_v5_fe_parms* parms = dvb->feDummy();
        if (parms == nullptr)
            return ENOMEM;
        parms->logfunc = Quiet;
        // By its file, not its adapter number: libdvbv5 finds numbered adapters through udev,
        // which knows nothing of a device tree elsewhere than /dev/dvb.
        char* name = ::strdup(paths.frontendPath.c_str());
        const int result = name == nullptr ? -ENOMEM : dvb->feOpenFname(parms, name, O_RDWR);
        if (result != 0) {
            dvb->feClose(parms);
            return result < 0 ? -result : ENODEV;
        }
        frontend = std::make_unique<DvbV5Frontend>(*dvb, parms);
        return 0;
    }

    int OpenTransportInput(const DvbFrontendPaths& paths, std::unique_ptr<DvbTransportInput>& input,
                           std::string& failedPath) override {
        const DvbV5Library* dvb = Library();
        if (dvb == nullptr) {
            failedPath = paths.demuxPath;
            return ELIBACC;
        }
        const int dvr = ::open(paths.dvrPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (dvr < 0) {
            failedPath = paths.dvrPath;
            return errno;
        }
        const int demux = ::open(paths.demuxPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (demux < 0) {
            const int error = errno;
            ::close(dvr);
            failedPath = paths.demuxPath;
            return error;
        }
        input = std::make_unique<DvbV5TransportInput>(*dvb, paths.demuxPath, dvr, demux);
        return 0;
    }

    // None when libdvbv5 cannot be loaded.
    std::vector<DvbLnb> Lnbs() override {
        std::vector<DvbLnb> lnbs;
        const DvbV5Library* dvb = Library();
        for (int index = 0; dvb != nullptr && dvb->satGetLnb(index) != nullptr; ++index) {
            const dvb_sat_lnb* lnb = dvb->satGetLnb(index);
            lnbs.push_back({int64_t{lnb->lowfreq} * 1000, int64_t{lnb->highfreq} * 1000,
                            int64_t{lnb->rangeswitch} * 1000, lnb->alias != nullptr ? lnb->alias : ""});
        }
        return lnbs;
    }

private:
    static const DvbV5Library* Library() { return LoadDvbV5Library(); }
};

}  // namespace

std::shared_ptr<DvbDeviceApi> MakeDvbV5DeviceApi() {
    return std::make_shared<DvbV5DeviceApi>();
}
