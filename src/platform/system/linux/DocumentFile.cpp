#include "platform/system/DocumentFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <vector>

struct DocumentFile::State {
    int fd = -1;
    FILE* stream = nullptr;
    std::unique_ptr<char[]> buffer;  // the stream's; freed only after the stream is closed
    std::string temporary;           // empty: the output is written directly
    std::string target;              // the file the temporary one replaces
    int error = 0;                   // errno of the first failure
    bool finished = false;           // published or discarded
    uint64_t written = 0;            // bytes written so far
    uint64_t writebackFrom = 0;      // where the next early writeback starts

    void Remember(int code) {
        if (error == 0)
            error = code != 0 ? code : EIO;
    }
};

namespace {

// The stream writes through here, so that the reason of a failed write is the one the system
// gave for that write, not whatever errno holds by the time anybody looks.
ssize_t WriteToFile(void* cookie, const char* data, size_t size) {
    auto& state = *static_cast<DocumentFile::State*>(cookie);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(state.fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            state.Remember(n < 0 ? errno : EIO);
            break;  // fewer bytes than asked sets the stream's error state
        }
        done += static_cast<size_t>(n);
    }
    state.written += done;
    // A temporary file is synced before it is published: the writeback is started as the
    // document grows, so that the sync at the end waits for the last part only. A hint: its
    // failure changes nothing, the sync still checks everything.
    constexpr uint64_t kWritebackStep = 4 << 20;
    if (!state.temporary.empty() && state.written - state.writebackFrom >= kWritebackStep) {
        ::sync_file_range(state.fd, static_cast<off_t>(state.writebackFrom),
                          static_cast<off_t>(state.written - state.writebackFrom),
                          SYNC_FILE_RANGE_WRITE);
        state.writebackFrom = state.written;
    }
    return static_cast<ssize_t>(done);
}

// The descriptor outlives the stream: it carries the lock until the rename is done.
int KeepDescriptor(void*) {
    return 0;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a path names once its symbolic links are followed, also when the last link points at
// a file that does not exist yet. A loop of links is left to the open, which then fails.
std::string FollowLinks(std::string path) {
    std::vector<char> target(PATH_MAX);
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size())
            return path;
        const std::string link(target.data(), static_cast<size_t>(n));
        path = link.front() == '/' ? link : FolderOf(path) + link;
    }
    return path;
}

// An exclusive lock on the temporary file at `path`, opened or created. Null-handed (-1) when
// another harvest holds it. The name is checked again once the lock is held: a run that was
// just ending may have renamed or removed the file we opened, and its lock then guarded nothing.
int LockTemporary(const std::string& path) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Never through a link: a link planted in the output's folder must not make a harvest
        // (run as root by cron, say) truncate some other file.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0)
            return -1;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return -1;
        }
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            return fd;
        }
        ::close(fd);
    }
    return -1;
}

void SyncFolderOf(const std::string& path) {
    const std::string folder = FolderOf(path);
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);  // not every file system syncs a folder; the rename itself has happened
    ::close(fd);
}

}  // namespace

std::unique_ptr<DocumentFile> DocumentFile::Open(const std::string& path) {
    // A full disk or a file size limit must show as a failed write, not end the process, and so
    // must a pipe whose reader went away.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);

    auto state = std::make_unique<State>();
    struct stat status {};
    const bool exists = ::stat(path.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode)) {
        // A device or a pipe (through /dev/stdout, say): written as it is. A folder fails here.
        state->fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (state->fd < 0)
            return nullptr;
    } else {
        if (!exists && errno != ENOENT)
            return nullptr;
        state->target = exists ? std::string(path) : FollowLinks(path);
        if (exists) {
            // realpath: the same file whatever link or folder names led to it, so that two runs
            // naming it differently still meet at one temporary file.
            char resolved[PATH_MAX];
            if (::realpath(path.c_str(), resolved) == nullptr)
                return nullptr;
            state->target = resolved;
            // A guide the user may not write stays refused, as it was before the rename.
            if (::faccessat(AT_FDCWD, state->target.c_str(), W_OK, AT_EACCESS) != 0)
                return nullptr;
        }
        state->temporary = state->target + ".partial";
        state->fd = LockTemporary(state->temporary);
        if (state->fd < 0)
            return nullptr;
        // A leftover of a killed run is taken over from its start.
        if (::ftruncate(state->fd, 0) != 0) {
            ::close(state->fd);
            return nullptr;
        }
        if (exists) {
            ::fchmod(state->fd, status.st_mode & 07777);
            // Only root can give the file back to its owner; anyone else's run owns the new one.
            if (::geteuid() == 0 && ::fchown(state->fd, status.st_uid, status.st_gid) != 0) {
            }
        }
    }

    const cookie_io_functions_t functions{nullptr, WriteToFile, nullptr, KeepDescriptor};
    state->stream = ::fopencookie(state.get(), "w", functions);
    if (state->stream == nullptr) {
        if (!state->temporary.empty())
            ::unlink(state->temporary.c_str());
        ::close(state->fd);
        return nullptr;
    }
    state->buffer = std::make_unique<char[]>(kDocumentBufferSize);
    ::setvbuf(state->stream, state->buffer.get(), _IOFBF, kDocumentBufferSize);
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
    return state->error != 0 || (state->stream != nullptr && std::ferror(state->stream));
}

std::string DocumentFile::FailureReason() const {
    if (state->error != 0)
        return std::strerror(state->error);
    return Failed() ? std::strerror(EIO) : std::string();
}

bool DocumentFile::Publish() {
    if (state->finished)
        return !Failed();
    if (std::fflush(state->stream) != 0)
        state->Remember(errno);
    if (!Failed() && !state->temporary.empty() && ::fsync(state->fd) != 0)
        state->Remember(errno);
    if (Failed()) {
        Discard();
        return false;
    }
    std::fclose(state->stream);
    state->stream = nullptr;
    if (!state->temporary.empty()) {
        if (::rename(state->temporary.c_str(), state->target.c_str()) != 0) {
            state->Remember(errno);
            ::unlink(state->temporary.c_str());
        } else {
            SyncFolderOf(state->target);
        }
    }
    // After the rename: the lock guarded the temporary name until the document took its place.
    if (::close(state->fd) != 0 && state->temporary.empty())
        state->Remember(errno);
    state->fd = -1;
    state->finished = true;
    return !Failed();
}

void DocumentFile::Discard() {
    if (state->finished)
        return;
    state->finished = true;
    if (state->stream != nullptr) {
        std::fclose(state->stream);  // an output written directly gets what was written
        state->stream = nullptr;
    }
    // Removed while still locked, so that no other harvest can have taken it over meanwhile.
    if (!state->temporary.empty())
        ::unlink(state->temporary.c_str());
    if (state->fd >= 0)
        ::close(state->fd);
    state->fd = -1;
}
