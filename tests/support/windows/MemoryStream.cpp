// No open_memstream on Windows: a temporary file that is read back.
#include "support/MemoryStream.h"

#include <stdexcept>

MemoryStream::MemoryStream() : file(std::tmpfile()) {
    if (file == nullptr)
        throw std::runtime_error("tmpfile failed");
}

MemoryStream::~MemoryStream() {
    std::fclose(file);
}

std::string MemoryStream::Text() {
    std::fflush(file);
    const long end = std::ftell(file);
    std::string text(static_cast<size_t>(end), '\0');
    std::rewind(file);
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fseek(file, 0, SEEK_END);
    return text;
}
