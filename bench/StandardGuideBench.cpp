// The standard profile on the schedule sections of EitBench: every event new (decoded, its
// programme rendered and kept), every event known (one lookup), and the document written at the
// end of the run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "ScheduleSections.h"
#include "guide/StandardGuide.h"
#include "sibuild/SdtBuilder.h"

namespace {

// Eight services of eight sections each give 64 sections, or 512 events, per pass.
constexpr int Services = 8;

struct StandardHarness {
    // Besides the EIT sections, the constructor builds one SDT section that lists each service id
    // those sections use (100 to 107), all with the same service descriptor.
    StandardHarness() : sections(ScheduleSections(Services)) {
        std::vector<sibuild::SdtService> entries;
        for (int service = 0; service < Services; ++service) {
            sibuild::SdtService entry;
            entry.serviceId = static_cast<uint16_t>(100 + service);
            entry.descriptors = sibuild::ServiceDescriptor(0x19, "Provider", "Channel");
            entries.push_back(entry);
        }
        sdt = sibuild::SdtSection({}, entries);
        for (const auto& s : sections)
            bytes += static_cast<int64_t>(s.size());
        // Start runs last because it feeds the finished SDT bytes to the guide.
        Start();
    }
    // Replaces any previous guide with a new one, which drops every event it held, and gives it
    // the SDT before any EIT section is taken.
    void Start() {
        StandardSettings settings;
        settings.defaultCharset = TextCharset::Iso8859_1;
        // A fixed clock at the first event's start time, so every pass sees the same time.
        settings.now = [] { return kScheduleNow; };
        guide = std::make_unique<StandardGuide>(settings);
        guide->TakeSdtSection(sdt.data(), static_cast<int32_t>(sdt.size()));
    }
    // The |= calls every section without short-circuiting, and the result is true when any section
    // reported news.
    bool TakeAll() {
        bool news = false;
        for (const auto& s : sections)
            news |= guide->TakeEitSection(s.data(), static_cast<int32_t>(s.size()));
        return news;
    }
    void Report(benchmark::State& state) const {
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
        // The factor 8 is EventsPerSection in ScheduleSections.cpp and must change with it; 64
        // sections make 512 items per iteration.
        state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                                static_cast<int64_t>(sections.size()) * 8);  // events
    }

    std::vector<sibuild::Bytes> sections;
    sibuild::Bytes sdt;
    std::unique_ptr<StandardGuide> guide;
    int64_t bytes = 0;
};

void BM_StandardEitFirstPass(benchmark::State& state) {
    StandardHarness h;
    for (auto _ : state) {
        state.PauseTiming();
        // Building the new guide and taking the SDT happen while timing is paused, so only the EIT
        // sections are measured and every event is new again.
        h.Start();
        state.ResumeTiming();
        benchmark::DoNotOptimize(h.TakeAll());
    }
    h.Report(state);
}
BENCHMARK(BM_StandardEitFirstPass);

void BM_StandardEitRepeatPass(benchmark::State& state) {
    StandardHarness h;
    // One untimed pass first, so every timed pass finds all events already known.
    h.TakeAll();
    for (auto _ : state)
        benchmark::DoNotOptimize(h.TakeAll());
    h.Report(state);
}
BENCHMARK(BM_StandardEitRepeatPass);

// The end of the run: channels, then every programme by channel and start.
void BM_StandardDocument(benchmark::State& state) {
    StandardHarness h;
    h.TakeAll();
    // Writing to /dev/null keeps disk cost out of the measurement.
    FILE* out = std::fopen("/dev/null", "wb");
    for (auto _ : state)
        h.guide->WriteHeld(out);
    std::fclose(out);
    // Items per iteration are the programmes the guide holds, so the rate reads as programmes
    // written per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * h.guide->ProgrammeCount());
}
BENCHMARK(BM_StandardDocument);

}  // namespace
