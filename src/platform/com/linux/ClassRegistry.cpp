/*
 * Keeps a stack of factory entries for each class id under one mutex. RegisterComClass pushes an
 * entry, ClassRegistration::Reset removes it by id, and CoCreateInstance uses the newest entry.
 * The first registration or creation installs the built-in classes, so they always lie beneath
 * later test registrations. A per-thread counter stands in for CoInitializeEx apartments.
 */
#include "platform/com/ClassRegistry.h"

#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct Entry {
    uint64_t id;
    ClassFactory factory;  // null: registered as absent
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<GUID, std::vector<Entry>> classes;  // last entry wins
    // Starts at 1 because id 0 marks a ClassRegistration that holds nothing.
    uint64_t nextId = 1;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// The built-in classes go in once, below whatever tests register.
std::once_flag builtinsOnce;
thread_local bool installingBuiltins = false;

void EnsureBuiltins() {
    // RegisterBuiltinClasses calls RegisterComClass, which lands here again on the same thread;
    // without this flag, that nested call_once would block on itself.
    if (installingBuiltins)
        return;
    std::call_once(builtinsOnce, [] {
        installingBuiltins = true;
        RegisterBuiltinClasses();
        installingBuiltins = false;
    });
}

thread_local LONG apartmentCount = 0;

}  // namespace

ClassRegistration RegisterComClass(REFCLSID clsid, ClassFactory factory) {
    EnsureBuiltins();
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const uint64_t id = registry.nextId++;
    registry.classes[clsid].push_back(Entry{id, std::move(factory)});
    return ClassRegistration(id);
}


void ClassRegistration::Reset() {
    if (id == 0)
        return;
    Registry& registry = TheRegistry();
    ClassFactory removed;  // destroyed outside the lock: it may own objects
    {
        std::lock_guard lock(registry.mutex);
        // Searches every class because the handle keeps only its id; ids are unique, so at most
        // one entry matches.
        for (auto it = registry.classes.begin(); it != registry.classes.end(); ++it) {
            auto& entries = it->second;
            for (auto e = entries.begin(); e != entries.end(); ++e) {
                if (e->id == id) {
                    removed = std::move(e->factory);
                    entries.erase(e);
                    // Empty vectors are removed, so any class still in the map has an entry and
                    // back() below is valid.
                    if (entries.empty())
                        registry.classes.erase(it);
                    id = 0;
                    return;
                }
            }
        }
    }
    id = 0;
}


HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* outer, DWORD clsContext, REFIID riid,
                         void** ppv) {
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    // An aggregated object can only be asked for IUnknown.
    if (outer != nullptr && riid != IID_IUnknown)
        return CLASS_E_NOAGGREGATION;
    if ((clsContext & CLSCTX_INPROC_SERVER) == 0)
        return REGDB_E_CLASSNOTREG;
    EnsureBuiltins();
    ClassFactory factory;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        auto it = registry.classes.find(rclsid);
        if (it == registry.classes.end())
            return REGDB_E_CLASSNOTREG;
        // The factory is copied under the lock, so a concurrent Reset cannot destroy it during the
        // call.
        factory = it->second.back().factory;
    }
    if (!factory)
        return REGDB_E_CLASSNOTREG;
    // Called without the lock: a factory may create other objects.
    HRESULT hr = factory(outer, riid, ppv);
    if (FAILED(hr))
        *ppv = nullptr;
    return hr;
}

HRESULT CoInitializeEx(LPVOID, DWORD) {
    // Counts per thread; the first call gives S_OK and each further call S_FALSE, with
    // CoUninitialize stepping back down but never below zero.
    return apartmentCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (apartmentCount > 0)
        --apartmentCount;
}

LONG CoInitializeCount() {
    return apartmentCount;
}
