/*
 * Checks that a held file keeps its bytes while another program wants to write it. On Linux the
 * hold is a read lease: a writer's open waits, the holder sees that the file is wanted, and
 * dropping the hold lets the writer go on. Elsewhere no hold is given.
 */
#include "platform/held_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/io.h"
#include "tests/support/temp_dir.h"

namespace tovlin {
namespace {

std::string WriteFile(test::TempDir& dir, const std::string& bytes) {
    const std::string path = dir.File("export.txt");
    std::ofstream(test::PathFromUtf8(path), std::ios::binary) << bytes;
    return path;
}

#ifdef __linux__

TEST(HeldFile, AWriterWaitsUntilTheHolderLetsGo) {
    test::TempDir dir;
    const std::string path = WriteFile(dir, "abcdefgh");
    FileSource source(path);
    std::unique_ptr<HeldFile> held = HoldFile(source);
    if (!held) GTEST_SKIP() << "the system gives no read lease here";
    source.Close();  // the hold has its own descriptor
    EXPECT_EQ(held->Size(), 8u);
    char buf[3];
    held->ReadAt(5, buf, 3);
    EXPECT_EQ(std::string(buf, 3), "fgh");
    // Three bytes from offset 6 would end at 9, past the size of 8, and a short read is an error
    // here.
    EXPECT_THROW(held->ReadAt(6, buf, 3), IoError);
    EXPECT_FALSE(held->Wanted());

    std::atomic<bool> opened{false};
    // The open needs its own thread because it blocks until the lease is gone, and O_TRUNC would
    // then empty the file.
    std::thread writer([&] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
        opened = fd >= 0;
        if (fd >= 0) ::close(fd);
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!held->Wanted() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(held->Wanted());
    // The writer is still waiting, and the bytes are still there.
    EXPECT_FALSE(opened);
    held->ReadAt(0, buf, 3);
    EXPECT_EQ(std::string(buf, 3), "abc");
    // The hold must go before the join, or this thread would wait for a writer that is waiting for
    // it.
    held.reset();
    writer.join();
    EXPECT_TRUE(opened);
}

TEST(HeldFile, NotHeldWhenAnotherHasItOpenForWritingOrItIsNoPlainFile) {
    test::TempDir dir;
    const std::string path = WriteFile(dir, "abc");
    {
        // A read lease is refused while any descriptor has the file open for writing.
        const int writerFd = ::open(path.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(writerFd, 0);
        FileSource source(path);
        EXPECT_EQ(HoldFile(source), nullptr);
        ::close(writerFd);
    }
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Without Waiting::Never, opening a FIFO that has no writer could block the test.
    FileSource pipe(fifo, Waiting::Never);
    EXPECT_EQ(HoldFile(pipe), nullptr);
}

#else

TEST(HeldFile, NoFileIsHeldHere) {
    test::TempDir dir;
    FileSource source(WriteFile(dir, "abc"));
    EXPECT_EQ(HoldFile(source), nullptr);
}

#endif

}  // namespace
}  // namespace tovlin
