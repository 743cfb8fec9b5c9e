/*
 * Registers factories for the DVB-S tuning space, locator and network provider classes, calling
 * Keep on each registration returned.
 */
#include "platform/bda/BdaClasses.h"

#include "platform/bda/DVBSLocator.h"
#include "platform/bda/DVBSNetworkProvider.h"
#include "platform/bda/DVBSTuningSpace.h"

void RegisterBdaClasses() {
    RegisterComClass(CLSID_DVBSTuningSpace, MakeClassFactory<DVBSTuningSpace>()).Keep();
    RegisterComClass(CLSID_DVBSLocator, MakeClassFactory<DVBSLocator>()).Keep();
    RegisterComClass(CLSID_DVBSNetworkProvider, MakeClassFactory<DVBSNetworkProvider>()).Keep();
}
