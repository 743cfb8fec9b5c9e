/*
 * Opens a file read-only by descriptor and reads it at explicit offsets with pread, so reads keep
 * no shared file position.
 */
#include "platform/system/ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::unique_ptr<ReadOnlyFile> ReadOnlyFile::Open(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    // Owned before fstat, so the destructor closes the descriptor on each later failure.
    std::unique_ptr<ReadOnlyFile> file(new ReadOnlyFile(fd));
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    // open succeeds on a directory for reading, so it is refused here with EISDIR.
    if (S_ISDIR(status.st_mode)) {
        error = std::strerror(EISDIR);
        return nullptr;
    }
    return file;
}

ReadOnlyFile::~ReadOnlyFile() {
    ::close(static_cast<int>(handle));
}

int64_t ReadOnlyFile::ReadAt(void* buffer, size_t size, uint64_t offset, std::string& error) {
    for (;;) {
        const ssize_t n = ::pread(static_cast<int>(handle), buffer, size, static_cast<off_t>(offset));
        // Interrupted reads retry; 0 is end of file, and short counts are possible.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = std::strerror(errno);
        return n;
    }
}

void ReadOnlyFile::HintSequential() {
    ::posix_fadvise(static_cast<int>(handle), 0, 0, POSIX_FADV_SEQUENTIAL);
}
