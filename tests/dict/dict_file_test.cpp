#include "dict/dict_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <sstream>

#ifndef _WIN32
#include <fcntl.h>     // open
#include <sys/stat.h>  // chmod
#include <sys/wait.h>  // waitpid
#include <unistd.h>    // pipe, write, close, fork, setuid
#else
#include <io.h>  // chmod
#endif

#include "dict/dict_import.h"
#include "dict/string_dict.h"
#include "platform/io.h"
#include "tests/support/fault_injection.h"
#include "tests/support/heap_probe.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_text.h"

namespace tovlin {
namespace {

using test::Cp1251;
using test::Hex;
using test::ReadFileBytes;
using test::TempDir;

std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

std::string LE32(std::uint32_t v) {
    return B({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
}

/// One entry in the shortest single-byte form.
std::string Entry(const std::string& text) {
    const auto n = text.size();
    if (n < 255) return B({int(n)}) + text;
    if (n < 0xFFFE) return B({0xFF, int(n & 0xFF), int(n >> 8)}) + text;
    return B({0xFF, 0xFF, 0xFF}) + LE32(static_cast<std::uint32_t>(n)) + text;
}

CStringDict Dict(std::initializer_list<const char*> utf8) {
    CStringDict dict;
    for (const char* s : utf8) dict.Add(Cp1251(s));
    return dict;
}

struct Loaded {
    bool ok;
    std::vector<std::string> entries;
    std::size_t largestAllocation;
};

// The largest single allocation of a load shows that a damaged entry count
// does not turn into a huge reservation.
Loaded Load(const std::string& path) {
    CStringDict dict;
    dict.Add("STALE");
    std::size_t largest = 0;
    bool ok = false;
    {
        test::HeapProbe heap;
        ok = LoadDictFile(path, dict);
        largest = heap.LargestAllocation();
    }
    return {ok, dict.Entries(), largest};
}

TEST(DictFile, DocumentedBytes) {
    EXPECT_EQ(Hex(DictFileBytes(Dict({"ПРИКАЗ", "ПОСТАНОВЛЕНИЕ"}))),
              "02 00 00 00 06 CF D0 C8 CA C0 C7 0D CF CE D1 D2 C0 CD CE C2 CB C5 CD C8 C5");
    EXPECT_EQ(Hex(DictFileBytes(CStringDict())), "00 00 00 00");

    CStringDict longEntry;
    longEntry.Add(std::string(300, 'A'));
    const std::string bytes = DictFileBytes(longEntry);
    EXPECT_EQ(Hex(bytes.substr(0, 7)), "01 00 00 00 FF 2C 01");
    EXPECT_EQ(bytes.size(), 7u + 300u);
}

TEST(DictFile, RoundTripKeepsEntriesAndOrder) {
    TempDir dir;
    // Entries as a file may bring them: lower case, repeated, empty, long, and
    // every byte value but NUL.
    std::string allBytes;
    for (int b = 1; b < 256; ++b) allBytes += static_cast<char>(b);
    const std::vector<std::string> entries = {
        Cp1251("приказ"),
        Cp1251("ПРИКАЗ"),
        Cp1251("приказ"),
        "",
        " padded ",
        allBytes,
        std::string(254, 'a'),
        std::string(255, 'b'),
        std::string(65533, 'c'),
        std::string(65534, 'd'),
        std::string(70000, 'e'),
    };
    std::string bytes = LE32(static_cast<std::uint32_t>(entries.size()));
    for (const auto& e : entries) bytes += Entry(e);
    const std::string path = dir.Write("dict.dat", bytes);

    CStringDict dict;
    ASSERT_TRUE(LoadDictFile(path, dict));
    EXPECT_EQ(dict.Entries(), entries);

    const std::string saved = dir.File("saved.dat");
    SaveDictFile(saved, dict);
    EXPECT_EQ(ReadFileBytes(saved), bytes);
    CStringDict again;
    ASSERT_TRUE(LoadDictFile(saved, again));
    EXPECT_EQ(again.Entries(), entries);
}

TEST(DictFile, LoadsTheOtherStringForms) {
    TempDir dir;
    const std::string bytes = LE32(3) + B({0xFF, 0xFE, 0xFF, 0x02, 0x1F, 0x04, 0x30, 0x04}) +  // "Па" in UTF-16
                              B({0xFF, 0xFF, 0xFF}) + LE32(0xFFFFFFFF) + LE32(2) + LE32(0) + "ab" + B({0x04}) +
                              std::string("x\0yz", 4);
    Loaded r = Load(dir.Write("dict.dat", bytes));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.entries, (std::vector<std::string>{Cp1251("Па"), "ab", "x"}));
}

TEST(DictFile, DamagedFilesKeepWhatWasReadBefore) {
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        std::vector<std::string> entries;
    };
    const std::string prikaz = Cp1251("ПРИКАЗ");
    const Case cases[] = {
        {"empty file", "", false, {}},
        {"count cut short", B({0x02, 0x00}), false, {}},
        {"count without entries", LE32(1), false, {}},
        {"cut in the middle of an entry", LE32(3) + Entry(prikaz) + B({0x0D}) + "ABCD", false, {prikaz}},
        {"absurd count", LE32(0xFFFFFFFF) + Entry("A") + Entry("B") + Entry("C"), false, {"A", "B", "C"}},
        {"length prefix larger than the file",
         LE32(2) + Entry("A") + B({0xFF, 0xFF, 0xFF}) + LE32(0x7FFFFFF0) + "xyz",
         false,
         {"A"}},
        {"bytes after the last entry are not read", LE32(1) + Entry("A") + "garbage", true, {"A"}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const Loaded r = Load(dir.Write("dict.dat", c.bytes));
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.entries, c.entries) << c.name;
        EXPECT_LT(r.largestAllocation, 1u << 20) << c.name;
    }
}

TEST(DictFile, MissingOrUnreadable) {
    TempDir dir;
    for (const std::string& path : {dir.File("no such file"), dir.Path().string()}) {
        const Loaded r = Load(path);
        EXPECT_FALSE(r.ok) << path;
        EXPECT_TRUE(r.entries.empty()) << path;
    }
}

#ifndef _WIN32
// Pipes under /dev/fd and endless devices are POSIX's.
// A pipe reports no length in advance; the limits must hold all the same.
TEST(DictFile, LoadsThroughAPipe) {
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        std::vector<std::string> entries;
    };
    const Case cases[] = {
        {"sound", LE32(2) + Entry("A") + Entry("BC"), true, {"A", "BC"}},
        {"absurd count and length",
         LE32(0xFFFFFFFF) + Entry("A") + B({0xFF, 0xFF, 0xFF}) + LE32(0x10000000) + "xyz",
         false,
         {"A"}},
    };
    for (const auto& c : cases) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        ASSERT_EQ(::write(fds[1], c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
        ::close(fds[1]);
        const Loaded r = Load("/dev/fd/" + std::to_string(fds[0]));
        ::close(fds[0]);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.entries, c.entries) << c.name;
        EXPECT_LT(r.largestAllocation, 1u << 20) << c.name;
    }
}
#endif

#ifndef _WIN32
// Pipes under /dev/fd and endless devices are POSIX's.
TEST(DictFile, ADeviceThatNeverEndsIsNoDictionary) {
    const Loaded r = Load("/dev/zero");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.entries.empty());
}
#endif

