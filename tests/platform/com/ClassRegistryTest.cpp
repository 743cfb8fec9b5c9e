/*
 * Tests the class registry behind CoCreateInstance. Registrations stack per CLSID, and the newest
 * one decides: it can create an object, fail, or hide the class altogether when its factory is
 * null. Resetting or destroying a handle takes its entry out wherever it sits in the stack.
 * TestThing returns the number given to its factory, so Create can report which registration built
 * the object. The first two tests also compare live object counts before and after, to catch
 * leaks.
 */
#include "platform/com/ClassRegistry.h"

#include <gtest/gtest.h>

#include "platform/dshow/CUnknown.h"
#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/GraphInterfaces.h"

namespace {

// The class and the interface id differ only in their last digit.
constexpr CLSID kTestClass = GuidFromText("{6B0E1F4C-3A52-4D8E-9C61-0F2A7D3B5E91}");
constexpr IID kTestInterface = GuidFromText("{6B0E1F4C-3A52-4D8E-9C61-0F2A7D3B5E92}");

struct ITestThing : IUnknown {
    STDMETHOD_(int, Which)() PURE;
};

// An object with no outer unknown. It answers kTestInterface itself and leaves every other IID to
// CUnknown.
class TestThing : public CUnknown, public ITestThing {
public:
    explicit TestThing(int which) : CUnknown(NAME("TestThing"), nullptr), which(which) {}
    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid == kTestInterface)
            return GetInterface(static_cast<ITestThing*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }
    STDMETHODIMP_(int) Which() override { return which; }

private:
    int which;
};

// Which registration answers, or the failure.
HRESULT Create(int* which) {
    ComPtr<ITestThing> thing;
    HRESULT hr = CoCreateInstance(kTestClass, nullptr, CLSCTX_ALL, kTestInterface,
                                  reinterpret_cast<void**>(&thing));
    if (SUCCEEDED(hr)) {
        EXPECT_TRUE(thing);
        *which = thing->Which();
    } else {
        EXPECT_FALSE(thing);
    }
    return hr;
}

TEST(ClassRegistry, LaterRegistrationsHideEarlierOnesUntilTheyGo) {
    const LONG objectsBefore = CBaseObject::ObjectsActive();
    int which = 0;
    EXPECT_EQ(Create(&which), REGDB_E_CLASSNOTREG);
    {
        // The factory passes its bound argument, here 1, to the TestThing constructor.
        ClassRegistration first = RegisterComClass(kTestClass, MakeClassFactory<TestThing>(1));
        ASSERT_EQ(Create(&which), S_OK);
        EXPECT_EQ(which, 1);
        {
            // Each new registration on the same CLSID hides those below it, including a working
            // one.
            ClassRegistration failing = RegisterComClass(kTestClass, FailingFactory(E_OUTOFMEMORY));
            EXPECT_EQ(Create(&which), E_OUTOFMEMORY);
            ClassRegistration second = RegisterComClass(kTestClass, MakeClassFactory<TestThing>(2));
            // A null factory on top makes the class look unregistered, even though working
            // factories lie beneath it.
            ClassRegistration absent = RegisterComClass(kTestClass, nullptr);
            EXPECT_EQ(Create(&which), REGDB_E_CLASSNOTREG);
            absent.Reset();
            ASSERT_EQ(Create(&which), S_OK);
            EXPECT_EQ(which, 2);
            // Removing one from the middle leaves the top one in charge.
            failing.Reset();
            ASSERT_EQ(Create(&which), S_OK);
            EXPECT_EQ(which, 2);
        }
        ASSERT_EQ(Create(&which), S_OK);
        EXPECT_EQ(which, 1);

        // After the move, `first` no longer removes anything. `moved` takes the registration out
        // at the closing brace.
        ClassRegistration moved = std::move(first);
        ASSERT_EQ(Create(&which), S_OK);  // a moved handle still owns the registration
    }
    EXPECT_EQ(Create(&which), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CBaseObject::ObjectsActive(), objectsBefore);
}

TEST(ClassRegistry, CreationChecksArgumentsLikeWindows) {
    const LONG objectsBefore = CBaseObject::ObjectsActive();
    ClassRegistration registered = RegisterComClass(kTestClass, MakeClassFactory<TestThing>(1));
    // The out pointer is preset to a non-null value, so each failing call can be seen to write
    // null.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_ALL, kTestInterface, nullptr),
              E_POINTER);
    // Only in-process servers exist.
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_LOCAL_SERVER, kTestInterface, &object),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    // An outer object is only possible with IID_IUnknown, and these classes refuse it anyway.
    ComPtr<IUnknown> outer;
    // Creating with IID_IUnknown and no outer object succeeds. That gives the later calls a real
    // object to pass as the outer.
    ASSERT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&outer)),
              S_OK);
    EXPECT_EQ(CoCreateInstance(kTestClass, outer.Get(), CLSCTX_ALL, kTestInterface, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CoCreateInstance(kTestClass, outer.Get(), CLSCTX_ALL, IID_IUnknown, &object),
              CLASS_E_NOAGGREGATION);
    // A class without the interface: nothing is created and nothing leaks.
    EXPECT_EQ(CoCreateInstance(kTestClass, nullptr, CLSCTX_ALL, IID_IGraphBuilder, &object),
              E_NOINTERFACE);
    // The class exists but lacks IGraphBuilder, so the call fails with E_NOINTERFACE and still
    // nulls the out pointer.
    EXPECT_EQ(object, nullptr);
    // The outer object must be released before the count check, or it would show up as a leak.
    outer.Release();
    EXPECT_EQ(CBaseObject::ObjectsActive(), objectsBefore);
}

TEST(ClassRegistry, PlatformClassesAreThereAndCanBeReplacedForATest) {
    ComPtr<IGraphBuilder> graph;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              S_OK);
    graph.Release();
    {
        // FailingFactory shadows the built-in FilterGraph only for this scope. Afterwards, the
        // platform class answers again.
        ClassRegistration failing = RegisterComClass(CLSID_FilterGraph, FailingFactory(E_FAIL));
        EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph)),
                  E_FAIL);
    }
    EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              S_OK);
    // A registered class without the requested interface fails with E_NOINTERFACE, not
    // REGDB_E_CLASSNOTREG.
    EXPECT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_ALL, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              E_NOINTERFACE);
}


}  // namespace
