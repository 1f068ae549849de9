#include "platform/io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include <fcntl.h>     // open
#include <sys/stat.h>  // mkfifo, chmod, stat
#ifdef _WIN32
#include <io.h>       // chmod
#include <windows.h>  // TerminateProcess
#else
#include <signal.h>  // kill, SIGKILL
#include <unistd.h>  // write, close, getpid
#endif

#include "tests/support/fault_injection.h"
#include "tests/support/temp_dir.h"

namespace tovlin {
namespace {

using test::AwaitFlag;
#ifndef _WIN32
using test::ExitCodeWithin;
#endif
using test::FaultyCalls;
using test::ReadFileBytes;
using test::TempDir;
using Fault = FaultyCalls::Fault;
namespace fs = std::filesystem;

unsigned ModeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

std::vector<std::string> FilesIn(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadAll(ByteSource& source, std::size_t step) {
    std::string data;
    std::string buf(step, '\0');
    while (std::size_t n = source.Read(buf.data(), step)) data.append(buf.data(), n);
    return data;
}

TEST(Io, FileSourceReadsTheWholeFile) {
    TempDir dir;
    const std::string bytes = std::string("a\0b\r\n\x1A\xFF", 7);
    FileSource file(dir.Write("f", bytes));
    EXPECT_EQ(file.Length(), bytes.size());
    EXPECT_EQ(ReadAll(file, 3), bytes);
    char c;
    EXPECT_EQ(file.Read(&c, 1), 0u);
}

TEST(Io, FileSourceRefusesWhatItCannotRead) {
    TempDir dir;
    EXPECT_THROW(FileSource(dir.File("missing")), IoError);
    EXPECT_THROW(FileSource(dir.Path().string()), IoError);
}

#ifndef _WIN32
// FIFOs and /dev/zero exist on POSIX only.
// A FIFO without a writer, read through a wait handler: opening returns at
// once, and a read waits in the handler (not in the system) until it gives up.
TEST(Io, FifoWithAWaitHandlerOpensAtOnceAndWaitsInTheHandler) {
    TempDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int code = ExitCodeWithin(10, [&] {
        int calls = 0;
        FileSource file(fifo, [&] { return ++calls < 3; });
        char c;
        try {
            file.Read(&c, 1);  // no writer yet: not the end of the input, but a wait
        } catch (const ReadCancelled&) {
            return calls == 3 ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(code, 0) << "-1: it waited in the system; 1: it read an end; 2: wrong number of handler calls";
}
#endif

#ifndef _WIN32
// FIFOs and /dev/zero exist on POSIX only.
TEST(Io, FifoWithAWaitHandlerReadsWhatItsWriterWrites) {
    TempDir dir;
    const std::string path = dir.File("fifo");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    std::atomic<bool> waited{false};
    std::thread writer([&] {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::write(fd, "first ", 6), 6);
        // The rest only once the reader has had to wait for it.
        AwaitFlag(waited);
        EXPECT_EQ(::write(fd, "second", 6), 6);
        ::close(fd);
    });
    FileSource file(path, [&] {
        waited = true;
        return true;
    });
    EXPECT_EQ(file.Length(), 0u);
    EXPECT_EQ(ReadAll(file, 4), "first second");
    writer.join();
    EXPECT_TRUE(waited);
}
#endif

#ifndef _WIN32
// FIFOs and /dev/zero exist on POSIX only.
TEST(Io, FilesWithInputAtHandReadWithoutWaiting) {
    TempDir dir;
    int calls = 0;
    const auto count = [&] { return ++calls, true; };
    FileSource plain(dir.Write("f", "bytes"), count);
    EXPECT_EQ(plain.Length(), 5u);
    EXPECT_EQ(ReadAll(plain, 2), "bytes");
    FileSource zero("/dev/zero", count);
    char buf[4096];
    EXPECT_EQ(zero.Read(buf, sizeof buf), sizeof buf);
    EXPECT_EQ(calls, 0);
}
#endif

TEST(Io, MemorySourceHonoursTheChunk) {
    const std::string bytes = "0123456789";
    for (std::size_t chunk : {std::size_t{0}, std::size_t{1}, std::size_t{3}, SIZE_MAX}) {
        MemorySource source(bytes, chunk);
        char buf[16];
        const std::size_t first = source.Read(buf, sizeof buf);
        EXPECT_EQ(first, std::min<std::size_t>(std::max<std::size_t>(chunk, 1), bytes.size())) << chunk;
        MemorySource again(bytes, chunk);
        EXPECT_EQ(ReadAll(again, 4), bytes) << chunk;
    }
}

TEST(Io, FileSinkCreatesAndTruncates) {
    TempDir dir;
    const std::string path = dir.Write("out", "old old old");
    FileSink sink(path);
    sink.Write("new");
    sink.Write(std::string("\r\n\0", 3));
    sink.Close();
    EXPECT_EQ(ReadFileBytes(path), std::string("new\r\n\0", 6));
    EXPECT_THROW(FileSink(dir.File("missing/out")), IoError);
}

#ifndef _WIN32
// FIFOs exist on POSIX only.
// A FIFO in a file's place: with or without a writer that never writes,
// neither the open nor a read may wait when waiting is not allowed.
TEST(Io, FileSourceThatMayNotWaitNeverBlocks) {
    TempDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int noWriter = ExitCodeWithin(10, [&] {
        FileSource source(fifo, Waiting::Never);
        char c;
        return source.Read(&c, 1) == 0 ? 0 : 1;  // nobody writes: the end
    });
    EXPECT_EQ(noWriter, 0) << "-1: it waited";
    // O_RDWR opens a FIFO without waiting for a reader and holds it open.
    const int writer = ::open(fifo.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    const int silentWriter = ExitCodeWithin(10, [&] {
        FileSource source(fifo, Waiting::Never);
        char c;
        try {
            source.Read(&c, 1);
        } catch (const IoError&) {
            return 0;
        }
        return 1;
    });
    ::close(writer);
    EXPECT_EQ(silentWriter, 0) << "-1: it waited";
}
#endif

#ifndef _WIN32
// Group and other permission bits are POSIX; Windows has the read-only
// attribute alone (FileSinkRefusesAWriteProtectedFile covers it).
TEST(Io, WriteProtection) {
    TempDir dir;
    struct Case {
        const char* name;
        int mode;  // -1: no file
        bool writeProtected;
    };
    const Case cases[] = {
        {"missing", -1, false},
        {"writable", 0644, false},
        {"writable by the group only", 0464, false},
        {"read-only", 0444, true},
        {"no permissions at all", 0000, true},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File(c.name);
        if (c.mode >= 0) {
            dir.Write(c.name, "x");
            ::chmod(path.c_str(), static_cast<mode_t>(c.mode));
        }
        EXPECT_EQ(IsWriteProtected(path), c.writeProtected) << c.name;
    }
}
#endif

TEST(Io, FolderOfAPath) {
    struct Case {
        const char* path;
        const char* folder;
    };
    const Case cases[] = {
        {"report.txt", "."}, {"/report.txt", "/"}, {"/tmp/report.txt", "/tmp"}, {"a/b/c", "a/b"}, {"a/", "a"},
    };
    for (const Case& c : cases) EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
}

TEST(Io, KindOfPathFollowsLinks) {
    TempDir dir;
    const std::string file = dir.Write("file.txt", "x");
    std::filesystem::create_directory(test::PathFromUtf8(dir.File("folder")));
    struct Case {
        std::string path;
        PathKind kind;
    };
    std::vector<Case> cases = {
        {file, PathKind::RegularFile},
        {dir.File("folder"), PathKind::Folder},
        {dir.File("missing"), PathKind::None},
        {dir.File("missing/inside"), PathKind::None},
        {dir.File("file.txt/inside"), PathKind::None},
    };
#ifndef _WIN32
    ::mkfifo(dir.File("fifo").c_str(), 0600);
    ::symlink(file.c_str(), dir.File("link").c_str());
    ::symlink(dir.File("missing").c_str(), dir.File("dangling").c_str());
    cases.push_back({dir.File("fifo"), PathKind::Other});
    cases.push_back({"/dev/null", PathKind::Other});
    cases.push_back({dir.File("link"), PathKind::RegularFile});
    cases.push_back({dir.File("dangling"), PathKind::None});
#endif
    for (const Case& c : cases) EXPECT_EQ(KindOfPath(c.path), c.kind) << c.path;
}

// Root may write any file; a file without any write permission is refused
// all the same, and left as it was.
TEST(Io, FileSinkRefusesAWriteProtectedFile) {
    TempDir dir;
    const std::string path = dir.Write("report.txt", "kept");
    ::chmod(path.c_str(), 0444);
    EXPECT_THROW(FileSink{path}, IoError);
    EXPECT_EQ(ReadFileBytes(path), "kept");
    EXPECT_EQ(ModeOf(path), 0444u);
}

TEST(Io, FileSinkFailures) {
    const std::string bytes(100000, 'r');  // more than the sink holds back
    struct Case {
        const char* name;
        Fault fault;
        bool throws;
    };
    const Case cases[] = {
        {"short writes", Fault::ShortWrites, false},
        {"full disk", Fault::FullDisk, true},
        {"writes without progress", Fault::NoProgress, true},
        {"failing close", Fault::FailingClose, true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        FaultyCalls calls(c.fault);
        bool threw = false;
        try {
            FileSink sink(dir.File("out"), calls);
            sink.Write("head");
            sink.Write(bytes);
            sink.Write("tail");
            sink.Close();
        } catch (const IoError&) {
            threw = true;
        }
        EXPECT_EQ(threw, c.throws) << c.name;
        if (!c.throws) {
            EXPECT_TRUE(ReadFileBytes(dir.File("out")) == "head" + bytes + "tail") << c.name;
        }
        EXPECT_EQ(std::count(calls.log.begin(), calls.log.end(), "close " + dir.File("out")), 1) << c.name;
    }
}

#ifndef _WIN32
// /dev/full is Linux's.
TEST(Io, FileSinkOnAFullDevice) {
    FileSink sink("/dev/full");
    sink.Write("x");
    EXPECT_THROW(sink.Close(), IoError);
}
#endif

#ifndef _WIN32
// /dev/full is Linux's.
TEST(Io, StreamSinkFailsOnAFullDevice) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    StreamSink sink(full);
    sink.Write("x");
    EXPECT_THROW(sink.Close(), IoError);
    std::fclose(full);
}
#endif

#ifndef _WIN32
// Group and other permission bits are POSIX; Windows has the read-only
// attribute alone (FileSinkRefusesAWriteProtectedFile covers it).
TEST(Io, ReplaceKeepsTheOldFilesPermissions) {
    for (unsigned mode : {0600u, 0640u, 0664u, 0755u}) {
        TempDir dir;
        const std::string path = dir.Write("dict.dat", "old");
        ::chmod(path.c_str(), mode);
        ReplaceFileContents(path, "new");
        EXPECT_EQ(ReadFileBytes(path), "new");
        EXPECT_EQ(ModeOf(path), mode) << std::oct << mode;
    }
}
#endif

#ifndef _WIN32
// Symbolic links on Windows need a privilege that users lack; a path is
// taken as written there.
TEST(Io, ReplaceWritesThroughSymbolicLinks) {
    TempDir dir;
    fs::create_directory(dir.Path() / "real");
    const std::string target = dir.Write("real/store.dat", "old");
    ::chmod(target.c_str(), 0640);
    struct Case {
        const char* name;
        const char* link;
        const char* pointsTo;
    };
    const Case cases[] = {
        {"relative link", "dict.dat", "real/store.dat"},
        {"link to a link", "second.dat", "dict.dat"},
        {"absolute link", "absolute.dat", nullptr},
    };
    for (const auto& c : cases) {
        fs::create_symlink(c.pointsTo ? fs::path(c.pointsTo) : fs::path(target), dir.Path() / c.link);
        ReplaceFileContents(dir.File(c.link), std::string("by ") + c.name);
        EXPECT_TRUE(fs::is_symlink(dir.Path() / c.link)) << c.name << ": the link was replaced";
        EXPECT_EQ(ReadFileBytes(target), std::string("by ") + c.name);
        EXPECT_EQ(ModeOf(target), 0640u) << c.name;
    }
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"absolute.dat", "dict.dat", "real", "second.dat"}));

    // A link to a file that is not there yet: the file is made where it points.
    fs::create_symlink("real/new.dat", dir.Path() / "dangling.dat");
    ReplaceFileContents(dir.File("dangling.dat"), "made");
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "dangling.dat"));
    EXPECT_EQ(ReadFileBytes(dir.File("real/new.dat")), "made");

