#pragma once
// Object creation and apartments, as Windows declares them, and a count of the apartments
// entered (for tests of shutdown).

#include "platform/com/Unknown.h"

enum CLSCTX : DWORD {
    CLSCTX_INPROC_SERVER = 0x1,
    CLSCTX_INPROC_HANDLER = 0x2,
    CLSCTX_LOCAL_SERVER = 0x4,
    CLSCTX_REMOTE_SERVER = 0x10,
    CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
    CLSCTX_ALL =
        CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
};

// Every class here is an in-process server: a context without CLSCTX_INPROC_SERVER finds
// nothing (REGDB_E_CLASSNOTREG). An outer object is only accepted together with IID_IUnknown
// (CLASS_E_NOAGGREGATION otherwise). *ppv is null on every failure.
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* outer, DWORD clsContext, REFIID riid,
                         void** ppv);

enum COINIT : DWORD {
    COINIT_MULTITHREADED = 0x0,
    COINIT_APARTMENTTHREADED = 0x2,
};

// Apartments are only counted, per thread: the first call on a thread gives S_OK, later ones
// S_FALSE; each CoUninitialize undoes one. Object creation does not require them.
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
void CoUninitialize();
// How many CoInitializeEx calls of this thread are not yet undone (for tests of shutdown).
LONG CoInitializeCount();
