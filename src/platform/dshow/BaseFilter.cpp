/*
 * Implements the base filter's interfaces over the pins that a derived class exposes through
 * GetPinCount and GetPin. State changes walk the pins under m_pLock, and each loop stops at the
 * first null pin. Run may pass through Pause, and Pause through pin activation, so the state moves
 * only forward to the state requested, while Stop takes any state back to Stopped.
 */
#include "platform/dshow/BaseFilter.h"

#include <cwchar>

#include "platform/dshow/BasePin.h"
#include "platform/dshow/EnumPins.h"

CBaseFilter::CBaseFilter(LPCTSTR pName, LPUNKNOWN pUnk, CCritSec* pLock, REFCLSID clsid)
    : CUnknown(pName, pUnk), m_clsid(clsid), m_pLock(pLock) {}

CBaseFilter::CBaseFilter(LPCTSTR pName, LPUNKNOWN pUnk, CCritSec* pLock, REFCLSID clsid, HRESULT*)
    : CBaseFilter(pName, pUnk, pLock, clsid) {}

CBaseFilter::~CBaseFilter() = default;

STDMETHODIMP CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr)
        return E_POINTER;
    if (riid == IID_IBaseFilter || riid == IID_IMediaFilter || riid == IID_IPersist) {
        return GetInterface(static_cast<IBaseFilter*>(this), ppv);
    }
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseFilter::GetClassID(CLSID* pClsID) {
    if (pClsID == nullptr)
        return E_POINTER;
    *pClsID = m_clsid;
    return S_OK;
}

STDMETHODIMP CBaseFilter::Stop() {
    // Deactivates connected pins only when leaving Paused or Running. Every pin is still visited
    // after a failure, the first failure is returned, and the state becomes Stopped either way.
    CAutoLock lock(m_pLock);
    HRESULT hr = S_OK;
    if (m_State != State_Stopped) {
        for (int i = 0, count = GetPinCount(); i < count; ++i) {
            CBasePin* pin = GetPin(i);
            if (pin == nullptr)
                break;
            if (pin->IsConnected()) {
                HRESULT pinResult = pin->Inactive();
                if (FAILED(pinResult) && SUCCEEDED(hr))
                    hr = pinResult;
            }
        }
    }
    m_State = State_Stopped;
    return hr;
}

STDMETHODIMP CBaseFilter::Pause() {
    CAutoLock lock(m_pLock);
    // Only Stopped to Paused activates pins; Running to Paused just changes the state. The first
    // failing pin ends the call with the state unchanged.
    if (m_State == State_Stopped) {
        for (int i = 0, count = GetPinCount(); i < count; ++i) {
            CBasePin* pin = GetPin(i);
            if (pin == nullptr)
                break;
            if (pin->IsConnected()) {
                HRESULT hr = pin->Active();
                if (FAILED(hr))
                    return hr;
            }
        }
    }
    m_State = State_Paused;
    return S_OK;
}

STDMETHODIMP CBaseFilter::Run(REFERENCE_TIME tStart) {
    CAutoLock lock(m_pLock);
    // Stored before any check, so a failing Run still keeps the new start time.
    m_tStart = tStart;
    if (m_State == State_Stopped) {
        // Pause takes m_pLock again while Run holds it, so the lock must allow one thread to
        // re-enter it.
        HRESULT hr = Pause();
        if (FAILED(hr))
            return hr;
    }
    // A repeated Run only updates m_tStart and does not run the pins again.
    if (m_State != State_Running) {
        for (int i = 0, count = GetPinCount(); i < count; ++i) {
            CBasePin* pin = GetPin(i);
            if (pin == nullptr)
                break;
            if (pin->IsConnected()) {
                HRESULT hr = pin->Run(tStart);
                if (FAILED(hr))
                    return hr;
            }
        }
    }
    m_State = State_Running;
    return S_OK;
}

// The wait time is ignored because state changes here complete at once.
STDMETHODIMP CBaseFilter::GetState(DWORD, FILTER_STATE* State) {
    if (State == nullptr)
        return E_POINTER;
    *State = m_State;
    return S_OK;
}

STDMETHODIMP CBaseFilter::EnumPins(IEnumPins** ppEnum) {
    if (ppEnum == nullptr)
        return E_POINTER;
    // The enumerator receives this filter and reads its pins through it.
    return CreateComObject<CEnumPins>(IID_IEnumPins, reinterpret_cast<void**>(ppEnum), this);
}

STDMETHODIMP CBaseFilter::FindPin(LPCWSTR Id, IPin** ppPin) {
    if (ppPin == nullptr || Id == nullptr)
        return E_POINTER;
    *ppPin = nullptr;
    CAutoLock lock(m_pLock);
    for (int i = 0, count = GetPinCount(); i < count; ++i) {
        CBasePin* pin = GetPin(i);
        if (pin == nullptr)
            break;
        // Names must match exactly, case included; the returned pin carries a new reference for
        // the caller.
        if (std::wcscmp(pin->Name(), Id) == 0) {
            *ppPin = pin;
            pin->AddRef();
            return S_OK;
        }
    }
    return VFW_E_NOT_FOUND;
}

STDMETHODIMP CBaseFilter::QueryFilterInfo(FILTER_INFO* pInfo) {
    if (pInfo == nullptr)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    // Copies at most MAX_FILTER_NAME - 1 characters and always terminates, so longer names are cut
    // off.
    std::wcsncpy(pInfo->achName, name.c_str(), MAX_FILTER_NAME - 1);
    pInfo->achName[MAX_FILTER_NAME - 1] = 0;
    pInfo->pGraph = m_pGraph;
    // The caller releases pGraph, so the stored pointer, which holds no reference, gets one here.
    if (pInfo->pGraph != nullptr)
        pInfo->pGraph->AddRef();
    return S_OK;
}

STDMETHODIMP CBaseFilter::JoinFilterGraph(IFilterGraph* pGraph, LPCWSTR pName) {
    CAutoLock lock(m_pLock);
    m_pGraph = pGraph;
    name = pName != nullptr ? pName : L"";
    return S_OK;
}
