/*
 * Tests DocumentFile, which writes a new version of a file through a stdio stream. New content
 * goes to a sibling named with a ".partial" suffix. Publish puts it in the target's place, and
 * Discard or the destructor removes it. While one document holds a target, a second Open of it, by
 * name or through a link, returns null. Open also refuses targets it cannot replace, and write
 * errors are reported through Failed and FailureReason. The tests check the folder listing after
 * each step, so any stray file shows up.
 */
#include "platform/system/DocumentFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/sources/SourceTestSupport.h"

namespace {

namespace fs = std::filesystem;
using sourcetest::TempDir;

// Reads the whole file as raw bytes, so the comparisons below match content exactly.
std::string Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Returns a sorted set of the entry names directly inside folder, so a comparison ignores listing
// order and catches any leftover temporary file.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Writes into the document's stream and ignores fwrite's result, so the tests see failures only
// through Failed and Publish.
void Write(DocumentFile& document, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), document.Stream());
}

// Each test gets a fresh TempDir. dir is declared before guide, so it is built first and guide's
// path can be derived from it.
class DocumentFileTest : public ::testing::Test {
protected:
    TempDir dir;
    const std::string guide = dir.File("guide.xml");
};

// 200000 bytes overflow the stream's buffer, so part of the new guide is already on disk in
// guide.xml.partial while guide.xml still holds the old text.
TEST_F(DocumentFileTest, TheGuideIsReplacedOnlyWhenTheNewOneIsPublished) {
    dir.WriteText("guide.xml", "last night's guide");
    std::unique_ptr<DocumentFile> document = DocumentFile::Open(guide);
    ASSERT_TRUE(document);
    Write(*document, std::string(200000, 'n'));  // more than the buffer: some of it is on disk
    EXPECT_EQ(Read(guide), "last night's guide");
    EXPECT_EQ(Names(dir.path), (std::set<std::string>{"guide.xml", "guide.xml.partial"}));

    EXPECT_TRUE(document->Publish());
    EXPECT_FALSE(document->Failed());
    EXPECT_EQ(Read(guide), std::string(200000, 'n'));
    EXPECT_EQ(Names(dir.path), std::set<std::string>{"guide.xml"});
}

TEST_F(DocumentFileTest, ADiscardedDocumentLeavesTheFolderAsItWas) {
    // The first round discards explicitly over an existing guide. The second starts with no guide
    // and leaves the cleanup to the destructor.
    for (const bool guideExists : {true, false}) {
        SCOPED_TRACE(guideExists);
        // Clears the first round's guide; fs::remove on a missing file just returns false.
        fs::remove(guide);
        if (guideExists)
            dir.WriteText("guide.xml", "last night's guide");
        const std::set<std::string> before = Names(dir.path);
        {
            std::unique_ptr<DocumentFile> document = DocumentFile::Open(guide);
            ASSERT_TRUE(document);
            Write(*document, std::string(100000, 'n'));
            if (guideExists)
                document->Discard();
            // otherwise the destructor discards
        }
        EXPECT_EQ(Names(dir.path), before);
        if (guideExists) {
            EXPECT_EQ(Read(guide), "last night's guide");
        }
    }
}

