#pragma once
// The DirectShow interfaces of the filter graph manager: building the graph and running it.

#include "platform/dshow/FilterInterfaces.h"

struct IEnumFilters : IUnknown {
    // Up to cFilters filters, each with a reference; S_FALSE when fewer were left.
    // VFW_E_ENUM_OUT_OF_SYNC once a filter was added or removed since creation or Reset.
    STDMETHOD(Next)(ULONG cFilters, IBaseFilter** ppFilter, ULONG* pcFetched) PURE;
    STDMETHOD(Reset)() PURE;
};

struct IFilterGraph : IUnknown {
    STDMETHOD(AddFilter)(IBaseFilter* pFilter, LPCWSTR pName) PURE;
    STDMETHOD(RemoveFilter)(IBaseFilter* pFilter) PURE;
    STDMETHOD(EnumFilters)(IEnumFilters** ppEnum) PURE;
};

struct IGraphBuilder : IFilterGraph {
    STDMETHOD(Connect)(IPin* ppinOut, IPin* ppinIn) PURE;
};

using OAFilterState = LONG;

struct IMediaControl : IUnknown {
    STDMETHOD(Run)() PURE;
    STDMETHOD(Pause)() PURE;
    STDMETHOD(Stop)() PURE;
};

extern const IID IID_IEnumFilters;
extern const IID IID_IFilterGraph;
extern const IID IID_IGraphBuilder;
extern const IID IID_IMediaControl;
