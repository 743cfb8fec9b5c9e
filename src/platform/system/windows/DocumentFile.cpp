// The output document on Windows. The lock is the temporary file's share mode: it is open for
// writing and shares only reading and deleting, so a second harvest naming the same output
// cannot open it; sharing deletion lets MoveFileEx rename it over the output while it is still
// held. A regular output is written to "<name>.partial" and renamed over the output once written
// and flushed to disk (FlushFileBuffers); a device (CON, NUL) or a pipe is written directly.
#include "platform/system/DocumentFile.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>

#include <sdk/Windows.h>

#include "platform/system/windows/SystemMessage.h"

struct DocumentFile::State {
    HANDLE file = INVALID_HANDLE_VALUE;
    FILE* stream = nullptr;
    std::unique_ptr<char[]> buffer;  // the stream's; freed only after the stream is closed
    std::string temporary;           // empty: the output is written directly
    std::string target;              // the file the temporary one replaces
    std::string reason;              // of the first failure
    bool finished = false;           // published or discarded

    void Remember(const std::string& why) {
        if (reason.empty())
            reason = why.empty() ? std::strerror(EIO) : why;
    }
};

namespace {

// Whether the existing output is a file on a disk; a console, NUL or a pipe is not.
bool IsDiskFile(const std::string& path) {
    HANDLE probe = ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return true;  // let the open below say why
    const bool disk = ::GetFileType(probe) == FILE_TYPE_DISK;
    ::CloseHandle(probe);
    return disk;
}

}  // namespace

std::unique_ptr<DocumentFile> DocumentFile::Open(const std::string& path) {
    auto state = std::make_unique<State>();
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return nullptr;
    if (exists && !IsDiskFile(path)) {
        state->file = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        if (state->file == INVALID_HANDLE_VALUE)
            return nullptr;
    } else {
        // A guide the user may not write stays refused, as it was before the rename.
        if (exists && (attributes & FILE_ATTRIBUTE_READONLY))
            return nullptr;
        state->target = path;
        state->temporary = path + ".partial";
        // A leftover of a killed run holds no handle and is taken over from its start.
        state->file = ::CreateFileA(state->temporary.c_str(), GENERIC_WRITE | DELETE,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (state->file == INVALID_HANDLE_VALUE)
            return nullptr;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(state->file), _O_WRONLY | _O_BINARY);
    state->stream = fd >= 0 ? ::_fdopen(fd, "wb") : nullptr;
    if (state->stream == nullptr) {
        if (fd >= 0)
            ::_close(fd);
        else
            ::CloseHandle(state->file);
        if (!state->temporary.empty())
            ::DeleteFileA(state->temporary.c_str());
        return nullptr;
    }
    state->buffer = std::make_unique<char[]>(kDocumentBufferSize);
    std::setvbuf(state->stream, state->buffer.get(), _IOFBF, kDocumentBufferSize);
    return std::unique_ptr<DocumentFile>(new DocumentFile(std::move(state)));
}

DocumentFile::DocumentFile(std::unique_ptr<State> state) : state(std::move(state)) {}

DocumentFile::~DocumentFile() {
    Discard();
}

FILE* DocumentFile::Stream() const {
    return state->stream;
}

bool DocumentFile::Failed() const {
    return !state->reason.empty() || (state->stream != nullptr && std::ferror(state->stream));
}

std::string DocumentFile::FailureReason() const {
    if (!state->reason.empty())
        return state->reason;
    // The C library keeps the write's errno (ENOSPC for a full disk).
    return Failed() ? std::strerror(errno != 0 ? errno : EIO) : std::string();
}

bool DocumentFile::Publish() {
    if (state->finished)
        return !Failed();
    if (std::fflush(state->stream) != 0)
        state->Remember(std::strerror(errno));
    if (!Failed() && !state->temporary.empty() && !::FlushFileBuffers(state->file))
        state->Remember(SystemMessage(::GetLastError()));
    if (Failed()) {
        Discard();
        return false;
    }
    if (!state->temporary.empty()) {
        // Renamed while still held: no other harvest can take the temporary file meanwhile.
        if (!::MoveFileExA(state->temporary.c_str(), state->target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            state->Remember(SystemMessage(::GetLastError()));
            ::DeleteFileA(state->temporary.c_str());
        }
    }
    if (std::fclose(state->stream) != 0 && state->temporary.empty())
        state->Remember(std::strerror(errno));
    state->stream = nullptr;
    state->finished = true;
    return !Failed();
}

void DocumentFile::Discard() {
    if (state->finished)
        return;
    state->finished = true;
    // Marked for deletion while still held, so that no other harvest can have taken it over.
    if (!state->temporary.empty())
        ::DeleteFileA(state->temporary.c_str());
    if (state->stream != nullptr) {
        std::fclose(state->stream);  // an output written directly gets what was written
        state->stream = nullptr;
    }
}
