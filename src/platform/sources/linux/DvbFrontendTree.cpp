/*
 * Lists the DVB frontends under a device root by walking its adapterN folders and each one's
 * frontendM entries, both sorted by number. Each frontend is paired with the adapter's demux and
 * dvr of the same number. Where either is absent, number 0 is used instead.
 */
#include "platform/sources/linux/DvbFrontendTree.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// N of "<prefix>N" (decimal digits only, small enough for an int).
std::optional<int> NumberAfter(const std::string& name, const std::string& prefix) {
    // Rejects a bare prefix and more than six digits; six digits are at most 999999, which fits an
    // int. "adapter12" gives 12.
    if (!name.starts_with(prefix) || name.size() == prefix.size() ||
        name.size() > prefix.size() + 6)
        return std::nullopt;
    // "frontend0" passes; "frontend01" does not.
    if (name[prefix.size()] == '0' && name.size() > prefix.size() + 1)
        return std::nullopt;  // the kernel writes no leading zeros
    int number = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return std::nullopt;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

// Entries "<prefix>N" of `folder`, by number.
std::vector<std::pair<int, fs::path>> Numbered(const fs::path& folder, const std::string& prefix) {
    std::vector<std::pair<int, fs::path>> found;
    std::error_code error;
    // The error_code form throws nothing: a missing or unreadable folder yields an empty list, and
    // an error partway through keeps what was found so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (std::optional<int> number = NumberAfter(it->path().filename().string(), prefix))
            found.emplace_back(*number, it->path());
    }
    // The pairs sort by number first, so adapter10 follows adapter9, which sorting the names as
    // text would not give.
    std::sort(found.begin(), found.end());
    return found;
}

std::string DeviceOf(const fs::path& adapter, const std::string& kind, int frontend) {
    std::error_code error;
    const fs::path own = adapter / (kind + std::to_string(frontend));
    // A failed existence check counts as absent; the fallback kind0 path is returned without
    // checking that it exists.
    if (fs::exists(own, error))
        return own.string();
    return (adapter / (kind + "0")).string();
}

}  // namespace

std::string DvbDeviceRoot() {
    const char* root = std::getenv("EPGHARVEST_DVB_ROOT");
    // An empty variable counts as unset.
    return root != nullptr && *root != '\0' ? root : "/dev/dvb";
}

std::vector<DvbFrontendPaths> FindDvbFrontends(const std::string& root) {
    std::vector<DvbFrontendPaths> frontends;
    for (const auto& [adapterNumber, adapter] : Numbered(root, "adapter")) {
        for (const auto& [frontendNumber, frontend] : Numbered(adapter, "frontend")) {
            DvbFrontendPaths paths;
            paths.adapter = adapterNumber;
            paths.frontend = frontendNumber;
            paths.frontendPath = frontend.string();
            // Demux and dvr fall back independently of each other.
            paths.demuxPath = DeviceOf(adapter, "demux", frontendNumber);
            paths.dvrPath = DeviceOf(adapter, "dvr", frontendNumber);
            frontends.push_back(paths);
        }
    }
    return frontends;
}