// Whether the dictionary was read whole decides whether a check can be
// trusted: a missing file is an empty dictionary, anything else short of the
// whole file is a failure.
TEST(DictFile, ReadTellsWhetherTheFileWasReadWhole) {
    TempDir dir;
    const std::string sample = ReadFileBytes(TOVLIN_EXAMPLES "/dict.dat");
    ASSERT_GT(sample.size(), 20u);
#ifndef _WIN32
    std::filesystem::create_symlink("nowhere.dat", dir.Path() / "dangling.dat");
#endif
    std::filesystem::create_directory(dir.Path() / "folder.dat");
    struct Case {
        const char* name;
        std::string path;
        DictFileState state;
    };
    const Case cases[] = {
        {"whole", dir.Write("whole.dat", sample), DictFileState::Whole},
        {"missing", dir.File("missing.dat"), DictFileState::Missing},
#ifndef _WIN32
        {"link to nothing", dir.File("dangling.dat"), DictFileState::Missing},
#endif
        {"first 20 bytes", dir.Write("cut.dat", sample.substr(0, 20)), DictFileState::Partial},
        {"empty", dir.Write("empty.dat", ""), DictFileState::Partial},
        {"count higher than the entries", dir.Write("count.dat", LE32(3) + Entry("A") + Entry("B")),
         DictFileState::Partial},
        {"folder", dir.File("folder.dat"), DictFileState::Partial},
    };
    for (const auto& c : cases) {
        for (Waiting waiting : {Waiting::Allowed, Waiting::Never}) {
            CStringDict dict;
            EXPECT_EQ(ReadDictFile(c.path, dict, waiting), c.state) << c.name;
        }
    }
}

