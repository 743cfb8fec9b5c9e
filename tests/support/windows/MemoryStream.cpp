// No open_memstream on Windows: a temporary file in the temporary folder, deleted when closed,
// that is read back. (The C library's tmpfile writes to the drive's root and runs out.)
#include "support/MemoryStream.h"

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include <sdk/Windows.h>

namespace {

// The file is named after the process id and a counter, so streams open at the same time, in this
// process or in other test processes, do not clash. Share mode 0 keeps other openers out, and
// delete-on-close removes the file once the last handle closes.
FILE* OpenTemporary() {
    static std::atomic<unsigned> counter{0};
    char folder[MAX_PATH + 1];
    if (::GetTempPathA(sizeof folder, folder) == 0)
        return nullptr;
    const std::string name = std::string(folder) + "epg-stream-" +
                             std::to_string(::GetCurrentProcessId()) + "-" +
                             std::to_string(counter++) + ".tmp";
    HANDLE file = ::CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    // Once _open_osfhandle succeeds, the descriptor owns the handle; only on failure is the handle
    // closed here.
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(file);
        return nullptr;
    }
    FILE* stream = ::_fdopen(fd, "w+b");
    // In the same way, the FILE owns the descriptor once _fdopen succeeds, so the descriptor is
    // closed here only when it fails.
    if (stream == nullptr)
        ::_close(fd);
    return stream;
}

}  // namespace

MemoryStream::MemoryStream() : file(OpenTemporary()) {
    if (file == nullptr)
        throw std::runtime_error("cannot open a temporary file");
}

MemoryStream::~MemoryStream() {
    std::fclose(file);
}

std::string MemoryStream::Text() {
    std::fflush(file);
    // Writes always land at the end, so after the flush the position is the text's length; after
    // writing 5 bytes, end is 5.
    const long end = std::ftell(file);
    std::string text(static_cast<size_t>(end), '\0');
    std::rewind(file);
    // The string is cut down to what fread actually returned.
    text.resize(std::fread(text.data(), 1, text.size(), file));
    // Moves back to the end, so later writes append instead of overwriting from the start. C
    // streams also need a seek between a read and a following write.
    std::fseek(file, 0, SEEK_END);
    return text;
}
