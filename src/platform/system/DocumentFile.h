#pragma once
// The output document's file. A guide is replaced only by a complete one: an output that is a
// regular file, or does not exist yet, is written to a temporary file beside it
// ("<name>.partial"), which Publish renames over it once everything is written and on disk;
// Discard removes the temporary file and leaves the output exactly as it was. The replaced file
// keeps its permission bits. A symbolic link is followed: the file it names is replaced and the
// link stays. An output that exists and is not a regular file (a terminal, a pipe, /dev/stdout)
// is written directly: there is nothing to rename, and a rename over a device would replace the
// device itself.
//
// While a harvest runs its temporary file is locked, so that a second harvest naming the same
// output (also through a link) cannot open it and touches nothing; a temporary file that a
// killed run left behind holds no lock and is simply taken over.
//
// Every write, flush, sync and close is checked; the first failure is kept with the system's
// reason, and a document that failed is never published.

#include <cstdio>
#include <memory>
#include <string>

class DocumentFile {
public:
    // Null when the output cannot be written: a missing folder, a folder, no permission, an
    // output that another harvest holds.
    static std::unique_ptr<DocumentFile> Open(const std::string& path);
    // A document that was neither published nor discarded is discarded.
    ~DocumentFile();
    DocumentFile(const DocumentFile&) = delete;
    DocumentFile& operator=(const DocumentFile&) = delete;

    // Where the document is written, until Publish or Discard closes it.
    FILE* Stream() const;
    // Whether a write, flush, sync, close or rename has failed; the stream's error state is
    // looked at too, so a failure shows here as soon as the write that failed returns.
    bool Failed() const;
    // The system's reason for the first failure ("No space left on device"); empty while none.
    std::string FailureReason() const;

    // Flushes, syncs, closes and puts the document in the output's place. False (with the
    // reason) when any write of the document failed or fails now; the output then stays as it
    // was.
    bool Publish();
    // Closes the document and removes the temporary file; the output stays as it was. An output
    // written directly keeps what was written to it.
    void Discard();

    struct State;

private:
    explicit DocumentFile(std::unique_ptr<State> state);
    std::unique_ptr<State> state;
};

// The size of the document's stream buffer: a harvest writes megabytes of small elements, and a
// buffer of one file system block would cost a system call per block.
constexpr size_t kDocumentBufferSize = 64 * 1024;