#ifndef _WIN32
// FIFOs exist on POSIX only.
// A FIFO as dict.dat, with or without a writer: read without waiting, it is
// no dictionary, and it never keeps the reader waiting.
TEST(DictFile, AFifoIsReadWithoutWaiting) {
    TempDir dir;
    const std::string fifo = dir.File("dict.dat");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto read = [&] {
        CStringDict dict;
        return ReadDictFile(fifo, dict, Waiting::Never) == DictFileState::Partial ? 0 : 1;
    };
    EXPECT_EQ(test::ExitCodeWithin(10, read), 0) << "without a writer (-1: it waited)";
    const int writer = ::open(fifo.c_str(), O_RDWR);  // holds the FIFO open, writes nothing
    ASSERT_GE(writer, 0);
    EXPECT_EQ(test::ExitCodeWithin(10, read), 0) << "with a silent writer (-1: it waited)";
    ::close(writer);
}
#endif

// 2^32 - 1 entries claimed, each an empty string of one byte: the memory a
// load takes stays within a small multiple of the file's size.
TEST(DictFile, CountlessEmptyEntriesTakeBoundedMemory) {
    TempDir dir;
    const std::size_t size = 8u << 20;
    const std::string path = dir.Write("dict.dat", LE32(0xFFFFFFFF) + std::string(size - 4, '\0'));
    CStringDict dict;
    test::HeapProbe heap;
    EXPECT_EQ(ReadDictFile(path, dict), DictFileState::Partial);
    EXPECT_LE(heap.PeakGrowth(), 4 * size + (17u << 20));
}

