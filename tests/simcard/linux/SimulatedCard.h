#pragma once
// A simulated DVB-S/S2 card for tests of the real binary: a library preloaded into the program
// (LD_PRELOAD) that stands in for the kernel's DVB devices. Opens of <root>/adapterN/frontendM,
// demuxM and dvrM (plain files in a test's folder, so that the program's device tree walk finds
// them) give descriptors of the card; ioctl and read on them are answered as a driver would,
// and everything the card is asked is written to a record file, one line each. The dvr device
// serves the packets of a capture file whose PIDs the demux filters pass.
//
// The card is set up by the file that $EPGHARVEST_SIMULATED_CARD names, "key=value" lines:
//   root=DIR                  the folder that stands for /dev/dvb (required)
//   record=FILE               where the record lines go
//   name=TEXT                 the frontend's name (FE_GET_INFO)
//   systems=DVBS,DVBS2        delivery systems offered (DVBS DVBS2 DVBT DVBT2 DVBC)
//   signal=KEY=VALUE ...      what the dish brings: the card locks only on a tune whose record
//                             has these values (empty: any tune locks)
//   lock_after_ms=N           lock this long after a matching tune (-1: never)
//   statistics=KIND           decibel, relative (DVBv5 statistics), v3 (the old DVBv3 calls
//                             only) or none
//   strength=N, cnr=N         the statistics' values in their scale
//   capture=FILE              188-byte packets the dvr serves, once
//   start_delay_ms=N          wait after the first filter starts before serving (default 100)
//   packets_per_second=N      pace of the dvr (0: as fast as it is read)
//   dvr_buffer_packets=N      what the dvr holds unread before serving waits (default 1024)
//   overflow_after=N          after N packets served, the buffer overflows: the next
//   overflow_loses=M          M packets are lost and a read fails with EOVERFLOW
//   vanish_after=N            after N packets served, the adapter is gone (ENODEV)
//   frontend_open_error=E, demux_open_error=E, dvr_open_error=E
//                             errno name an open of that device fails with (EBUSY on the
//                             frontend only when opened for writing, as a driver does)
//
// Record lines (tests read them): "open frontend0 rdwr", "close dvr0", "info", "set K=V ...",
// "voltage 13|18|off", "tone on|off", "diseqc e0 10 38 f2", "burst A|B", "tune K=V ...",
// "status locked=0|1 ms=N", "filter pid=0x0011 output=ts_tap start=1", "start|stop pid=...",
// "served N", "overflow", "vanished", "unknown ioctl 0x...".

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>

namespace simcard {

// The C library's own functions, behind the ones this library puts in their place.
struct Libc {
    int (*open)(const char*, int, ...);
    int (*openat)(int, const char*, int, ...);
    int (*close)(int);
    ssize_t (*read)(int, void*, size_t);
    int (*ioctl)(int, unsigned long, ...);
};
const Libc& Real();

// The settings; empty when $EPGHARVEST_SIMULATED_CARD is not set (the library then only
// passes every call on).
const std::map<std::string, std::string>& Settings();
std::string Setting(const std::string& key, const std::string& fallback = "");
long long SettingNumber(const std::string& key, long long fallback);
// An errno value by its name ("EBUSY"); 0 for none or an unknown name.
int ErrorNamed(const std::string& name);

// Appends one line to the record file.
void RecordLine(const std::string& line);

enum class DeviceKind { Frontend, Demux, Dvr };

// The frontend: answers ioctls, 0 or -1 with errno.
int FrontendOpened();
int FrontendIoctl(unsigned long request, void* argument);

// The demux filters and the dvr device fed from the capture.
int DemuxIoctl(int fd, unsigned long request, void* argument);
void DemuxClosed(int fd);
// The descriptor to hand out for the dvr (readable while there is something to read), or -1.
int DvrOpened();
void DvrClosed();
ssize_t DvrRead(void* buffer, size_t size, bool nonblocking);

// Once the adapter is gone every call on its devices fails with ENODEV.
bool Vanished();

}  // namespace simcard