    fs::create_symlink("loop2", dir.Path() / "loop1");
    fs::create_symlink("loop1", dir.Path() / "loop2");
    EXPECT_THROW(ReplaceFileContents(dir.File("loop1"), "x"), IoError);
}
#endif

#ifndef _WIN32
// Symbolic links on Windows need a privilege that users lack; a path is
// taken as written there.
// A leftover or planted file or link at any name the save might use is never
// written through: the new file is created exclusively under a fresh name.
TEST(Io, ReplaceNeverWritesThroughAPlantedName) {
    TempDir dir;
    const std::string victim = dir.Write("victim", "untouched");
    const std::string path = dir.Write("dict.dat", "old");
    fs::create_symlink(victim, path + ".tmp");
    for (const Fault fault : {Fault::None, Fault::NoUnnamedFiles}) {
        FaultyCalls calls(fault);
        ReplaceFileContents(path, "new", calls);
        EXPECT_EQ(ReadFileBytes(path), "new");
        EXPECT_FALSE(fs::is_symlink(path));
        EXPECT_EQ(ReadFileBytes(victim), "untouched");
        const auto rename = std::find_if(calls.log.begin(), calls.log.end(),
                                         [](const std::string& call) { return call.rfind("rename ", 0) == 0; });
        ASSERT_NE(rename, calls.log.end());
        const std::string temp = rename->substr(7, rename->find(' ', 7) - 7);  // "rename FROM TO"
        EXPECT_NE(temp, path + ".tmp");
        EXPECT_EQ(temp.rfind(path + ".", 0), 0u) << temp << ": not in the same folder";
    }
}

/// Plants a file or a link at the name under which the save is about to
/// create or name its new file, just before the save does.
class PlantingCalls : public FaultyCalls {
public:
    PlantingCalls(Fault fault, std::string prefix, std::function<void(const std::string&)> plant)
        : FaultyCalls(fault), m_prefix(std::move(prefix)), m_plant(std::move(plant)) {}
    int Open(const char* path, int flags, unsigned mode) override {
        PlantAt(path);
        return FaultyCalls::Open(path, flags, mode);
    }
    int LinkOpen(int fd, const char* to) override {
        PlantAt(to);
        return FaultyCalls::LinkOpen(fd, to);
    }
    std::string planted;

private:
    void PlantAt(const std::string& name) {
        if (!planted.empty() || name.rfind(m_prefix, 0) != 0) return;
        m_plant(name);
        planted = name;
    }
    std::string m_prefix;
    std::function<void(const std::string&)> m_plant;
};

// Whatever comes to stand at the new file's name between the choice of the
// name and its use (another program's file, a link an attacker planted) is
// left as it is: the new file is made only under a name that is free.
TEST(Io, ReplaceLeavesAFilePlantedAtItsNewNameAlone) {
    struct Case {
        const char* name;
        Fault fault;
        bool link;
    };
    const Case cases[] = {
        {"link, file made without a name", Fault::None, true},
        {"file, file made without a name", Fault::None, false},
        {"link, file made under a name", Fault::NoUnnamedFiles, true},
        {"file, file made under a name", Fault::NoUnnamedFiles, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string victim = dir.Write("victim", "untouched");
        const std::string path = dir.Write("dict.dat", "old");
        PlantingCalls calls(c.fault, path + ".", [&](const std::string& name) {
            if (c.link) {
                fs::create_symlink(victim, name);
            } else {
                std::ofstream(name, std::ios::binary) << "planted";
            }
        });
        ReplaceFileContents(path, "new", calls);
        ASSERT_FALSE(calls.planted.empty()) << "nothing was planted";
        EXPECT_EQ(ReadFileBytes(path), "new");
        EXPECT_EQ(ReadFileBytes(victim), "untouched");
        if (c.link) {
            EXPECT_TRUE(fs::is_symlink(calls.planted));
        } else {
            EXPECT_EQ(ReadFileBytes(calls.planted), "planted");
        }
        EXPECT_EQ(FilesIn(dir).size(), 3u) << "dict.dat, the victim and the planted name only";
    }
}
#endif

#ifndef _WIN32
// Killing a process is POSIX; O_TMPFILE is Linux's.
// A save killed half-way (a crash, kill -9) leaves the old file whole and no
// new file beside it: the new file has no name until it is complete.
TEST(Io, ASaveKilledHalfWayLeavesNothingBehind) {
    /// Writes half of what it is given, then dies.
    class DyingCalls : public FileCalls {
    public:
        long Write(int fd, const char* data, std::size_t size) override {
            (void)FileCalls::Write(fd, data, size / 2);
            ::kill(::getpid(), SIGKILL);
            return -1;
        }
    };
    for (const bool oldFile : {true, false}) {
        SCOPED_TRACE(oldFile ? "replacing a file" : "a new file");
        TempDir dir;
        const std::string path = oldFile ? dir.Write("dict.dat", "old") : dir.File("dict.dat");
        const int code = ExitCodeWithin(30, [&] {
            DyingCalls calls;
            ReplaceFileContents(path, std::string(1 << 20, 'n'), calls);
            return 0;
        });
        EXPECT_EQ(code, -1);
        EXPECT_EQ(FilesIn(dir), oldFile ? std::vector<std::string>{"dict.dat"} : std::vector<std::string>{});
        if (oldFile) {
            EXPECT_EQ(ReadFileBytes(path), "old");
        }
    }
}
#endif

#ifdef _WIN32
/// The exit code of a process killed half-way through a save.
constexpr UINT kDiedHalfWay = 9;

// A save killed half-way (a crash, End task) leaves the old file whole and no
// new file beside it: the system removes the new file, which is marked for
// deletion until it is whole.
TEST(IoDeathTest, ASaveKilledHalfWayLeavesNothingBehind) {
    /// Writes half of what it is given, then dies as a killed process does,
    /// without a chance to clean up.
    class DyingCalls : public FileCalls {
    public:
        long Write(int fd, const char* data, std::size_t size) override {
            (void)FileCalls::Write(fd, data, size / 2);
            ::TerminateProcess(::GetCurrentProcess(), kDiedHalfWay);
            return -1;
        }
    };
    // The save dies in a process of its own, which runs this test again up
    // to the save and finds the file to save in its environment.
    static constexpr char kTarget[] = "TOVLIN_TEST_DYING_SAVE";
    const char* given = std::getenv(kTarget);
    for (const bool oldFile : {true, false}) {
        SCOPED_TRACE(oldFile ? "replacing a file" : "a new file");
        std::optional<TempDir> dir;
        std::string path;
        if (given) {
            path = given;
        } else {
            dir.emplace();
            path = oldFile ? dir->Write("dict.dat", "old") : dir->File("dict.dat");
            ::_putenv_s(kTarget, path.c_str());
        }
        EXPECT_EXIT(
            {
                DyingCalls calls;
                ReplaceFileContents(path, std::string(1 << 20, 'n'), calls);
            },
            ::testing::ExitedWithCode(kDiedHalfWay), "");
        if (!dir) continue;
        ::_putenv_s(kTarget, "");
        EXPECT_EQ(FilesIn(*dir), oldFile ? std::vector<std::string>{"dict.dat"} : std::vector<std::string>{});
        if (oldFile) {
            EXPECT_EQ(ReadFileBytes(path), "old");
        }
    }
}
#endif

// The new file reaches the disk before it takes the old one's place, and the
// rename reaches it too.
TEST(Io, ReplaceFlushesTheFileAndItsFolder) {
    TempDir dir;
    const std::string path = dir.Write("dict.dat", "old");
    const std::string folder = dir.Path().string();
    for (const Fault fault : {Fault::None, Fault::NoUnnamedFiles}) {
        FaultyCalls calls(fault);
        ReplaceFileContents(path, "new", calls);
        ASSERT_GE(calls.log.size(), 2u);
        std::vector<std::string> expected;
        const bool unnamed = calls.log.front() == "open " + folder && fault == Fault::None;
#ifdef TOVLIN_HAVE_DOOMED_FILES
        if (fault == Fault::None) {
            // Made under a fresh name, marked for deletion (Windows), and
            // moved to another fresh name once whole and on disk.
            ASSERT_EQ(calls.log.size(), 6u) << ::testing::PrintToString(calls.log);
            const std::string doomed = calls.log[0].substr(5);
            const std::string temp = calls.log[3].substr(6 + doomed.size());
            EXPECT_EQ(doomed.rfind(path + ".", 0), 0u) << doomed;
            EXPECT_EQ(temp.rfind(path + ".", 0), 0u) << temp;
            expected = {"open " + doomed,  "write " + doomed,
                        "fsync " + doomed, "name " + doomed + " " + temp,
                        "close " + doomed, "rename " + temp + " " + path};
            EXPECT_EQ(calls.log, expected);
            continue;
        }
#endif
        if (unnamed) {
            // Made without a name in the folder (Linux), named once whole and
            // on disk: "name FOLDER TEMP".
            ASSERT_EQ(calls.log.size(), 9u) << ::testing::PrintToString(calls.log);
            const std::string temp = calls.log[3].substr(6 + folder.size());
            EXPECT_EQ(temp.rfind(path + ".", 0), 0u) << temp;
            expected = {"open " + folder,  "write " + folder,
                        "fsync " + folder, "name " + folder + " " + temp,
                        "close " + folder, "rename " + temp + " " + path,
                        "open " + folder,  "fsync " + folder,
                        "close " + folder};
        } else {
            // Made under a fresh name, after the refused try without one
            // where the system has that.
#ifdef TOVLIN_HAVE_DOOMED_FILES
            expected.push_back(calls.log.front());  // the refused file marked for deletion
#else
            if (calls.log.front() == "open " + folder) expected.push_back(calls.log.front());
#endif
            const std::string temp = calls.log[expected.size()].substr(5);
            for (const std::string& call :
                 {"open " + temp, "write " + temp, "fsync " + temp, "close " + temp, "rename " + temp + " " + path})
                expected.push_back(call);
#ifndef _WIN32
            // On Windows the rename itself is written through
            // (MOVEFILE_WRITE_THROUGH).
            for (const std::string& call : {"open " + folder, "fsync " + folder, "close " + folder})
                expected.push_back(call);
#endif
        }
        EXPECT_EQ(calls.log, expected);
    }
}

TEST(Io, FailedReplaceLeavesTheOldFileWhole) {
    struct Case {
        const char* name;
        Fault fault;
    };
    const Case cases[] = {
        {"full disk", Fault::FullDisk},           {"writes without progress", Fault::NoProgress},
        {"failing fsync", Fault::FailingFsync},   {"failing close", Fault::FailingClose},
        {"failing rename", Fault::FailingRename},
    };
    const std::string bytes(10000, 'n');
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.Write("dict.dat", "old bytes");
        ::chmod(path.c_str(), 0640);
        const unsigned mode = ModeOf(path);  // 0640 where there are group bits
        FaultyCalls calls(c.fault);
        EXPECT_THROW(ReplaceFileContents(path, bytes, calls), IoError) << c.name;
        EXPECT_EQ(ReadFileBytes(path), "old bytes") << c.name;
        EXPECT_EQ(ModeOf(path), mode) << c.name;
        EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"dict.dat"}) << c.name << ": the new file was left behind";
    }
    // Short writes are no failure.
    TempDir dir;
    const std::string path = dir.Write("dict.dat", "old bytes");
    FaultyCalls shortWrites(Fault::ShortWrites);
    ReplaceFileContents(path, bytes, shortWrites);
    EXPECT_TRUE(ReadFileBytes(path) == bytes);
}

