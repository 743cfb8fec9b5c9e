/*
 * Gives each COM interface the program implements a base whose unused methods already have bodies,
 * so a class only writes the methods it really serves. The bases are used in place of the
 * interface; every method a base leaves out stays pure and must be written by the class deriving
 * from it. Most bodies are one-line E_NOTIMPL stubs from the macro, and DispatchDefaults adds the
 * IDispatch methods for the automation interfaces. A few defaults call back into the class's own
 * methods (QueryId into QueryPinInfo, ReceiveMultiple into Receive, Skip into Next), so they
 * follow whatever the class does there.
 */
#pragma once
// The interfaces our objects implement (filters, pins, samples, tuning objects, monikers)
// have on Windows methods this program never calls. These bases give each such method its
// plain answer once: E_NOTIMPL where the interface allows it, S_OK for notifications that
// need no work, "not set" for sample times. Our classes derive from them in place of the
// interface; on Linux each name is the interface itself.

#include <cstring>
#include <cwchar>

#include <sdk/Windows.h>

// The arguments are parameter types only, left unnamed, so the stubs raise no unused-parameter
// warnings; `override` makes the build fail if a listed signature does not match the interface's.
#define EPG_NOT_IMPLEMENTED(method, ...) \
    STDMETHODIMP method(__VA_ARGS__) override { return E_NOTIMPL; }

// Takes the automation interface as its template argument and stubs the four IDispatch methods
// once, so the tuning-space, locator, tune-request and media-control bases share them.
template <typename Interface>
struct DispatchDefaults : Interface {
    EPG_NOT_IMPLEMENTED(GetTypeInfoCount, UINT*)
    EPG_NOT_IMPLEMENTED(GetTypeInfo, UINT, LCID, ITypeInfo**)
    EPG_NOT_IMPLEMENTED(GetIDsOfNames, REFIID, LPOLESTR*, UINT, LCID, DISPID*)
    EPG_NOT_IMPLEMENTED(Invoke, DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                        UINT*)
};

struct BaseFilterDefaults : IBaseFilter {
    // Sample times mean nothing to these filters: they keep no clock.
    STDMETHODIMP SetSyncSource(IReferenceClock*) override { return S_OK; }
    // Clears the out pointer before reporting success, so a caller that releases whatever it got
    // back never touches an uninitialised pointer.
    STDMETHODIMP GetSyncSource(IReferenceClock** ppClock) override {
        if (ppClock == nullptr)
            return E_POINTER;
        *ppClock = nullptr;
        return S_OK;
    }
    EPG_NOT_IMPLEMENTED(QueryVendorInfo, LPWSTR*)
};

struct PinDefaults : IPin {
    // The pin's id is its name.
    STDMETHODIMP QueryId(LPWSTR* Id) override {
        if (Id == nullptr)
            return E_POINTER;
        *Id = nullptr;
        // Zero-initialised, so achName is terminated and pFilter is null if QueryPinInfo leaves
        // them untouched.
        PIN_INFO info{};
        HRESULT hr = QueryPinInfo(&info);
        if (FAILED(hr))
            return hr;
        // QueryPinInfo hands back the owning filter with a reference; only the name is needed, so
        // the reference is dropped here.
        if (info.pFilter)
            info.pFilter->Release();
        // The terminator is counted too: a pin named "In" needs (2 + 1) × sizeof(WCHAR) bytes. The
        // copy comes from the task allocator because the caller frees the id with CoTaskMemFree.
        const size_t bytes = (std::wcslen(info.achName) + 1) * sizeof(WCHAR);
        *Id = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
        // *Id was already set to null above, so the caller is never left with a stale pointer on
        // this failure.
        if (*Id == nullptr)
            return E_OUTOFMEMORY;
        std::memcpy(*Id, info.achName, bytes);
        return S_OK;
    }
    // Format changes during streaming are not offered by any pin here.
    STDMETHODIMP QueryAccept(const AM_MEDIA_TYPE*) override { return S_FALSE; }
    EPG_NOT_IMPLEMENTED(EnumMediaTypes, IEnumMediaTypes**)
    EPG_NOT_IMPLEMENTED(QueryInternalConnections, IPin**, ULONG*)
    // Sections are delivered whole; there is nothing buffered to flush and no segment time.
    STDMETHODIMP BeginFlush() override { return S_OK; }
    STDMETHODIMP EndFlush() override { return S_OK; }
    STDMETHODIMP NewSegment(REFERENCE_TIME, REFERENCE_TIME, double) override { return S_OK; }
};

