#pragma once
// Fires once, when a live source fails for good while the run goes on (a DVB adapter that
// vanished): nothing more can come from it. The handler runs on the thread that fires (the
// source's streaming thread) and gets the one line that says why. A failure that comes before a
// handler is set is remembered and handed to the handler when it is set.

#include <functional>
#include <mutex>
#include <optional>
#include <string>

class SourceFailureSignal {
public:
    using Handler = std::function<void(const std::string& message)>;

    void SetHandler(Handler handler);
    // The first call runs the handler (or keeps the message for a handler to come); later calls
    // do nothing.
    void Fire(const std::string& message);

private:
    std::mutex mutex;
    Handler handler;
    std::optional<std::string> message;
    bool delivered = false;
};
