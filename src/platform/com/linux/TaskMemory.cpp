/*
 * Task memory comes from malloc and free.
 */
#include "platform/com/TaskMemory.h"

#include <cstdlib>

LPVOID CoTaskMemAlloc(size_t cb) {
    // Asks for one byte instead of zero bytes.
    return std::malloc(cb == 0 ? 1 : cb);
}
void CoTaskMemFree(LPVOID pv) {
    std::free(pv);
}