// 0640 differs from the usual creation mode, so a replacement made with default permissions would
// fail the check. The 07777 mask drops the file-type bits from st_mode.
TEST_F(DocumentFileTest, TheReplacedGuideKeepsItsPermissionBits) {
    dir.WriteText("guide.xml", "old");
    ASSERT_EQ(::chmod(guide.c_str(), 0640), 0);
    std::unique_ptr<DocumentFile> document = DocumentFile::Open(guide);
    ASSERT_TRUE(document);
    Write(*document, "new");
    ASSERT_TRUE(document->Publish());
    struct stat status {};
    ASSERT_EQ(::stat(guide.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(DocumentFileTest, ASecondHarvestOfTheSameGuideIsRefusedAndTouchesNothing) {
    dir.WriteText("guide.xml", "old");
    // A relative link target is resolved from the link's own folder, so link.xml points at
    // guide.xml.
    fs::create_symlink("guide.xml", dir.File("link.xml"));
    std::unique_ptr<DocumentFile> first = DocumentFile::Open(guide);
    ASSERT_TRUE(first);
    Write(*first, "first");
    // By the same name and through a link to it alike.
    EXPECT_FALSE(DocumentFile::Open(guide));
    EXPECT_FALSE(DocumentFile::Open(dir.File("link.xml")));
    ASSERT_TRUE(first->Publish());
    EXPECT_EQ(Read(guide), "first");
    // Once the first is done, the guide is free again.
    EXPECT_TRUE(DocumentFile::Open(guide));
}

// The stale 5000 bytes of 'k' must not survive. The published guide is exactly "new", and no
// .partial is left behind.
TEST_F(DocumentFileTest, ATemporaryFileLeftByAKilledRunIsTakenOver) {
    dir.WriteText("guide.xml", "old");
    dir.WriteText("guide.xml.partial", std::string(5000, 'k'));  // no process holds it
    std::unique_ptr<DocumentFile> document = DocumentFile::Open(guide);
    ASSERT_TRUE(document);
    Write(*document, "new");
    ASSERT_TRUE(document->Publish());
    EXPECT_EQ(Read(guide), "new");
    EXPECT_EQ(Names(dir.path), std::set<std::string>{"guide.xml"});
}

// The first link has a target, the second does not yet. In both cases the name must still be a
// link after publishing, and the content must land in the file under real.
TEST_F(DocumentFileTest, ALinkIsFollowedAndStaysALink) {
    fs::create_directory(dir.path / "real");
    dir.WriteText("real/guide.xml", "old");
    fs::create_symlink("real/guide.xml", dir.File("link.xml"));
    fs::create_symlink("real/later.xml", dir.File("dangling.xml"));  // its file comes with the run
    for (const char* name : {"link.xml", "dangling.xml"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<DocumentFile> document = DocumentFile::Open(dir.File(name));
        ASSERT_TRUE(document);
        Write(*document, "new");
        ASSERT_TRUE(document->Publish());
        EXPECT_TRUE(fs::is_symlink(dir.File(name)));
        EXPECT_EQ(Read(dir.File(name)), "new");
    }
    // real ends up with both targets and no temporary file.
    EXPECT_EQ(Names(dir.path / "real"), (std::set<std::string>{"guide.xml", "later.xml"}));
}

// With a link sitting at the temporary name, Open fails, and the file the link points to keeps its
// text.
TEST_F(DocumentFileTest, ALinkPlantedAtTheTemporaryNameIsNotFollowed) {
    dir.WriteText("precious", "keep me");
    fs::create_symlink("precious", dir.File("guide.xml.partial"));
    EXPECT_FALSE(DocumentFile::Open(guide));
    EXPECT_EQ(Read(dir.File("precious")), "keep me");
}

// A folder in the guide's place and a path whose parent folder is missing are both refused, and
// nothing is created.
TEST_F(DocumentFileTest, WhatCannotHoldAGuideIsRefused) {
    fs::create_directory(dir.path / "folder.xml");
    EXPECT_FALSE(DocumentFile::Open(dir.File("folder.xml")));
    EXPECT_FALSE(DocumentFile::Open(dir.File("missing/guide.xml")));
    EXPECT_EQ(Names(dir.path), std::set<std::string>{"folder.xml"});
}

// root bypasses permission bits, so the test only means something for other users.
TEST_F(DocumentFileTest, AGuideTheUserMayNotWriteStaysRefused) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    dir.WriteText("guide.xml", "read only");
    ASSERT_EQ(::chmod(guide.c_str(), 0444), 0);
    EXPECT_FALSE(DocumentFile::Open(guide));
    EXPECT_EQ(Names(dir.path), std::set<std::string>{"guide.xml"});
}

// Open accepts character devices. /dev/null swallows the 200000 bytes, while every write to
// /dev/full fails with ENOSPC.
TEST_F(DocumentFileTest, ADeviceIsWrittenDirectlyAndItsFailuresShow) {
    {
        std::unique_ptr<DocumentFile> document = DocumentFile::Open("/dev/null");
        ASSERT_TRUE(document);
        Write(*document, std::string(200000, 'n'));
        EXPECT_TRUE(document->Publish());
    }
    std::unique_ptr<DocumentFile> document = DocumentFile::Open("/dev/full");
    ASSERT_TRUE(document);
    Write(*document, "short");
    EXPECT_FALSE(document->Failed());  // still in the buffer
    // kDocumentBufferSize more bytes force a real write, which is where /dev/full reports its
    // error.
    Write(*document, std::string(kDocumentBufferSize, 'n'));
    EXPECT_TRUE(document->Failed());  // as soon as the write that failed returns
    EXPECT_FALSE(document->Publish());
    EXPECT_EQ(document->FailureReason(), "No space left on device");
    // The device is still a character device afterwards, so nothing was renamed over it.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A file size limit the document outgrows only at its final flush.
TEST_F(DocumentFileTest, AFailureAtTheFinalFlushIsNotPublished) {
    // 100 bytes stay in the buffer. The 10-byte file size limit is set afterwards, so the only
    // write that can fail is the one Publish makes.
    dir.WriteText("guide.xml", "old");
    std::unique_ptr<DocumentFile> document = DocumentFile::Open(guide);
    ASSERT_TRUE(document);
    Write(*document, std::string(100, 'n'));
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 10;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool published = document->Publish();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(published);
    EXPECT_EQ(document->FailureReason(), "File too large");
    EXPECT_EQ(Read(guide), "old");
    EXPECT_EQ(Names(dir.path), std::set<std::string>{"guide.xml"});
}

}  // namespace