struct MemInputPinDefaults : IMemInputPin {
    // No allocator of its own: the upstream pin uses its own buffers.
    STDMETHODIMP GetAllocator(IMemAllocator** ppAllocator) override {
        if (ppAllocator)
            *ppAllocator = nullptr;
        return VFW_E_NO_ALLOCATOR;
    }
    // Takes whatever allocator and read-only flag upstream chooses; nothing is stored.
    STDMETHODIMP NotifyAllocator(IMemAllocator*, BOOL) override { return S_OK; }
    EPG_NOT_IMPLEMENTED(GetAllocatorRequirements, ALLOCATOR_PROPERTIES*)
    // Our sources deliver one sample at a time; another upstream may batch: Receive for each
    // sample in order, stopping at the first result other than S_OK, which is returned.
    STDMETHODIMP ReceiveMultiple(IMediaSample** pSamples, LONG nSamples,
                                 LONG* nSamplesProcessed) override {
        if (pSamples == nullptr || nSamplesProcessed == nullptr)
            return E_POINTER;
        *nSamplesProcessed = 0;
        HRESULT hr = S_OK;
        while (nSamples-- > 0) {
            // *nSamplesProcessed doubles as the index of the next sample. With three samples where
            // the second answers S_FALSE, one is counted and S_FALSE is returned. With nSamples of
            // 0 or less the loop never runs and S_OK comes back with a count of 0.
            hr = Receive(pSamples[*nSamplesProcessed]);
            if (hr != S_OK)
                break;
            ++*nSamplesProcessed;
        }
        return hr;
    }
};

struct EnumPinsDefaults : IEnumPins {
    // Built on the class's own Next, one pin at a time. Each fetched pin carries a reference, so
    // it is released at once. A null fetched count is allowed for a request of one. With two pins
    // left, Skip(3) skips both and returns S_FALSE.
    STDMETHODIMP Skip(ULONG cPins) override {
        for (; cPins > 0; --cPins) {
            IPin* pin = nullptr;
            if (Next(1, &pin, nullptr) != S_OK)
                return S_FALSE;
            pin->Release();
        }
        return S_OK;
    }
    EPG_NOT_IMPLEMENTED(Clone, IEnumPins**)
};

struct MediaSampleDefaults : IMediaSample {
    // Reports that no time was set and leaves both out values untouched, so callers must check the
    // result before reading them.
    STDMETHODIMP GetTime(REFERENCE_TIME*, REFERENCE_TIME*) override {
        return VFW_E_SAMPLE_TIME_NOT_SET;
    }
    EPG_NOT_IMPLEMENTED(SetTime, REFERENCE_TIME*, REFERENCE_TIME*)
    STDMETHODIMP IsSyncPoint() override { return S_FALSE; }
    EPG_NOT_IMPLEMENTED(SetSyncPoint, BOOL)
    STDMETHODIMP IsPreroll() override { return S_FALSE; }
    EPG_NOT_IMPLEMENTED(SetPreroll, BOOL)
    EPG_NOT_IMPLEMENTED(SetActualDataLength, LONG)
    STDMETHODIMP GetMediaType(AM_MEDIA_TYPE** ppMediaType) override {
        if (ppMediaType == nullptr)
            return E_POINTER;
        *ppMediaType = nullptr;
        // S_FALSE with a null type tells the receiver that the format has not changed since the
        // connection was made.
        return S_FALSE;  // the type of the connection
    }
    EPG_NOT_IMPLEMENTED(SetMediaType, AM_MEDIA_TYPE*)
    STDMETHODIMP IsDiscontinuity() override { return S_FALSE; }
    EPG_NOT_IMPLEMENTED(SetDiscontinuity, BOOL)
    STDMETHODIMP GetMediaTime(LONGLONG*, LONGLONG*) override {
        return VFW_E_MEDIA_TIME_NOT_SET;
    }
    EPG_NOT_IMPLEMENTED(SetMediaTime, LONGLONG*, LONGLONG*)
};

