/*
 * TunerGraph ties these helpers together: a test binds a tuner with BindTuner, the constructor
 * wires it between a DVB-S network provider and a SectionRecordingSink and tunes it, and the test
 * then drives it with Run and Stop. CaptureBuilder and TestSection assemble capture bytes that
 * TempDir writes to a file for a source to replay. CapturedStdout swaps file descriptor 1 for a
 * temporary file until Text is first called.
 */
#pragma once
// Helpers of the source tests: a scratch folder, standard output captured, captures assembled
// packet by packet, and a graph network provider -> tuner -> recording sink.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "platform/bda/BdaInterfaces.h"
#include "platform/dshow/DShowGuids.h"
#include "platform/dshow/DeviceInterfaces.h"
#include "platform/dshow/GraphInterfaces.h"
#include "sibuild/TsPacketizer.h"
#include "support/SectionRecordingSink.h"
#include "support/TempFolder.h"

namespace sourcetest {

using sibuild::Bytes;

// Owns a fresh folder from MakeTempFolder and removes it, with everything in it, on destruction;
// File only joins a name to it and creates nothing.
class TempDir {
public:
    TempDir() : path(MakeTempFolder("epg-sources")) {}
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name) const { return (path / name).string(); }
    // Replaces any file of that name with the bytes unchanged and returns its full path; the
    // stream is closed as the function returns, before the caller can use the path.
    std::string Write(const std::string& name, const Bytes& bytes) const {
        std::ofstream out(File(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return File(name);
    }
    // Binary mode keeps each '\n' of the text as it is.
    std::string WriteText(const std::string& name, const std::string& text) const {
        std::ofstream out(File(name), std::ios::binary);
        out << text;
        return File(name);
    }
    std::filesystem::path path;
};

// Everything written to standard output (the file descriptor) while it lives.
class CapturedStdout {
public:
    // Flushes stdio first so text buffered earlier goes to the real output, keeps a duplicate of
    // descriptor 1 in saved, then points descriptor 1 at an anonymous temporary file.
    CapturedStdout() {
        std::fflush(stdout);
        saved = ::dup(1);
        file = std::tmpfile();
        ::dup2(::fileno(file), 1);
    }
    // Restores descriptor 1 even when a test never reads the text.
    ~CapturedStdout() { Text(); }
    // Only the first call restores the descriptor and reads the file; saved = -1 marks that as
    // done, so later calls return the same text and output written after it is not captured.
    std::string Text() {
        if (saved >= 0) {
            std::fflush(stdout);
            ::dup2(saved, 1);
            ::close(saved);
            saved = -1;
            // Writes through descriptor 1 left the shared file position at the end, so reading
            // starts from the beginning again.
            std::rewind(file);
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                text.append(buffer, n);
            std::fclose(file);
        }
        return text;
    }

private:
    int saved = -1;
    FILE* file = nullptr;
    std::string text;
};

// Reads a file from tests/data under EPG_SOURCE_DIR whole; a file that cannot be opened records a
// non-fatal failure naming it.
inline Bytes ReadTestData(const std::string& name) {
    std::ifstream in(std::string(EPG_SOURCE_DIR) + "/tests/data/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A capture put together packet by packet, each PID with its own continuity counter.
class CaptureBuilder {
public:
    // The sections on `pid`, each starting a packet of its own.
    CaptureBuilder& Sections(uint16_t pid, const std::vector<Bytes>& sections) {
        // Each PID keeps one packetizer for the builder's life, so its continuity counter runs on
        // across calls.
        Append(Packetizer(pid).Packetize(sections));
        return *this;
    }
    CaptureBuilder& Section(uint16_t pid, const Bytes& section) { return Sections(pid, {section}); }
    // Null packets (PID 0x1FFF).
    CaptureBuilder& Stuffing(size_t packets) {
        for (size_t i = 0; i < packets; ++i)
            Append(sibuild::TsPacket({0x1FFF, 0, false, false, true}, {}, {}));
        return *this;
    }
    CaptureBuilder& Append(const Bytes& packets) {
        bytes.insert(bytes.end(), packets.begin(), packets.end());
        return *this;
    }
    sibuild::TsPacketizer& Packetizer(uint16_t pid) {
        // try_emplace constructs a TsPacketizer from pid only on the first request for that PID;
        // later calls return the same one with its counter.
        return packetizers.try_emplace(pid, pid).first->second;
    }
    // Counts whole packets only; a partial packet left by Append is not counted.
    size_t Packets() const { return bytes.size() / sibuild::kTsPacketSize; }

    Bytes bytes;

private:
    std::map<uint16_t, sibuild::TsPacketizer> packetizers;
};

// A long-syntax section of `size` bytes in all on table 0x4E, told apart by `id`.
inline Bytes TestSection(uint16_t id, size_t size = 100, uint8_t tableId = 0x4E) {
    sibuild::SectionHeader header;
    header.tableId = tableId;
    header.tableIdExtension = id;
    // size counts the whole section and 12 bytes of it are left for what LongSection adds, so size
    // must be at least 12: size 1000 and id 0x0105 give a 988-byte body of 0x05 bytes.
    return sibuild::LongSection(header, Bytes(size - 12, static_cast<uint8_t>(id)));
}

// network provider -> tuner -> recording sink, tuned through a tune request.
class TunerGraph {
public:
    // Builds in order: graph manager and provider, all three filters added, provider to the
    // tuner's Input0, the tuner's MPEG2 Transport to the sink, tuning, and only then the control.
    // Each step is checked with EXPECT, so the constructor goes on after a failed one.
    TunerGraph(ComPtr<IBaseFilter> tunerFilter, std::function<int64_t()> clock = {})
        : tuner(std::move(tunerFilter)), sink(SectionRecordingSink::Create(std::move(clock))) {
        EXPECT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph)),
                  S_OK);
        EXPECT_EQ(CoCreateInstance(CLSID_DVBSNetworkProvider, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IBaseFilter, reinterpret_cast<void**>(&provider)),
                  S_OK);
        graph->AddFilter(provider.Get(), L"Network Provider");
        graph->AddFilter(tuner.Get(), L"Tuner");
        graph->AddFilter(sink.Get(), L"Sink");
        EXPECT_EQ(graph->Connect(Pin(provider.Get(), L"Antenna Out"), Pin(tuner.Get(), L"Input0")),
                  S_OK);
        EXPECT_EQ(graph->Connect(Pin(tuner.Get(), L"MPEG2 Transport"), sink->InputPin()), S_OK);
        Tune();
        EXPECT_EQ(graph.QueryInterface(IID_IMediaControl, control), S_OK);
    }
    // Stops a running graph so no sample reaches the sink after the test; a test that clears
    // control leaves the stop to the graph manager's release.
    ~TunerGraph() {
        if (control)
            control->Stop();
    }

    // Tunes through the provider's ITuner with a DVB-S request whose locator carries carrier
    // frequency 12303000; only the final put_TuneRequest is checked.
    void Tune() {
        ComPtr<IDVBSTuningSpace> space;
        CoCreateInstance(CLSID_DVBSTuningSpace, nullptr, CLSCTX_ALL, IID_IDVBSTuningSpace,
                         reinterpret_cast<void**>(&space));
        ComPtr<ITuneRequest> request;
        space->CreateTuneRequest(&request);
        ComPtr<IDVBSLocator> locator;
        CoCreateInstance(CLSID_DVBSLocator, nullptr, CLSCTX_ALL, IID_IDVBSLocator,
                         reinterpret_cast<void**>(&locator));
        locator->put_CarrierFrequency(12303000);
        request->put_Locator(locator.Get());
        ComPtr<ITuner> tunerControl;
        provider.QueryInterface(IID_ITuner, tunerControl);
        EXPECT_EQ(tunerControl->put_TuneRequest(request.Get()), S_OK);
    }

    HRESULT Run() { return control->Run(); }
    HRESULT Stop() { return control->Stop(); }

    // The ComPtr drops its reference on return, so the pointer stays valid only while the filter
    // holds the pin; use it at once, as the constructor does in Connect.
    static IPin* Pin(IBaseFilter* filter, const wchar_t* name) {
        ComPtr<IPin> pin;
        filter->FindPin(name, &pin);
        return pin.Get();  // the filter keeps it
    }

    // Members are destroyed in reverse order: control first, the graph manager last.
    ComPtr<IGraphBuilder> graph;
    ComPtr<IBaseFilter> provider;
    ComPtr<IBaseFilter> tuner;
    ComPtr<SectionRecordingSink> sink;
    ComPtr<IMediaControl> control;
};

// The tuner device at `ordinal` (from 1) bound through the system device enumerator, with its
// friendly name; null when the bind fails.
inline ComPtr<IBaseFilter> BindTuner(int ordinal, std::wstring* friendlyName = nullptr) {
    // Steps the enumerator ordinal times so moniker ends on the ordinal-th device: ordinal 1 takes
    // the first, and an ordinal past the end of the list returns null.
    ComPtr<ICreateDevEnum> devices;
    CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_ALL, IID_ICreateDevEnum,
                     reinterpret_cast<void**>(&devices));
    ComPtr<IEnumMoniker> monikers;
    // Only S_OK goes on, so S_FALSE, which CreateClassEnumerator returns for an empty category,
    // also returns null.
    if (devices->CreateClassEnumerator(KSCATEGORY_BDA_NETWORK_TUNER, &monikers, 0) != S_OK)
        return nullptr;
    ComPtr<IMoniker> moniker;
    for (int i = 0; i < ordinal; ++i) {
        if (monikers->Next(1, &moniker, nullptr) != S_OK)
            return nullptr;
    }
    if (friendlyName != nullptr) {
        ComPtr<IPropertyBag> bag;
        moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag));
        VARIANT name;
        VariantInit(&name);
        // A failed read leaves friendlyName unchanged, and the variant is cleared only after a
        // successful read.
        if (SUCCEEDED(bag->Read(L"FriendlyName", &name, nullptr))) {
            *friendlyName = name.bstrVal;
            VariantClear(&name);
        }
    }
    ComPtr<IBaseFilter> filter;
    moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, reinterpret_cast<void**>(&filter));
    return filter;
}

}  // namespace sourcetest
