/*
 * Checks that a SourceFailureSignal passes only its first failure message to a handler, whether
 * that handler is set before the failure or after it.
 */
#include "platform/sources/SourceFailureSignal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SourceFailureSignal, TheFirstFailureReachesTheHandlerOnceWhetherItCameBeforeOrAfter) {
    for (const bool handlerFirst : {true, false}) {
        SCOPED_TRACE(handlerFirst ? "handler set first" : "failure came first");
        SourceFailureSignal signal;
        std::vector<std::string> heard;
        const auto handler = [&](const std::string& message) { heard.push_back(message); };
        if (handlerFirst)
            signal.SetHandler(handler);
        signal.Fire("adapter gone");
        // A later failure must not reach the handler in either order: the expectation below allows
        // exactly one message.
        signal.Fire("second reason");
        if (!handlerFirst)
            signal.SetHandler(handler);
        signal.SetHandler(handler);  // a handler set again hears nothing new
        EXPECT_EQ(heard, std::vector<std::string>{"adapter gone"});
    }
}

}  // namespace