#ifndef _WIN32
// FIFOs exist on POSIX only.
TEST(Io, ReplaceRefusesWhatIsNoRegularFile) {
    TempDir dir;
    const std::string fifo = dir.File("dict.dat");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(ReplaceFileContents(fifo, "x"), IoError);
    fs::create_symlink("/dev/null", dir.Path() / "null.dat");
    EXPECT_THROW(ReplaceFileContents(dir.File("null.dat"), "x"), IoError);
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"dict.dat", "null.dat"}));
}
#endif

#ifndef _WIN32
// Symbolic links on Windows need a privilege that users lack; a path is
// taken as written there.
TEST(Io, KeepCopyBesideNeverOverwrites) {
    TempDir dir;
    const std::string path = dir.Write("dict.dat", "first");
    EXPECT_EQ(KeepCopyBeside(path), path + ".bak");
    dir.Write("dict.dat", "second");  // the same file, rewritten in place
    const std::string victim = dir.Write("victim", "untouched");
    fs::create_symlink(victim, path + ".bak1");
    EXPECT_EQ(KeepCopyBeside(path), path + ".bak2");
    EXPECT_EQ(ReadFileBytes(victim), "untouched");
    EXPECT_EQ(ReadFileBytes(path + ".bak2"), "second");
    EXPECT_EQ(KeepCopyBeside(dir.File("missing")), "");
}
#endif

