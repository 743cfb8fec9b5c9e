/*
 * Hands the profile path back unchanged; Linux needs no prefix.
 */
#include "platform/system/PrivateProfile.h"

std::string ProfileFilePath(const std::string& path) {
    return path;
}
