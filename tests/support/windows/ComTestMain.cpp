// The test programs' main on Windows: COM needs an apartment before anything is created, as
// the program enters one before it builds its graph; and, as the program's start-up does, our
// device enumerator stands in front of the machine's, so that devices registered with the
// platform are listed, and our tuning objects and network provider serve where the machine has
// none (as they always do on Linux).
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "platform/bda/DVBSLocator.h"
#include "platform/bda/DVBSNetworkProvider.h"
#include "platform/bda/DVBSTuningSpace.h"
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

bool MachineHas(REFCLSID clsid) {
    ComPtr<IUnknown> probe;
    return SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                      reinterpret_cast<void**>(&probe)));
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
        std::vector<ClassRegistration> classes;
        classes.push_back(
            RegisterComClass(CLSID_SystemDeviceEnum, MakeClassFactory<SystemDeviceEnum>(machine)));
        if (!MachineHas(CLSID_DVBSTuningSpace))
            classes.push_back(
                RegisterComClass(CLSID_DVBSTuningSpace, MakeClassFactory<DVBSTuningSpace>()));
        if (!MachineHas(CLSID_DVBSLocator))
            classes.push_back(RegisterComClass(CLSID_DVBSLocator, MakeClassFactory<DVBSLocator>()));
        if (!MachineHas(CLSID_DVBSNetworkProvider))
            classes.push_back(RegisterComClass(CLSID_DVBSNetworkProvider,
                                               MakeClassFactory<DVBSNetworkProvider>()));
        testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    ::CoUninitialize();
    return result;
}
