#pragma once
// What differs between the platforms at start-up: src/platform/linux/ and
// src/platform/windows/ each define these.

#include <memory>
#include <string>
#include <vector>

#include "platform/dshow/DeviceRegistry.h"
#include "platform/sources/SourceFailureSignal.h"

// Registers what the platform offers besides the configured captures: on Linux our
// demultiplexer, transport information filter and every DVB adapter (appended to `devices`,
// after the captures); on Windows our classes where Microsoft's are absent and the device
// enumerator that shows the captures ahead of the machine's BDA tuners. Everything stays
// registered while `parts` lives. False (after its line) when a setting of the configuration
// that only this platform reads is invalid (the Linux dish keys).
bool StartPlatformParts(const std::string& configPath, std::vector<DeviceRegistration>& devices,
                        std::shared_ptr<SourceFailureSignal> sourceFailure,
                        std::shared_ptr<void>& parts);

// A [Capture] File as it is opened: a relative one is taken from the configuration file's
// folder.
std::string ResolveFromFolderOf(const std::string& configPath, const std::string& file);
