#pragma once
// The Windows SDK as mingw-w64 ships it, included in one order everywhere, plus the few
// declarations it lacks. Every <sdk/Name.h> of the Windows build comes here.

#ifndef NOMINMAX
#define NOMINMAX  // std::min and std::max stay usable
#endif
#ifndef STRSAFE_NO_DEPRECATE
#define STRSAFE_NO_DEPRECATE  // dshow.h brings strsafe.h, which would poison the C library's wide printing
#endif
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <dshow.h>
#include <ks.h>
#include <ksmedia.h>
#include <bdatypes.h>
#include <bdamedia.h>
#include <bdaiface.h>
#include <tuner.h>
#include <ksproxy.h>
#include <uuids.h>
// clang-format on

// Device categories of BDA filters. The Windows SDK defines these names as macros; mingw-w64
// has none of them, so they are ours (defined in platform/dshow/windows/) unless a header
// already gave them.
#ifndef KSCATEGORY_BDA_NETWORK_PROVIDER
extern const GUID KSCATEGORY_BDA_NETWORK_PROVIDER;
#endif
#ifndef KSCATEGORY_BDA_NETWORK_TUNER
extern const GUID KSCATEGORY_BDA_NETWORK_TUNER;
#endif
#ifndef KSCATEGORY_BDA_RECEIVER_COMPONENT
extern const GUID KSCATEGORY_BDA_RECEIVER_COMPONENT;
#endif
#ifndef KSCATEGORY_BDA_TRANSPORT_INFORMATION
extern const GUID KSCATEGORY_BDA_TRANSPORT_INFORMATION;
#endif
