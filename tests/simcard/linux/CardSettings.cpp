// The simulated card's settings, its record file and the C library's own functions.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "SimulatedCard.h"

namespace simcard {

namespace {

// dlsym with RTLD_NEXT finds the next definition of the name after this library in lookup order,
// so the call reaches the C library's function rather than this library's. It returns null when no
// later object defines the name.
template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Strips spaces, tabs and CR from both ends, so files with CR LF line endings still give clean
// values. A line of only blanks gives an empty string.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Read with the C library's own calls: the ones of this library would ask for the settings.
std::map<std::string, std::string> Load() {
    std::map<std::string, std::string> settings;
    const char* path = std::getenv("EPGHARVEST_SIMULATED_CARD");
    // With no variable or an empty one, the map stays empty and every Setting returns its
    // fallback.
    if (path == nullptr || *path == '\0')
        return settings;
    const int fd = Real().open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return settings;
    std::string text;
    char chunk[4096];
    // Reads until end of file or error; after an error, whatever was read so far is still parsed.
    for (ssize_t n; (n = Real().read(fd, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<size_t>(n));
    Real().close(fd);
    size_t start = 0;
    // Each line is split at its first '=', so a value may contain '=': "record = /tmp/a=b" gives
    // key "record" and value "/tmp/a=b". Lines without '=' are skipped. emplace keeps the first of
    // any duplicate keys.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            settings.emplace(Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)));
    }
    return settings;
}

}  // namespace

const Libc& Real() {
    static const Libc libc{
        Next<int (*)(const char*, int, ...)>("open"),
        Next<int (*)(int, const char*, int, ...)>("openat"),
        Next<int (*)(int)>("close"),
        Next<ssize_t (*)(int, void*, size_t)>("read"),
        Next<int (*)(int, unsigned long, ...)>("ioctl"),
    };
    return libc;
}

const std::map<std::string, std::string>& Settings() {
    // Loaded once, at first use. Later changes to the file or the environment are not seen.
    static const std::map<std::string, std::string> settings = Load();
    return settings;
}

std::string Setting(const std::string& key, const std::string& fallback) {
    const auto found = Settings().find(key);
    // A key present with an empty value counts as absent and yields the fallback.
    return found == Settings().end() || found->second.empty() ? fallback : found->second;
}

long long SettingNumber(const std::string& key, long long fallback) {
    const std::string value = Setting(key);
    // Base 0 accepts "0x10" as 16 and "010" as 8. Text with no digits gives 0, not the fallback.
    return value.empty() ? fallback : std::strtoll(value.c_str(), nullptr, 0);
}

int ErrorNamed(const std::string& name) {
    static const std::map<std::string, int> errors = {
        {"EACCES", EACCES}, {"EPERM", EPERM}, {"EBUSY", EBUSY},   {"ENODEV", ENODEV},
        {"ENOENT", ENOENT}, {"EIO", EIO},     {"ENXIO", ENXIO},   {"EINVAL", EINVAL},
    };
    const auto found = errors.find(name);
    // Names not in the table give 0.
    return found == errors.end() ? 0 : found->second;
}

void RecordLine(const std::string& line) {
    static std::mutex mutex;
    // -2 means not tried yet. -1 means there is no record setting or the open failed, and it is
    // never retried.
    static int fd = -2;
    std::lock_guard lock(mutex);
    if (fd == -2) {
        const std::string path = Setting("record");
        fd = path.empty() ? -1
                          : Real().open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC,
                                        0644);
    }
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    // Each line goes out in one write made under the mutex, so lines from different threads do not
    // interleave.
    [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
}

}  // namespace simcard
