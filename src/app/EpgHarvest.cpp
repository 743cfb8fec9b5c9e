#include "app/EpgHarvest.h"

#include <clocale>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/DocumentHead.h"
#include "app/IdleCheck.h"
#include "app/MainThread.h"
#include "app/ReadConfiguration.h"
#include "app/RunSequence.h"
#include "app/RunVerdict.h"
#include "app/StatusLine.h"
#include "graph/BdaGraph.h"
#include "intake/DVBFilterToParserProxy.h"
#include "platform/Platform.h"
#include "platform/com/ClassRegistry.h"
#include "platform/system/Console.h"
#include "platform/system/DocumentFile.h"
#include "platform/system/MainThreadWait.h"
#include "platform/system/TickCount.h"

namespace {

// Process-wide, as the objects of a run are: a configuration error leaves them as they are
// until the process ends.
FILE* outputStream = nullptr;  // the document's stream, while it is open
BdaGraph* graph = nullptr;
// The entry holds a reference of its own on the proxy (taken at creation, released after the
// graph): it keeps the proxy for the status line and the closing tag until the graph is gone,
// and ends it then also when the build never took a reference.
DVBFilterToParserProxy* proxy = nullptr;

// Only a console window of this process's own: one shared with the program that started it
// stays visible.
void HideOwnConsoleWindow() {
    HWND window = GetConsoleWindow();
    if (window == nullptr)
        return;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == GetCurrentProcessId())
        ShowWindow(window, SW_HIDE);
}

// What a live source said when it failed mid-run; set on its streaming thread.
std::mutex sourceFailureLock;
std::optional<std::string> sourceFailure;

void OnSourceFailure(const std::string& message) {
    {
        std::lock_guard guard(sourceFailureLock);
        sourceFailure = message;
    }
    WakeMainThread();
}

std::optional<std::string> SourceFailure() {
    std::lock_guard guard(sourceFailureLock);
    return sourceFailure;
}

// Publishes or discards the document as the end of the run decides, says why a write failed,
// and gives the exit code.
int FinishDocument(DocumentFile& document, const char* outputPath, RunEnd end, int signalNumber,
                   bool harvestedAnything) {
    outputStream = nullptr;
    RunVerdict verdict = JudgeRunEnd(end, signalNumber, harvestedAnything, document.Failed());
    if (!verdict.publish)
        document.Discard();
    else if (!document.Publish())
        verdict = JudgeRunEnd(end, signalNumber, harvestedAnything, true);
    if (verdict.reportWriteFailure) {
        printf("Err: Could not write file %s: %s.\n", outputPath,
               document.FailureReason().c_str());
    }
    return verdict.exitCode;
}

StatusCounts ReadStatus() {
    StatusCounts counts;
    counts.channels = proxy->parser.channelsWritten.Read();
    counts.programmes = proxy->parser.programmesWritten.Read();
    counts.sections = proxy->parser.sectionsSeen.Read();
    const uint32_t lastNews = proxy->lastActivityTick.load();
    if (lastNews != 0)
        counts.secondsSinceNews = (GetTickCount() - lastNews) / 1000;
    return counts;
}

}  // namespace

int EpgHarvestMain(int argc, char** argv) {
    const std::optional<CommandLine> commandLine = ParseCommandLine(argc, argv);
    if (!commandLine) {
        fprintf(stderr, "Usage: %s configfile [-s] <output_file_name>\n", argv[0]);
        return -1;
    }
    if (commandLine->hideConsole)
        HideOwnConsoleWindow();

    // From here on SIGINT and SIGTERM are held for the wait below, however early they come:
    // the run sequence finishes its steps and the run then ends at once, in order.
    MainThreadWait wait;
    wakeMainThread = [&wait] { wait.Wake(); };

    const std::unique_ptr<DocumentFile> document = DocumentFile::Open(commandLine->outputPath);
    if (!document) {
        fprintf(stderr, "Can't open file %s\n", commandLine->outputPath);
        return 1;
    }
    outputStream = document->Stream();
    WriteDocumentHead(outputStream, commandLine->configPath);

    // Wide device names print with %ls in whatever characters they have.
    setlocale(LC_CTYPE, "C.UTF-8");
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    graph = new BdaGraph();
    proxy = new DVBFilterToParserProxy(outputStream);
    proxy->GetOwner()->AddRef();
    // A failed write ends the run in order, as a signal does: nothing more can be written.
    proxy->onWriteFailure = WakeMainThread;
    // The capture sources and the clock come from the configuration too; a setting it refuses is
    // a configuration error like a missing transponder. Nothing is undone then, but the document:
    // the previous guide stays as it was.
    if (!StartPlatform(commandLine->configPath) ||
        !ReadConfiguration(graph, commandLine->configPath, proxy)) {
        wakeMainThread = nullptr;
        return FinishDocument(*document, commandLine->outputPath, RunEnd::ConfigurationError, 0,
                              false);
    }

    proxy->parser.now = PlatformClock();
    // The end of a capture ends the run as the idle check does; the main thread closes the
    // document, since the streaming thread that reports it must not wait for the shutdown.
    SetEndOfCaptureHandler(WakeMainThread);
    SetSourceFailureHandler(OnSourceFailure);

    RunEnd end = RunEnd::StartFailed;
    int signalNumber = 0;
    if (RunSequence(graph, proxy)) {
        StatusLine status(ReadStatus);
        signalNumber = wait.Wait();
        status.Stop();
        // After the idle check this writes nothing; after any other end it writes the closing
        // tag, excluded against any sample still being processed.
        proxy->CloseDocument();
        end = signalNumber != 0 ? RunEnd::Signal : RunEnd::Completed;
        if (const std::optional<std::string> why = SourceFailure(); why && signalNumber == 0) {
            printf("%s\n", why->c_str());
            end = RunEnd::SourceFailed;
        }
    }
    const bool harvestedAnything = proxy->parser.channelsWritten.Read() != 0 ||
                                   proxy->parser.programmesWritten.Read() != 0;

    DeleteIdleTimer();
    delete graph;
    graph = nullptr;
    proxy->GetOwner()->Release();
    proxy = nullptr;
    CoUninitialize();
    StopPlatform();
    wakeMainThread = nullptr;
    return FinishDocument(*document, commandLine->outputPath, end, signalNumber,
                          harvestedAnything);
}
