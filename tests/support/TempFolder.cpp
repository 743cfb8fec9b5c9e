/*
 * Creates a new empty folder under the system temporary folder, trying up to 100 random names
 * before giving up.
 */
#include "support/TempFolder.h"

#include <random>
#include <stdexcept>

std::filesystem::path MakeTempFolder(const std::string& prefix) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(random()));
        std::error_code error;
        // create_directory returns false when the name exists, so a clash simply tries another
        // number.
        if (std::filesystem::create_directory(folder, error))
            return folder;
    }
    throw std::runtime_error("cannot make a temporary folder");
}
