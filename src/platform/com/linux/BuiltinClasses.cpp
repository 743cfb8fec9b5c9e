// The classes this platform offers to CoCreateInstance, like the class registrations of a
// Windows installation. Each part of the platform adds its classes here.
#include "platform/bda/BdaClasses.h"
#include "platform/com/ClassRegistry.h"
#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/linux/FilterGraph.h"
#include "platform/dshow/SystemDeviceEnum.h"

void RegisterBuiltinClasses() {
    RegisterComClass(CLSID_FilterGraph, MakeClassFactory<FilterGraph>()).Keep();
    RegisterComClass(CLSID_SystemDeviceEnum, MakeClassFactory<SystemDeviceEnum>()).Keep();
    RegisterBdaClasses();
}
