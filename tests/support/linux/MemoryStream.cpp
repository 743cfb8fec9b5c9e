/*
 * Backs MemoryStream with open_memstream, so whatever is written to the FILE gathers in memory.
 */
#include "support/MemoryStream.h"

#include <cstdlib>
#include <stdexcept>

MemoryStream::MemoryStream() : file(open_memstream(&buffer, &size)) {
    if (file == nullptr)
        throw std::runtime_error("open_memstream failed");
}

MemoryStream::~MemoryStream() {
    std::fclose(file);
    std::free(buffer);
}

std::string MemoryStream::Text() {
    // open_memstream brings buffer and size up to date only on a flush or close, so Text flushes
    // first.
    std::fflush(file);
    return std::string(buffer, size);
}
