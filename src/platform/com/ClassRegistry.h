#pragma once
// The process-wide class registry behind CoCreateInstance: which class id makes which object.
//
// The platform's own classes (graph manager, device enumerator, demultiplexer, tuning
// objects, ...) are installed on first use from BuiltinClasses.cpp. Tests register their own
// for a scope: a registration hides the one before it for the same class id until its handle
// goes away, so a test can make a class fail, replace it, or remove it, and the previous
// registration comes back afterwards:
//
//     ClassRegistration failing = RegisterComClass(CLSID_FilterGraph, FailingFactory(E_OUTOFMEMORY));
//     ClassRegistration missing = RegisterComClass(CLSID_SystemDeviceEnum, nullptr);  // absent
//
// Everything here is thread-safe.

#include <functional>

#include "platform/com/Unknown.h"
#include <sdk/ComObjects.h>  // CoCreateInstance: ours on Linux, COM's on Windows (sdk/README.md)

// Makes an object and queries it for riid into *ppv (with one reference); outer is the
// aggregating object or null. A factory that does not support aggregation answers a non-null
// outer with CLASS_E_NOAGGREGATION.
using ClassFactory = std::function<HRESULT(IUnknown* outer, REFIID riid, void** ppv)>;

// Removes its registration when destroyed (or on Reset). Move-only.
class ClassRegistration {
public:
    ClassRegistration() = default;
    ClassRegistration(ClassRegistration&& other) noexcept;
    ClassRegistration& operator=(ClassRegistration&& other) noexcept;
    ClassRegistration(const ClassRegistration&) = delete;
    ClassRegistration& operator=(const ClassRegistration&) = delete;
    ~ClassRegistration();
    // Removes the registration now.
    void Reset();
    // Keeps the registration for the rest of the process (the built-in classes).
    void Keep() { id = 0; }

private:
    friend ClassRegistration RegisterComClass(REFCLSID clsid, ClassFactory factory);
    explicit ClassRegistration(uint64_t id) : id(id) {}
    uint64_t id = 0;
};

// Registers factory for clsid above any earlier registration. A null factory registers the
// class as absent: CoCreateInstance then gives REGDB_E_CLASSNOTREG.
ClassRegistration RegisterComClass(REFCLSID clsid, ClassFactory factory);

// A factory that always fails with hr (for tests of failure paths).
ClassFactory FailingFactory(HRESULT hr);


// The platform's own classes; defined in BuiltinClasses.cpp.
void RegisterBuiltinClasses();