struct Mpeg2DemultiplexerDefaults : IMpeg2Demultiplexer {
    EPG_NOT_IMPLEMENTED(SetOutputPinMediaType, LPWSTR, AM_MEDIA_TYPE*)
};

struct MPEG2PIDMapDefaults : IMPEG2PIDMap {
    EPG_NOT_IMPLEMENTED(UnmapPID, ULONG, ULONG*)
    EPG_NOT_IMPLEMENTED(EnumPIDMap, IEnumPIDMap**)
};

// Every property other than the ones the program sets stays a stub, so any reader of these values
// must check the HRESULT rather than rely on an output.
struct DVBSTuningSpaceDefaults : DispatchDefaults<IDVBSTuningSpace> {
    EPG_NOT_IMPLEMENTED(get_CLSID, BSTR*)
    EPG_NOT_IMPLEMENTED(put_NetworkType, BSTR)
    EPG_NOT_IMPLEMENTED(EnumCategoryGUIDs, IEnumGUID**)
    EPG_NOT_IMPLEMENTED(EnumDeviceMonikers, IEnumMoniker**)
    EPG_NOT_IMPLEMENTED(get_DefaultPreferredComponentTypes, IComponentTypes**)
    EPG_NOT_IMPLEMENTED(put_DefaultPreferredComponentTypes, IComponentTypes*)
    EPG_NOT_IMPLEMENTED(get_NetworkID, LONG*)
    EPG_NOT_IMPLEMENTED(put_NetworkID, LONG)
    EPG_NOT_IMPLEMENTED(get_InputRange, BSTR*)
    EPG_NOT_IMPLEMENTED(put_InputRange, BSTR)
    EPG_NOT_IMPLEMENTED(get_SpectralInversion, SpectralInversion*)
    EPG_NOT_IMPLEMENTED(put_SpectralInversion, SpectralInversion)
};

struct DVBSLocatorDefaults : DispatchDefaults<IDVBSLocator> {
    EPG_NOT_IMPLEMENTED(get_InnerFECRate, BinaryConvolutionCodeRate*)
    EPG_NOT_IMPLEMENTED(put_InnerFECRate, BinaryConvolutionCodeRate)
    EPG_NOT_IMPLEMENTED(get_OuterFEC, FECMethod*)
    EPG_NOT_IMPLEMENTED(put_OuterFEC, FECMethod)
    EPG_NOT_IMPLEMENTED(get_OuterFECRate, BinaryConvolutionCodeRate*)
    EPG_NOT_IMPLEMENTED(put_OuterFECRate, BinaryConvolutionCodeRate)
    EPG_NOT_IMPLEMENTED(get_WestPosition, VARIANT_BOOL*)
    EPG_NOT_IMPLEMENTED(put_WestPosition, VARIANT_BOOL)
    EPG_NOT_IMPLEMENTED(get_OrbitalPosition, LONG*)
    EPG_NOT_IMPLEMENTED(put_OrbitalPosition, LONG)
    EPG_NOT_IMPLEMENTED(get_Azimuth, LONG*)
    EPG_NOT_IMPLEMENTED(put_Azimuth, LONG)
    EPG_NOT_IMPLEMENTED(get_Elevation, LONG*)
    EPG_NOT_IMPLEMENTED(put_Elevation, LONG)
};

struct DVBTuneRequestDefaults : DispatchDefaults<IDVBTuneRequest> {
    EPG_NOT_IMPLEMENTED(get_Components, IComponents**)
    EPG_NOT_IMPLEMENTED(get_ONID, LONG*)
    EPG_NOT_IMPLEMENTED(put_ONID, LONG)
    EPG_NOT_IMPLEMENTED(get_TSID, LONG*)
    EPG_NOT_IMPLEMENTED(put_TSID, LONG)
    EPG_NOT_IMPLEMENTED(get_SID, LONG*)
    EPG_NOT_IMPLEMENTED(put_SID, LONG)
};

