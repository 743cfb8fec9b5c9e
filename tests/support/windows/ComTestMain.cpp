// The test programs' main on Windows: COM needs an apartment before anything is created, as
// the program enters one before it builds its graph; and, as the program's start-up does, our
// device enumerator stands in front of the machine's, so that devices registered with the
// platform are listed.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/dshow/CUnknown.h"
#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/SystemDeviceEnum.h"

namespace {

// A crash must fail the test program: under wine an unhandled exception would otherwise start
// a debugger and may leave an exit code of 0.
LONG WINAPI OnCrash(EXCEPTION_POINTERS* info) {
    std::fprintf(stderr, "Unhandled exception 0x%08lX at %p\n",
                 static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode),
                 info->ExceptionRecord->ExceptionAddress);
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int main(int argc, char** argv) {
    ::SetUnhandledExceptionFilter(OnCrash);
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    int result = 0;
    {
        ComPtr<ICreateDevEnum> machine;
        CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                         reinterpret_cast<void**>(&machine));
        ClassRegistration devices =
            RegisterComClass(CLSID_SystemDeviceEnum, MakeClassFactory<SystemDeviceEnum>(machine));
        testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    ::CoUninitialize();
    return result;
}
