#pragma once
// A new empty folder under the system's temporary folder, for one test's files.

#include <filesystem>
#include <string>

std::filesystem::path MakeTempFolder(const std::string& prefix);
