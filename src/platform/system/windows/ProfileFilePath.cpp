/*
 * A bare name like a.ini becomes .\a.ini, naming the current folder.
 */
#include "platform/system/PrivateProfile.h"

std::string ProfileFilePath(const std::string& path) {
    if (path.empty() || path.find_first_of("\\/:") != std::string::npos)
        return path;
    return ".\\" + path;
}
