// ParseEitSection on schedule sections as a broadcast carries them: about 4 KiB each, eight
// events with short event, extended event, component and content descriptors.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "ScheduleSections.h"
#include "si/ParseEitSection.h"

namespace {

constexpr int Services = 8;
constexpr int64_t Now = kScheduleNow;

struct Harness {
    Harness() : sections(ScheduleSections(Services)) {
        parser.outputStream = std::fopen("/dev/null", "wb");
        parser.now = [] { return Now; };
        for (int service = 0; service < Services; ++service) {
            ServiceRecord& record = parser.services[static_cast<uint16_t>(100 + service)];
            record.channelNumber = static_cast<uint16_t>(1 + service);
            record.serviceType = 0x01;
            record.runningStatus = 4;
        }
        for (const auto& s : sections)
            bytes += static_cast<int64_t>(s.size());
    }
    ~Harness() { std::fclose(parser.outputStream); }
    void ForgetEvents() {
        for (auto& [id, record] : parser.services)
            record.events.clear();
    }
    bool ParseAll() {
        bool added = false;
        for (const auto& s : sections) {
            added |= ParseEitSection(parser, s.data(), static_cast<int32_t>(s.size()));
        }
        return added;
    }
    void Report(benchmark::State& state) const {
        const auto count =
            static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(sections.size());
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
        state.counters["sections/s"] =
            benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsRate);
        state.counters["section bytes"] =
            static_cast<double>(bytes) / static_cast<double>(sections.size());
    }

    std::vector<sibuild::Bytes> sections;
    SectionParser parser;
    int64_t bytes = 0;
};

// Every event new: each one is recorded and written as a programme.
void BM_EitFirstPass(benchmark::State& state) {
    Harness h;
    for (auto _ : state) {
        state.PauseTiming();
        h.ForgetEvents();
        state.ResumeTiming();
        benchmark::DoNotOptimize(h.ParseAll());
    }
    h.Report(state);
}
BENCHMARK(BM_EitFirstPass);

// The carousel repeats: every event is known and only looked up.
void BM_EitRepeatPass(benchmark::State& state) {
    Harness h;
    h.ParseAll();
    for (auto _ : state)
        benchmark::DoNotOptimize(h.ParseAll());
    h.Report(state);
}
BENCHMARK(BM_EitRepeatPass);

}  // namespace
