#pragma once
// IUnknown, the root of every interface, as Windows declares it.

#include "platform/com/Guid.h"

struct IUnknown {
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) PURE;
    STDMETHOD_(ULONG, AddRef)() PURE;
    STDMETHOD_(ULONG, Release)() PURE;
};
using LPUNKNOWN = IUnknown*;

extern const IID IID_IUnknown;
