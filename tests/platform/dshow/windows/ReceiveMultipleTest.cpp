// IMemInputPin::ReceiveMultiple, which Windows' interface has and an upstream filter of the
// machine's may call on our input pins.
#include <gtest/gtest.h>

#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/MemorySample.h"
#include "support/FakeFilter.h"

namespace {

// With every sample taken, both are processed and the result is S_OK. When Receive returns
// S_FALSE, ReceiveMultiple stops at the first sample, reports 0 processed and returns S_FALSE, yet
// that sample is recorded, making three in all.
TEST(ReceiveMultiple, StopsAtTheFirstSampleNotTakenWithOk) {
    FakeFilterConfig config;
    config.label = "down";
    config.pins = {FakePinConfig::Input(L"In")};
    ComPtr<FakeFilter> filter = FakeFilter::Create(config);
    ComPtr<IMemInputPin> input;
    ASSERT_EQ(ComPtr<IPin>(filter->Pin(0)).QueryInterface(IID_IMemInputPin, input), S_OK);
    const BYTE a[] = {0xA};
    const BYTE b[] = {0xB};
    CMemorySample first(a, 1);
    CMemorySample second(b, 1);
    IMediaSample* batch[] = {&first, &second};
    LONG processed = -1;
    EXPECT_EQ(input->ReceiveMultiple(batch, 2, &processed), S_OK);
    EXPECT_EQ(processed, 2);
    filter->PinConfig(0).receiveResult = S_FALSE;
    EXPECT_EQ(input->ReceiveMultiple(batch, 2, &processed), S_FALSE);
    EXPECT_EQ(processed, 0);
    EXPECT_EQ(filter->Received(0).size(), 3u);
}

}  // namespace
