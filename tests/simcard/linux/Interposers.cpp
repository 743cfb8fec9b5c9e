// The calls the simulated card takes over: open of its device files, and close, ioctl and read
// on the descriptors it handed out. Everything else goes on to the C library.

#include <fcntl.h>
#include <sys/ioctl.h>

#include <linux/dvb/dmx.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <optional>

#include "SimulatedCard.h"

using namespace simcard;

namespace {

// A descriptor handed out by the card: which device it is, its name as matched in the path, and
// whether it was opened with O_NONBLOCK, which each DvrRead is told.
struct Device {
    DeviceKind kind;
    std::string name;  // "frontend0"
    bool nonblocking;
};

std::mutex& TableMutex() {
    static std::mutex mutex;
    return mutex;
}

// Keyed by descriptor number; an entry exists from a successful device open until close of that
// number.
std::map<int, Device>& Table() {
    static auto* table = new std::map<int, Device>;  // outlives every thread of the program
    return *table;
}

// Returns a copy, so the caller keeps no reference into the table once the lock is released and a
// concurrent close cannot invalidate it.
std::optional<Device> Find(int fd) {
    std::lock_guard lock(TableMutex());
    const auto found = Table().find(fd);
    if (found == Table().end())
        return std::nullopt;
    return found->second;
}

// "<digits>" at `at`, moving past it.
bool Digits(const std::string& text, size_t& at) {
    // Leaves `at` where it was and returns false when no digit follows; leading zeros and any
    // length are accepted.
    const size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        ++at;
    return at > start;
}

// <root>/adapterN/(frontend|demux|dvr)M
std::optional<Device> DeviceAt(const char* path) {
    // With no root set, no path is a device. Example: root "/t", path "/t/adapter0/demux1" passes
    // the prefix, Digits moves past "0", a '/' follows, name is "demux1", and "demux" plus "1"
    // reaching the end gives Demux; "/t/adapter0/demux" and "/t/adapter0/demux1x" give nothing.
    const std::string root = Setting("root");
    if (root.empty() || path == nullptr)
        return std::nullopt;
    const std::string text = path;
    const std::string prefix = root + "/adapter";
    // rfind from position 0 matches only at the start, a prefix test.
    if (text.rfind(prefix, 0) != 0)
        return std::nullopt;
    size_t at = prefix.size();
    if (!Digits(text, at) || at >= text.size() || text[at] != '/')
        return std::nullopt;
    const std::string name = text.substr(at + 1);
    for (const auto& [kind, word] : {std::pair{DeviceKind::Frontend, "frontend"},
                                     std::pair{DeviceKind::Demux, "demux"},
                                     std::pair{DeviceKind::Dvr, "dvr"}}) {
        const size_t length = std::strlen(word);
        size_t end = length;
        if (name.compare(0, length, word) == 0 && Digits(name, end) && end == name.size())
            return Device{kind, name, false};
    }
    return std::nullopt;
}

int Fail(int error) {
    errno = error;
    return -1;
}

int OpenDevice(Device device, int flags) {
    // O_WRONLY and O_RDWR both count as writing and are recorded as "rdwr".
    const bool writing = (flags & O_ACCMODE) != O_RDONLY;
    RecordLine("open " + device.name + (writing ? " rdwr" : " rdonly"));
    // The record line is written before any failure, so tests see failed attempts too.
    if (Vanished())
        return Fail(ENODEV);
    const char* key = device.kind == DeviceKind::Frontend ? "frontend_open_error"
                      : device.kind == DeviceKind::Demux  ? "demux_open_error"
                                                          : "dvr_open_error";
    // Example: with frontend_open_error=EBUSY, a read-only frontend open goes on and succeeds, an
    // O_RDWR one fails with EBUSY, and a demux set to EBUSY always fails.
    if (const int error = ErrorNamed(Setting(key)); error != 0) {
        // A frontend in use can still be opened for reading its information.
        if (!(error == EBUSY && device.kind == DeviceKind::Frontend && !writing))
            return Fail(error);
    }
    int fd = -1;
    if (device.kind == DeviceKind::Dvr) {
        fd = DvrOpened();
    } else {
        // A character device to stand for it, so that fstat shows a device.
        fd = Real().open("/dev/null", O_RDWR | (flags & O_CLOEXEC));
        if (fd >= 0 && device.kind == DeviceKind::Frontend)
            FrontendOpened();
    }
    // errno is left as the failing open or DvrOpened set it.
    if (fd < 0)
        return -1;
    device.nonblocking = (flags & O_NONBLOCK) != 0;
    std::lock_guard lock(TableMutex());
    // Assignment replaces any entry left for a reused number.
    Table()[fd] = device;
    return fd;
}

mode_t ModeOf(int flags, va_list arguments) {
    // O_TMPFILE shares bits with O_DIRECTORY, so it is tested by equality with its whole mask;
    // va_arg reads an int because mode_t arrives promoted through the varargs.
    const bool withMode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    return withMode ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

int Open(const char* path, int flags, mode_t mode) {
    if (const std::optional<Device> device = DeviceAt(path))
        return OpenDevice(*device, flags);
    return Real().open(path, flags, mode);
}

int OpenAt(int directory, const char* path, int flags, mode_t mode) {
    // Relative paths under another directory descriptor are not resolved and go to the real
    // openat; with AT_FDCWD a relative path is compared as text with the root.
    if (path != nullptr && (path[0] == '/' || directory == AT_FDCWD)) {
        if (const std::optional<Device> device = DeviceAt(path))
            return OpenDevice(*device, flags);
    }
    return Real().openat(directory, path, flags, mode);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Open(path, flags, mode);
}

// On 64-bit Linux the 64-bit variants are the same calls under other names.
__attribute__((visibility("default"), alias("open"))) int open64(const char* path, int flags,
                                                                  ...);

// The fortified entry for open without a mode, so the mode passed on is 0.
__attribute__((visibility("default"))) int __open_2(const char* path, int flags) {
    return Open(path, flags, 0);
}

__attribute__((visibility("default"), alias("__open_2"))) int __open64_2(const char* path,
                                                                         int flags);

__attribute__((visibility("default"))) int openat(int directory, const char* path, int flags,
                                                  ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenAt(directory, path, flags, mode);
}

__attribute__((visibility("default"), alias("openat"))) int openat64(int directory,
                                                                      const char* path, int flags,
                                                                      ...);

__attribute__((visibility("default"))) int close(int fd) {
    std::optional<Device> device;
    {
        std::lock_guard lock(TableMutex());
        // The entry is erased before the real close, so by the time the kernel can reuse the
        // number no stale entry maps it; the card is told outside the lock.
        if (const auto found = Table().find(fd); found != Table().end()) {
            device = found->second;
            Table().erase(found);
        }
    }
    if (device) {
        RecordLine("close " + device->name);
        if (device->kind == DeviceKind::Demux)
            DemuxClosed(fd);
        else if (device->kind == DeviceKind::Dvr)
            DvrClosed();
    }
    // Card descriptors are real ones too, so the real close always runs.
    return Real().close(fd);
}

__attribute__((visibility("default"))) int ioctl(int fd, unsigned long request, ...) {
    va_list arguments;
    va_start(arguments, request);
    // One pointer-sized argument is always taken; for DMX_SET_BUFFER_SIZE it carries an integer by
    // value, which is why its bits are recorded as a number.
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    const std::optional<Device> device = Find(fd);
    if (!device)
        return Real().ioctl(fd, request, argument);
    switch (device->kind) {
        case DeviceKind::Frontend:
            return FrontendIoctl(request, argument);
        case DeviceKind::Demux:
            return DemuxIoctl(fd, request, argument);
        case DeviceKind::Dvr:
            if (request == DMX_SET_BUFFER_SIZE) {
                RecordLine("dvr buffer " + std::to_string(reinterpret_cast<uintptr_t>(argument)));
                return Vanished() ? Fail(ENODEV) : 0;
            }
            return Fail(ENOTTY);
    }
    // Reached only for a kind outside the three enumerators.
    return Fail(ENOTTY);
}

__attribute__((visibility("default"))) ssize_t read(int fd, void* buffer, size_t size) {
    const std::optional<Device> device = Find(fd);
    if (!device)
        return Real().read(fd, buffer, size);
    // read on a frontend or demux descriptor fails with EINVAL.
    if (device->kind != DeviceKind::Dvr)
        return Fail(EINVAL);
    return DvrRead(buffer, size, device->nonblocking);
}

// The fortified read; the buffer-size bound is ignored.
__attribute__((visibility("default"))) ssize_t __read_chk(int fd, void* buffer, size_t size,
                                                          size_t) {
    return read(fd, buffer, size);
}

}  // extern "C"