// What one copy of the program changed, carried over to what another has
// written since: additions and removals of both stay.
TEST(DictFile, ApplyDictChanges) {
    /// Entries as stored: no trimming, no casing, repeats kept.
    auto stored = [](std::initializer_list<const char*> entries) {
        CStringDict dict;
        for (const char* e : entries) dict.AppendAsStored(e);
        return dict;
    };
    struct Case {
        const char* name;
        CStringDict asRead, mine, now;
        std::vector<std::string> result;
    };
    const Case cases[] = {
        {"nothing changed anywhere", stored({"A", "B"}), stored({"A", "B"}), stored({"A", "B"}), {"A", "B"}},
        {"only the other changed", stored({"A", "B"}), stored({"A", "B"}), stored({"B", "C"}), {"B", "C"}},
        {"both added", stored({"A"}), stored({"A", "M"}), stored({"A", "N"}), {"A", "N", "M"}},
        {"both added the same", stored({"A"}), stored({"A", "M"}), stored({"A", "M"}), {"A", "M"}},
        {"mine removed, the other added", stored({"A", "B"}), stored({"B"}), stored({"A", "B", "N"}), {"B", "N"}},
        {"both removed", stored({"A", "B", "C"}), stored({"B", "C"}), stored({"A", "B"}), {"B"}},
        {"mine sorted: the order of now stays",
         stored({"B", "A"}),
         stored({"A", "B", "M"}),
         stored({"B", "A", "N"}),
         {"B", "A", "N", "M"}},
        {"the other removed what mine kept", stored({"A", "B"}), stored({"A", "B", "M"}), stored({"B"}), {"B", "M"}},
        {"mine cleared", stored({"A", "B"}), stored({}), stored({"A", "B", "N"}), {"N"}},
        {"entries as stored",
         stored({"a ", "a ", "B"}),
         stored({"a ", "a ", "B", "x"}),
         stored({"a ", "a ", "B"}),
         {"a ", "a ", "B", "x"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplyDictChanges(c.asRead, c.mine, c.now).Entries(), c.result) << c.name;
    }
}

TEST(DictFile, SaveReplacesTheWholeFile) {
    TempDir dir;
    const std::string path = dir.Write("dict.dat", std::string(1000, 'x'));
    SaveDictFile(path, Dict({"Указ"}));
    EXPECT_EQ(ReadFileBytes(path), LE32(1) + Entry(Cp1251("УКАЗ")));
    SaveDictFile(path, CStringDict());
    EXPECT_EQ(ReadFileBytes(path), LE32(0));
    // Nothing else is left in the folder.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) (void)e, ++files;
    EXPECT_EQ(files, 1);
}

TEST(DictFile, SaveIntoAMissingFolderFails) {
    TempDir dir;
    EXPECT_THROW(SaveDictFile(dir.File("missing/dict.dat"), Dict({"Указ"})), IoError);
}

// Root may write any file: one without any write permission is refused all
// the same.
TEST(DictFile, SaveRefusesAWriteProtectedFileAlsoForRoot) {
    TempDir dir;
    const std::string old = LE32(1) + Entry("OLD");
    const std::string path = dir.Write("dict.dat", old);
    ::chmod(path.c_str(), 0444);
    EXPECT_THROW(SaveDictFile(path, Dict({"Указ"})), IoError);
    EXPECT_EQ(ReadFileBytes(path), old);
}

#ifndef _WIN32
// Symbolic links on Windows need a privilege that users lack.
// The dict.dat ends up where a symbolic link points, in the layout it
// always had; the link stays.
TEST(DictFile, SaveThroughALinkKeepsTheLink) {
    TempDir dir;
    const std::string target = dir.Write("shared.dat", LE32(0));
    std::filesystem::create_symlink("shared.dat", dir.Path() / "dict.dat");
    test::FaultyCalls shortWrites(test::FaultyCalls::Fault::ShortWrites);
    SaveDictFile(dir.File("dict.dat"), Dict({"Указ", "Приказ"}), shortWrites);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "dict.dat"));
    EXPECT_EQ(Hex(ReadFileBytes(target)), Hex(LE32(2) + Entry(Cp1251("УКАЗ")) + Entry(Cp1251("ПРИКАЗ"))));
}
#endif

#ifndef _WIN32
// Permission bits of folders and files, and becoming another user, are
// POSIX's; Windows keeps access lists that these tests cannot set up.
enum Outcome { kKept = 0, kReplaced = 1, kThrewButChanged = 2, kPermissionsIgnored = 3, kNoUser = 4 };

/// Runs `body` where file permissions hold: directly for an ordinary user, and
/// for root in a child process that has become the user "nobody" (65534).
int WithPermissionsEnforced(const std::function<int()>& body) {
    if (::geteuid() != 0) return body();
    const pid_t pid = ::fork();
    if (pid < 0) return kNoUser;
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(kNoUser);
        ::_exit(body());
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return kNoUser;
    return WEXITSTATUS(status);
}

/// Tries to save over `path`, which holds `old` and must stay so. `newFile`
/// names a file to try creating first; without it, `path` is tried for writing.
int TrySave(const std::string& path, const std::string& old, const std::string& newFile = {}) {
    const int fd = newFile.empty() ? ::open(path.c_str(), O_WRONLY) : ::open(newFile.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd >= 0) {
        ::close(fd);
        if (!newFile.empty()) std::remove(newFile.c_str());
        return kPermissionsIgnored;
    }
    try {
        SaveDictFile(path, Dict({"Указ"}));
    } catch (const IoError&) {
        return ReadFileBytes(path) == old ? kKept : kThrewButChanged;
    }
    return kReplaced;
}

