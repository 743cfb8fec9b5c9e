#pragma once
// GUID and the COM calls on its text form, as Windows declares them.

#include "platform/com/Types.h"

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPCLSID = CLSID*;

bool operator==(const GUID& a, const GUID& b);
inline bool IsEqualGUID(REFGUID a, REFGUID b) {
    return a == b;
}
inline bool IsEqualIID(REFIID a, REFIID b) {
    return a == b;
}
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) {
    return a == b;
}

extern const GUID GUID_NULL;

// Braced text to a CLSID: CO_E_CLASSSTRING (and GUID_NULL) when the text is not one.
HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
// Writes the braced form with its terminator; returns the characters written including the
// terminator, or 0 when cchMax is too small (39 are needed).
int StringFromGUID2(REFGUID guid, LPOLESTR text, int cchMax);
