// OutputDebugStringA raises DBG_PRINTEXCEPTION_C for a debugger to catch; a vectored handler
// sees it first, takes the text and lets the call return, while a sink is installed.
#include <mutex>
#include <utility>

#include "platform/system/DebugOutput.h"

namespace {

std::mutex sinkMutex;
std::function<void(const char*)> sink;
PVOID handler = nullptr;

LONG CALLBACK OnException(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    if (record->ExceptionCode != DBG_PRINTEXCEPTION_C || record->NumberParameters < 2)
        return EXCEPTION_CONTINUE_SEARCH;
    std::lock_guard lock(sinkMutex);
    if (!sink)
        return EXCEPTION_CONTINUE_SEARCH;
    sink(reinterpret_cast<const char*>(record->ExceptionInformation[1]));
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

std::function<void(const char*)> SetDebugOutputSink(std::function<void(const char*)> newSink) {
    std::lock_guard lock(sinkMutex);
    if (newSink && handler == nullptr)
        handler = ::AddVectoredExceptionHandler(1, OnException);
    return std::exchange(sink, std::move(newSink));
}