#ifndef _WIN32
// Symbolic links on Windows need a privilege that users lack; a path is
// taken as written there.
TEST(Io, KeepCopyBesideKeepsTheBytesOfTheRealFile) {
    struct Case {
        const char* name;
        Fault fault;
    };
    const Case cases[] = {{"second name", Fault::None}, {"copy where links fail", Fault::NoLinks}};
    for (const auto& c : cases) {
        TempDir dir;
        fs::create_directory(dir.Path() / "real");
        const std::string target = dir.Write("real/store.dat", std::string("\0old\xFF", 5));
        ::chmod(target.c_str(), 0604);
        fs::create_symlink("real/store.dat", dir.Path() / "dict.dat");
        FaultyCalls calls(c.fault);
        const std::string kept = KeepCopyBeside(dir.File("dict.dat"), calls);
        EXPECT_EQ(kept, target + ".bak") << c.name;
        // Replacing the file afterwards leaves the kept bytes alone.
        ReplaceFileContents(dir.File("dict.dat"), "new");
        EXPECT_EQ(ReadFileBytes(kept), std::string("\0old\xFF", 5)) << c.name;
        EXPECT_EQ(ModeOf(kept), 0604u) << c.name;
    }
}
#endif

// Paths are UTF-8 everywhere; the names on disk are the names given, also
// where the system's own narrow calls would read another code page.
TEST(Io, CyrillicNames) {
    TempDir dir;
    const std::string report = dir.File("Отчёт за май.txt");
    FileSink sink(report);
    sink.Write("1");
    sink.Close();
    ReplaceFileContents(report, "2");
    EXPECT_EQ(KeepCopyBeside(report), report + ".bak");
    FileSource source(report);
    char c = 0;
    EXPECT_EQ(source.Read(&c, 1), 1u);
    EXPECT_EQ(c, '2');
    EXPECT_EQ(ReadWholeFile(report + ".bak"), "2");
    EXPECT_TRUE(IsSameFile(report, dir.File("Отчёт за май.txt")));
    EXPECT_FALSE(IsSameFile(report, dir.Write("Другой.txt", "2")));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path())) names.push_back(test::Utf8Of(e.path().filename()));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Другой.txt", "Отчёт за май.txt", "Отчёт за май.txt.bak"}));
}

TEST(Io, ReadWholeFile) {
    TempDir dir;
    std::string big(200000, 'x');
    big[123456] = 'y';
    EXPECT_EQ(ReadWholeFile(dir.Write("big", big)), big);
    EXPECT_THROW(ReadWholeFile(dir.File("missing")), IoError);
}

}  // namespace
}  // namespace tovlin