void ExpectKept(int outcome) {
    if (outcome == kPermissionsIgnored || outcome == kNoUser) GTEST_SKIP() << "permissions are not enforced here";
    EXPECT_EQ(outcome, kKept) << (outcome == kReplaced ? "the file was replaced" : "IoError, but the file changed");
}

TEST(DictFile, SaveIntoAReadOnlyFolderKeepsTheOldFile) {
    TempDir dir;
    const std::string old = LE32(1) + Entry("OLD");
    const std::string path = dir.Write("dict.dat", old);
    ::chmod(path.c_str(), 0666);
    ::chmod(dir.Path().c_str(), 0555);
    ExpectKept(WithPermissionsEnforced([&] { return TrySave(path, old, dir.File("probe")); }));
}

// A dict.dat that may be written but not read is kept whole before it is
// replaced: a second name for it needs no read permission.
TEST(DictFile, AnUnreadableFileIsKeptBesideIt) {
    TempDir dir;
    const std::string old = LE32(1) + Entry("OLD");
    const std::string path = dir.Write("dict.dat", old);
    ::chmod(dir.Path().c_str(), 0777);
    if (::geteuid() == 0 && ::chown(path.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "no user nobody";
    ::chmod(path.c_str(), 0200);
    const int outcome = WithPermissionsEnforced([&] {
        if (::open(path.c_str(), O_RDONLY) >= 0) return int{kPermissionsIgnored};
        CStringDict dict;
        if (ReadDictFile(path, dict) != DictFileState::Partial) return 10;
        try {
            if (KeepCopyBeside(path) != path + ".bak") return 11;
            SaveDictFile(path, Dict({"Указ"}));
        } catch (const IoError&) {
            return 12;
        }
        return int{kKept};
    });
    if (outcome == kPermissionsIgnored || outcome == kNoUser) GTEST_SKIP() << "permissions are not enforced here";
    ASSERT_EQ(outcome, kKept);
    EXPECT_EQ(ReadFileBytes(path + ".bak"), old);
    EXPECT_EQ(ReadFileBytes(path), LE32(1) + Entry(Cp1251("УКАЗ")));
}

TEST(DictFile, SaveOverAReadOnlyFileKeepsIt) {
    TempDir dir;
    const std::string old = LE32(1) + Entry("OLD");
    const std::string path = dir.Write("dict.dat", old);
    ::chmod(path.c_str(), 0444);
    ::chmod(dir.Path().c_str(), 0777);
    ExpectKept(WithPermissionsEnforced([&] { return TrySave(path, old); }));
}
#endif

// The dictionary the program starts from is what the dictionary editor makes
// of its list of kinds: each kind imported (trimmed, upper case, code page
// 1251) and the list sorted, as after adding kinds one by one.
TEST(DictFile, StarterDictionaryIsItsListImported) {
    std::istringstream list(ReadFileBytes(TOVLIN_RES "/starter/kinds.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(list, line);) lines.push_back(Cp1251(line));
    CStringDict expected;
    ImportedLines imported;
    for (const std::string& line : lines) imported.Append(NormalizeImportLine(line));
    ASSERT_TRUE(AddImportedLines(expected, imported));
    expected.Sort();
    EXPECT_EQ(expected.GetCount(), static_cast<int>(lines.size())) << "a kind listed twice";

    CStringDict starter;
    ASSERT_EQ(ReadDictFile(TOVLIN_RES "/starter/dict.dat", starter), DictFileState::Whole);
    EXPECT_EQ(starter.Entries(), expected.Entries());
    EXPECT_EQ(Hex(ReadFileBytes(TOVLIN_RES "/starter/dict.dat")), Hex(DictFileBytes(expected)));
    for (const char* kind :
         {"ЗАКОН", "УКАЗ", "ПОСТАНОВЛЕНИЕ", "ПРИКАЗ", "ПИСЬМО", "ИНФОРМАЦИОННОЕ ПИСЬМО", "МЕТОДИЧЕСКИЕ РЕКОМЕНДАЦИИ"})
        EXPECT_FALSE(starter.IsNew(Cp1251(kind))) << kind;
}

}  // namespace
}  // namespace tovlin