// Signal strength and tuning spaces are refused here; the network-provider class supplies the
// tune-request methods it needs.
struct TunerDefaults : ITuner {
    EPG_NOT_IMPLEMENTED(get_TuningSpace, ITuningSpace**)
    EPG_NOT_IMPLEMENTED(put_TuningSpace, ITuningSpace*)
    EPG_NOT_IMPLEMENTED(EnumTuningSpaces, IEnumTuningSpaces**)
    EPG_NOT_IMPLEMENTED(Validate, ITuneRequest*)
    EPG_NOT_IMPLEMENTED(get_PreferredComponentTypes, IComponentTypes**)
    EPG_NOT_IMPLEMENTED(put_PreferredComponentTypes, IComponentTypes*)
    EPG_NOT_IMPLEMENTED(get_SignalStrength, LONG*)
    EPG_NOT_IMPLEMENTED(TriggerSignalEvents, LONG)
};

struct BDA_TopologyDefaults : IBDA_Topology {
    EPG_NOT_IMPLEMENTED(GetNodeTypes, ULONG*, ULONG, ULONG*)
    EPG_NOT_IMPLEMENTED(GetNodeDescriptors, ULONG*, ULONG, BDANODE_DESCRIPTOR*)
    EPG_NOT_IMPLEMENTED(GetNodeInterfaces, ULONG, ULONG*, ULONG, GUID*)
    EPG_NOT_IMPLEMENTED(GetPinTypes, ULONG*, ULONG, ULONG*)
    EPG_NOT_IMPLEMENTED(GetTemplateConnections, ULONG*, ULONG, BDA_TEMPLATE_CONNECTION*)
    EPG_NOT_IMPLEMENTED(CreatePin, ULONG, ULONG*)
    EPG_NOT_IMPLEMENTED(DeletePin, ULONG)
    EPG_NOT_IMPLEMENTED(SetMediaType, ULONG, AM_MEDIA_TYPE*)
    EPG_NOT_IMPLEMENTED(SetMedium, ULONG, REGPINMEDIUM*)
    EPG_NOT_IMPLEMENTED(CreateTopology, ULONG, ULONG)
};

struct BDA_SignalStatisticsDefaults : IBDA_SignalStatistics {
    EPG_NOT_IMPLEMENTED(put_SignalStrength, LONG)
    EPG_NOT_IMPLEMENTED(put_SignalQuality, LONG)
    EPG_NOT_IMPLEMENTED(put_SignalPresent, BOOLEAN)
    EPG_NOT_IMPLEMENTED(get_SignalPresent, BOOLEAN*)
    EPG_NOT_IMPLEMENTED(put_SignalLocked, BOOLEAN)
    EPG_NOT_IMPLEMENTED(put_SampleTime, LONG)
    EPG_NOT_IMPLEMENTED(get_SampleTime, LONG*)
};

// Both queries answer E_PROP_SET_UNSUPPORTED for every set, which tells a caller the property is
// absent rather than that the call failed. Set stays pure for the class.
struct KsPropertySetDefaults : IKsPropertySet {
    STDMETHODIMP Get(REFGUID, DWORD, LPVOID, DWORD, LPVOID, DWORD, DWORD*) override {
        return E_PROP_SET_UNSUPPORTED;
    }
    STDMETHODIMP QuerySupported(REFGUID, DWORD, DWORD*) override {
        return E_PROP_SET_UNSUPPORTED;
    }
};

// Next and Reset stay pure; Skip and Clone are refused.
struct EnumMonikerDefaults : IEnumMoniker {
    EPG_NOT_IMPLEMENTED(Skip, ULONG)
    EPG_NOT_IMPLEMENTED(Clone, IEnumMoniker**)
};

