/*
 * Times DecodeAnnexAText on four fixed texts that differ in how their bytes are encoded. Each
 * sample comes from a function that builds a static Sample once, on first use. BENCHMARK_CAPTURE
 * hands that function to the shared DecodeSample loop. The loop decodes into one reused string and
 * reports input bytes per second, plus the input length as a counter.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "text/DecodeAnnexAText.h"

namespace {

// Every sample here sets defaultCharset to Iso6937, and it goes to the decoder unchanged.
struct Sample {
    TextCharset defaultCharset;
    std::string text;
};

// An English description: plain ASCII in the default table, no selector.
const Sample& AsciiDescription() {
    static const Sample s{
        TextCharset::Iso6937,
        "Tonight's guests discuss the week's news, from the election results in the north to "
        "the new cafe culture downtown. Plus: live music from the studio band, a cooking "
        "segment with a celebrity chef, and the weather forecast for the weekend ahead."};
    return s;
}

// A French description in ISO/IEC 8859-15 behind its selector, with a line break.
const Sample& Latin9Description() {
    static const Sample s{
        TextCharset::Iso6937,
        "\x0B"
        "Apr\xE8s le journal, un t\xE9l\xE9\x66ilm in\xE9\x64it : \xE0 Lyon, une \xBD"
        "uvre "
        "vol\xE9\x65 met la police sur la piste d'un r\xE9seau.\x8A"
        "Co\xFBt du tournage : 3 millions d'\xA4. Avec la participation des \xE9l\xE8ves du "
        "conservatoire et de la ma\xEEtrise de Fourvi\xE8re."};
    return s;
}

// A German description in the default ISO/IEC 6937, diacritics before their letters.
const Sample& Iso6937Description() {
    static const Sample s{
        TextCharset::Iso6937,
        "M\xC8\x75nchen im Herbst: Die Reporterin begleitet eine Familie, die seit drei "
        "Generationen einen Gasthof f\xC8\x75hrt, durch die Wochen vor dem gro\xFB\x65n Fest. "
        "\x86Zu Gast:\x87 der Koch Andr\xC2\x65 Vo\xFB und "
        "B\xC8\x61\x63kermeisterin Ren\xC2\x65\x65 K\xC8\x75hn.\x8AUntertitel f\xC8\x75r "
        "H\xC8\x6Frgesch\xC8\x61\x64igte."};
    return s;
}

// A title in UTF-8 behind its selector: the path through the converter.
const Sample& Utf8Title() {
    static const Sample s{TextCharset::Iso6937,
                          "\x15"
                          "Caf\xC3\xA9 Society \xE2\x80\x93 Gr\xC3\xBC\xC3\x9F"
                          "e aus K\xC3\xB6ln"};
    return s;
}

void DecodeSample(benchmark::State& state, const Sample& (*sample)()) {
    const Sample& s = sample();
    // Declared outside the loop, so every iteration writes into the same string object instead of
    // constructing a new one.
    std::string result;
    for (auto _ : state) {
        DecodeAnnexAText(s.text, s.defaultCharset, result);
        // DoNotOptimize on the buffer and ClobberMemory make the written bytes count as observed,
        // so the decode cannot be optimised away.
        benchmark::DoNotOptimize(result.data());
        benchmark::ClobberMemory();
    }
    // The rate counts encoded input bytes, not decoded output, so samples whose decoding grows or
    // shrinks the text stay comparable by input size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.text.size()));
    // This counter is constant for a benchmark and shows how long the sample is next to its rate.
    state.counters["input_bytes"] = static_cast<double>(s.text.size());
}

}  // namespace

// The second argument becomes the name suffix, and the third is the sample function that
// DecodeSample receives.
BENCHMARK_CAPTURE(DecodeSample, AsciiDescription, AsciiDescription);
BENCHMARK_CAPTURE(DecodeSample, Latin9Description, Latin9Description);
BENCHMARK_CAPTURE(DecodeSample, Iso6937Description, Iso6937Description);
BENCHMARK_CAPTURE(DecodeSample, Utf8Title, Utf8Title);
