/*
 * Provides the input-pin base that exposes IMemInputPin on top of CBasePin. Receive only checks
 * that the filter is not stopped, leaving sample handling to derived pins. ReceiveCanBlock asks
 * downstream through this filter's output pins.
 */
#include "platform/dshow/BaseInputPin.h"

CBaseInputPin::CBaseInputPin(LPCTSTR pObjectName, CBaseFilter* pFilter, CCritSec* pLock,
                             HRESULT* phr, LPCWSTR pName)
    : CBasePin(pObjectName, pFilter, pLock, phr, pName, PINDIR_INPUT) {}

CBaseInputPin::~CBaseInputPin() = default;

STDMETHODIMP CBaseInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr)
        return E_POINTER;
    if (riid == IID_IMemInputPin)
        return GetInterface(static_cast<IMemInputPin*>(this), ppv);
    return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseInputPin::Receive(IMediaSample* pSample) {
    if (pSample == nullptr)
        return E_POINTER;
    // A sample is accepted only while the filter is active; a stopped filter gives
    // VFW_E_WRONG_STATE.
    return CheckStreaming();
}

STDMETHODIMP CBaseInputPin::ReceiveCanBlock() {
    // Answers S_FALSE only if there is an output pin and every connected output's peer says
    // S_FALSE. For example, no output pins gives S_OK, while one output connected to a peer
    // answering S_FALSE gives S_FALSE.
    int outputPins = 0;
    for (int i = 0, count = m_pFilter->GetPinCount(); i < count; ++i) {
        CBasePin* pin = m_pFilter->GetPin(i);
        if (pin == nullptr)
            break;
        PIN_DIRECTION direction;
        HRESULT hr = pin->QueryDirection(&direction);
        if (FAILED(hr))
            return hr;
        if (direction != PINDIR_OUTPUT)
            continue;
        ++outputPins;
        ComPtr<IPin> peer;
        // An unconnected output is counted but cannot block, so it is skipped.
        if (FAILED(pin->ConnectedTo(&peer)) || !peer)
            continue;
        ComPtr<IMemInputPin> peerInput;
        // A peer without IMemInputPin cannot be asked, so the answer is that Receive may block.
        if (FAILED(peer.QueryInterface(IID_IMemInputPin, peerInput)))
            return S_OK;
        if (peerInput->ReceiveCanBlock() != S_FALSE)
            return S_OK;
    }
    return outputPins == 0 ? S_OK : S_FALSE;
}

HRESULT CBaseInputPin::CheckStreaming() {
    return IsStopped() ? VFW_E_WRONG_STATE : S_OK;
}
