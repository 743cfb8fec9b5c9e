/*
 * Move operations and destructor of ClassRegistration, which leave the moved-from object with id
 * 0, plus FailingFactory.
 */
#include <utility>

#include "platform/com/ClassRegistry.h"

ClassRegistration::ClassRegistration(ClassRegistration&& other) noexcept
    : id(std::exchange(other.id, 0)) {}

ClassRegistration& ClassRegistration::operator=(ClassRegistration&& other) noexcept {
    if (this != &other) {
        // This object's own registration is reset before it takes the other's id.
        Reset();
        id = std::exchange(other.id, 0);
    }
    return *this;
}

ClassRegistration::~ClassRegistration() {
    Reset();
}

ClassFactory FailingFactory(HRESULT hr) {
    return [hr](IUnknown*, REFIID, void** ppv) {
        // A null ppv is tolerated.
        if (ppv)
            *ppv = nullptr;
        return hr;
    };
}
