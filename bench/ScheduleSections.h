#pragma once
// EIT schedule sections as a broadcast carries them, for the benchmarks of both profiles: about
// 4 KiB each, eight events with short event, extended event, component and content descriptors,
// eight sections for each service 100, 101, ... (original network and transport stream 1).

#include <cstdint>
#include <vector>

#include "sibuild/SectionBuilder.h"

// Their events start from here, half an hour each: 2024-05-01T06:00:00Z.
constexpr int64_t kScheduleNow = 1714543200;

std::vector<sibuild::Bytes> ScheduleSections(int services);
