#pragma once
#include <cstdint>

// UTC seconds since 1970-01-01 by the system clock.
int64_t SystemUtcNow();
