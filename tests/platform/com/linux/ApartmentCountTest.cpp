// Our COM runtime counts apartments per thread (Windows keeps its own count).
#include <gtest/gtest.h>

#include "platform/com/ClassRegistry.h"

TEST(ClassRegistry, ApartmentsAreCountedPerThread) {
    const LONG before = CoInitializeCount();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), before == 0 ? S_OK : S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    EXPECT_EQ(CoInitializeCount(), before + 2);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitializeCount(), before);
}
