// The BDA device categories. The Windows SDK defines them as macros; mingw-w64 has them not
// at all, so they are ours on both platforms.
#include "platform/com/Guid.h"
#include "platform/dshow/DShowGuids.h"

#ifndef KSCATEGORY_BDA_NETWORK_PROVIDER
const GUID KSCATEGORY_BDA_NETWORK_PROVIDER = GuidFromText("{71985F4B-1CA1-11D3-9CC8-00C04F7971E0}");
#endif
#ifndef KSCATEGORY_BDA_NETWORK_TUNER
const GUID KSCATEGORY_BDA_NETWORK_TUNER = GuidFromText("{71985F48-1CA1-11D3-9CC8-00C04F7971E0}");
#endif
#ifndef KSCATEGORY_BDA_RECEIVER_COMPONENT
const GUID KSCATEGORY_BDA_RECEIVER_COMPONENT =
    GuidFromText("{FD0A5AF4-B41D-11D2-9C95-00C04F7971E0}");
#endif
#ifndef KSCATEGORY_BDA_TRANSPORT_INFORMATION
const GUID KSCATEGORY_BDA_TRANSPORT_INFORMATION =
    GuidFromText("{A2E3074F-6C3D-11D3-B653-00C04F79498E}");
#endif
