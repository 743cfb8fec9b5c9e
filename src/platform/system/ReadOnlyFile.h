#pragma once
// A file opened for reading at any offset, as the capture source reads it: pread on Linux,
// ReadFile with an offset on Windows. Failures come with the system's reason in words.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class ReadOnlyFile {
public:
    // Null, and the reason in `error`, when the file cannot be opened or is a folder.
    static std::unique_ptr<ReadOnlyFile> Open(const std::string& path, std::string& error);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Up to `size` bytes from `offset`: the count read, 0 at the end, -1 (reason in `error`).
    int64_t ReadAt(void* buffer, size_t size, uint64_t offset, std::string& error);
    // The file will be read from start to end: the system may read ahead.
    void HintSequential();

private:
    explicit ReadOnlyFile(intptr_t handle) : handle(handle) {}
    intptr_t handle;  // a descriptor on Linux, a HANDLE on Windows
};
