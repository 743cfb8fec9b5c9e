// Registrations for this process only, through COM itself: CoRegisterClassObject makes
// CoCreateInstance answer a class id with our factory, writing nothing to the registry. Each
// class id gets one class object of ours, which asks the newest registration made for it, so
// that a registration hides the one before it until it goes, as on Linux.
#include "platform/com/ClassRegistry.h"

#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct Entry {
    uint64_t id;
    ClassFactory factory;  // null: registered as absent
};

struct ClassEntries {
    std::vector<Entry> entries;  // last entry wins
    DWORD cookie = 0;            // of CoRegisterClassObject
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<GUID, ClassEntries> classes;
    uint64_t nextId = 1;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

class ForwardingClassObject : public IClassFactory {
public:
    explicit ForwardingClassObject(const CLSID& clsid) : clsid(clsid) {}
    virtual ~ForwardingClassObject() = default;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++count; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --count;
        if (left == 0)
            delete this;
        return left;
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (ppv == nullptr)
            return E_POINTER;
        *ppv = nullptr;
        ClassFactory factory;
        {
            Registry& registry = TheRegistry();
            std::lock_guard lock(registry.mutex);
            auto it = registry.classes.find(clsid);
            if (it != registry.classes.end() && !it->second.entries.empty())
                factory = it->second.entries.back().factory;
        }
        if (!factory)
            return REGDB_E_CLASSNOTREG;
        const HRESULT hr = factory(outer, riid, ppv);
        if (FAILED(hr))
            *ppv = nullptr;
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    const CLSID clsid;
    std::atomic<ULONG> count{1};
};

void Unregister(uint64_t id) {
    Registry& registry = TheRegistry();
    ClassFactory removed;  // destroyed outside the lock: it may own objects
    DWORD revoke = 0;
    {
        std::lock_guard lock(registry.mutex);
        for (auto it = registry.classes.begin(); it != registry.classes.end(); ++it) {
            auto& entries = it->second.entries;
            for (auto e = entries.begin(); e != entries.end(); ++e) {
                if (e->id != id)
                    continue;
                removed = std::move(e->factory);
                entries.erase(e);
                if (entries.empty()) {
                    revoke = it->second.cookie;
                    registry.classes.erase(it);
                }
                goto done;
            }
        }
    }
done:
    if (revoke != 0)
        ::CoRevokeClassObject(revoke);
}

}  // namespace

ClassRegistration RegisterComClass(REFCLSID clsid, ClassFactory factory) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const uint64_t id = registry.nextId++;
    ClassEntries& entries = registry.classes[clsid];
    entries.entries.push_back(Entry{id, std::move(factory)});
    if (entries.cookie == 0) {
        auto* object = new ForwardingClassObject(clsid);
        // Multiple use, in-process: every CoCreateInstance of this process finds it.
        ::CoRegisterClassObject(clsid, object, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                &entries.cookie);
        object->Release();  // COM holds it while it is registered
    }
    return ClassRegistration(id);
}

void ClassRegistration::Reset() {
    if (id == 0)
        return;
    Unregister(std::exchange(id, 0));
}
