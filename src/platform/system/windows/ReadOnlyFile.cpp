#include "platform/system/ReadOnlyFile.h"

#include <sdk/Windows.h>

#include "platform/system/windows/SystemMessage.h"

std::unique_ptr<ReadOnlyFile> ReadOnlyFile::Open(const std::string& path, std::string& error) {
    // Others may go on writing the capture (a recording still growing) or rename it.
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // A folder cannot be opened this way: ERROR_ACCESS_DENIED, which is what it says.
        error = SystemMessage(::GetLastError());
        return nullptr;
    }
    return std::unique_ptr<ReadOnlyFile>(new ReadOnlyFile(reinterpret_cast<intptr_t>(file)));
}

ReadOnlyFile::~ReadOnlyFile() {
    ::CloseHandle(reinterpret_cast<HANDLE>(handle));
}

int64_t ReadOnlyFile::ReadAt(void* buffer, size_t size, uint64_t offset, std::string& error) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD want = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD got = 0;
    if (!::ReadFile(reinterpret_cast<HANDLE>(handle), buffer, want, &got, &at)) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_HANDLE_EOF)
            return 0;
        error = SystemMessage(code);
        return -1;
    }
    return got;
}

void ReadOnlyFile::HintSequential() {
    // Asked for when the file was opened (FILE_FLAG_SEQUENTIAL_SCAN).
}
