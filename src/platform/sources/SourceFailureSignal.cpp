/*
 * Keeps the first failure message and hands it exactly once to a handler, whether that handler was
 * set before or after the failure.
 */
#include "platform/sources/SourceFailureSignal.h"

void SourceFailureSignal::SetHandler(Handler newHandler) {
    Handler call;
    std::string text;
    {
        std::lock_guard lock(mutex);
        handler = std::move(newHandler);
        // A handler set after Fire gets the remembered message; `delivered` keeps a later handler
        // from getting it again.
        if (message && !delivered && handler) {
            delivered = true;
            call = handler;
            text = *message;
        }
    }
    // Called outside the lock, as in Fire.
    if (call)
        call(text);
}

void SourceFailureSignal::Fire(const std::string& text) {
    Handler call;
    {
        std::lock_guard lock(mutex);
        // Only the first message counts.
        if (message)
            return;
        message = text;
        if (handler) {
            delivered = true;
            call = handler;
        }
    }
    // Outside the lock: the handler ends the run, which stops the thread that fired.
    if (call)
        call(text);
}