struct MonikerDefaults : IMoniker {
    EPG_NOT_IMPLEMENTED(GetClassID, CLSID*)
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    EPG_NOT_IMPLEMENTED(Load, IStream*)
    EPG_NOT_IMPLEMENTED(Save, IStream*, BOOL)
    EPG_NOT_IMPLEMENTED(GetSizeMax, ULARGE_INTEGER*)
    EPG_NOT_IMPLEMENTED(Reduce, IBindCtx*, DWORD, IMoniker**, IMoniker**)
    EPG_NOT_IMPLEMENTED(ComposeWith, IMoniker*, BOOL, IMoniker**)
    EPG_NOT_IMPLEMENTED(Enum, BOOL, IEnumMoniker**)
    EPG_NOT_IMPLEMENTED(IsEqual, IMoniker*)
    EPG_NOT_IMPLEMENTED(Hash, DWORD*)
    EPG_NOT_IMPLEMENTED(IsRunning, IBindCtx*, IMoniker*, IMoniker*)
    EPG_NOT_IMPLEMENTED(GetTimeOfLastChange, IBindCtx*, IMoniker*, FILETIME*)
    EPG_NOT_IMPLEMENTED(Inverse, IMoniker**)
    EPG_NOT_IMPLEMENTED(CommonPrefixWith, IMoniker*, IMoniker**)
    EPG_NOT_IMPLEMENTED(RelativePathTo, IMoniker*, IMoniker**)
    EPG_NOT_IMPLEMENTED(GetDisplayName, IBindCtx*, IMoniker*, LPOLESTR*)
    EPG_NOT_IMPLEMENTED(ParseDisplayName, IBindCtx*, IMoniker*, LPOLESTR, ULONG*, IMoniker**)
    STDMETHODIMP IsSystemMoniker(DWORD* pdwMksys) override {
        // A null out pointer is tolerated; S_FALSE with MKSYS_NONE says this is not one of the
        // system's moniker kinds.
        if (pdwMksys)
            *pdwMksys = MKSYS_NONE;
        return S_FALSE;
    }
};

// Read stays pure for the class; any write is refused.
struct PropertyBagDefaults : IPropertyBag {
    EPG_NOT_IMPLEMENTED(Write, LPCOLESTR, VARIANT*)
};

// For graph managers of tests: only the building and running the program does.
struct GraphBuilderDefaults : IGraphBuilder {
    // AddFilter, RemoveFilter, EnumFilters and Connect stay pure; the rest of graph management,
    // such as rendering and direct connection, is refused with E_NOTIMPL.
    EPG_NOT_IMPLEMENTED(FindFilterByName, LPCWSTR, IBaseFilter**)
    EPG_NOT_IMPLEMENTED(ConnectDirect, IPin*, IPin*, const AM_MEDIA_TYPE*)
    EPG_NOT_IMPLEMENTED(Disconnect, IPin*)
    EPG_NOT_IMPLEMENTED(Reconnect, IPin*)
    EPG_NOT_IMPLEMENTED(SetDefaultSyncSource)
    EPG_NOT_IMPLEMENTED(Render, IPin*)
    EPG_NOT_IMPLEMENTED(RenderFile, LPCWSTR, LPCWSTR)
    EPG_NOT_IMPLEMENTED(AddSourceFilter, LPCWSTR, LPCWSTR, IBaseFilter**)
    EPG_NOT_IMPLEMENTED(SetLogFile, DWORD_PTR)
    EPG_NOT_IMPLEMENTED(Abort)
    EPG_NOT_IMPLEMENTED(ShouldOperationContinue)
};

// Run, Pause and Stop stay pure for the class. GetState is refused, so the graph's state cannot be
// read through this interface.
struct MediaControlDefaults : DispatchDefaults<IMediaControl> {
    EPG_NOT_IMPLEMENTED(GetState, LONG, OAFilterState*)
    EPG_NOT_IMPLEMENTED(RenderFile, BSTR)
    EPG_NOT_IMPLEMENTED(AddSourceFilter, BSTR, IDispatch**)
    EPG_NOT_IMPLEMENTED(get_FilterCollection, IDispatch**)
    EPG_NOT_IMPLEMENTED(get_RegFilterCollection, IDispatch**)
    EPG_NOT_IMPLEMENTED(StopWhenReady)
};

#undef EPG_NOT_IMPLEMENTED
