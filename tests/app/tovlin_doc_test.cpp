// The document: dict.dat read at construction and written at destruction.
// Its error counter is the scan's, tested with File > Open.
#include "tests/support/main_window_test.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>      // open
#include <linux/fs.h>   // FS_IOC_SETFLAGS, FS_IMMUTABLE_FL
#include <sys/ioctl.h>  // ioctl
#include <sys/stat.h>   // mkfifo
#include <unistd.h>     // alarm
#endif

#include <wx/stdpaths.h>

#include "dict/dict_file.h"
#include "dict/string_dict.h"
#include "platform/exe_path.h"
#include "platform/io.h"
#include "tests/support/doc_test_util.h"
#include "tests/support/system_install.h"
#include "tests/support/test_text.h"

namespace tovlin::test {
namespace {

namespace fs = std::filesystem;

const char kSaveFailed[] = "Ошибка сохранения файла служебных данных!";

std::string DictBytes(std::initializer_list<const char*> utf8Entries) {
    CStringDict dict;
    for (const char* e : utf8Entries) dict.Add(Cp1251(e));
    return DictFileBytes(dict);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    FileSink sink(path);
    sink.Write(bytes);
    sink.Close();
}

std::vector<std::string> ReadDict(const std::string& path) {
    CStringDict dict;
    EXPECT_TRUE(LoadDictFile(path, dict)) << path;
    return dict.Entries();
}

/// Makes a folder refuse new names, also to root, or takes that back.
/// Returns false where the file system has no such flag.
bool SetImmutable(const fs::path& folder, bool on) {
#ifdef _WIN32
    // A folder's read-only attribute does not stop new files on Windows.
    (void)folder, (void)on;
    return false;
#else
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
#endif
}

class AppDoc : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.File("dict.dat");
    MessageCapture recorder;

    /// Sets the file's time far into the past, so that any write shows.
    void Age(const std::string& file) {
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 10));
    }
};

TEST_F(AppDoc, DictionaryLivesBesideTheRealExecutable) {
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.Path());
    const std::string expected = PathBeside(ExecutablePath(), "dict.dat");
    const bool existed = fs::exists(expected);
    {
        CTovlinDoc doc;
        EXPECT_EQ(doc.GetDictPath(), expected);
#ifdef _WIN32
        EXPECT_EQ(PathFromUtf8(doc.GetDictPath()).parent_path(),
                  PathFromUtf8(wxStandardPaths::Get().GetExecutablePath().utf8_string()).parent_path());
#else
        EXPECT_EQ(fs::path(doc.GetDictPath()).parent_path(), fs::canonical("/proc/self/exe").parent_path());
#endif
        EXPECT_FALSE(doc.IsDictionaryChanged());
        EXPECT_FALSE(doc.IsScanning());
        EXPECT_EQ(doc.GetErrorCount(), 0);
    }
    fs::current_path(cwd);
    // Unchanged, so nothing was written beside the test program.
    EXPECT_EQ(fs::exists(expected), existed);
    EXPECT_TRUE(recorder.messages.empty());
}

// A system-wide install: the program's folder cannot be written, so the
// dictionary lives in the user's data folder, starting from the one beside
// the program. What lies beside the program is never written.
TEST_F(AppDoc, SystemWideInstallKeepsTheDictionaryInTheUsersDataFolder) {
    fs::create_directories(dir.File("usr/bin"));
    const std::string beside = dir.File("usr/bin/dict.dat");
    WriteFile(beside, DictBytes({"Письмо"}));
    Age(beside);
    const auto besideTime = fs::last_write_time(beside);
    SystemInstall install(dir.File("usr/bin/tovlin"), dir.File("data"));
    const std::string own = install.OwnDict();

    {
        CTovlinDoc doc;
        EXPECT_EQ(doc.GetDictPath(), own);
        EXPECT_EQ(doc.GetDictionary().Entries(), Cp1251Lines({"ПИСЬМО"}))
            << "the starting dictionary beside the program";
        EXPECT_FALSE(fs::exists(dir.File("data/tovlin"))) << "nothing is made before a change";
        test::ChangeDictionary(doc, [&](CStringDict& dict) { dict.Add(Cp1251("Указ")); });
        doc.SaveModified();
    }
    EXPECT_EQ(ReadDict(own), Cp1251Lines({"ПИСЬМО", "УКАЗ"}));
    EXPECT_EQ(fs::last_write_time(beside), besideTime);

    {
        CTovlinDoc doc;
        EXPECT_EQ(doc.GetDictionary().Entries(), Cp1251Lines({"ПИСЬМО", "УКАЗ"})) << "the user's own from now on";
    }
    EXPECT_TRUE(recorder.messages.empty());

    // A starting dictionary that is cut short is read as far as it goes; the
    // save goes to the user's folder and leaves it alone.
    fs::remove_all(dir.File("data"));
    const std::string whole = DictBytes({"Письмо", "Закон"});
    WriteFile(beside, whole.substr(0, whole.size() - 2));
    {
        CTovlinDoc doc;
        EXPECT_EQ(doc.GetDictionary().Entries(), Cp1251Lines({"ПИСЬМО"}));
        doc.SetDictionary(doc.GetDictionary());
        doc.SaveModified();
    }
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(ReadDict(own), Cp1251Lines({"ПИСЬМО"}));
    EXPECT_FALSE(fs::exists(beside + ".bak"));
    EXPECT_EQ(ReadWholeFile(beside), whole.substr(0, whole.size() - 2));

    // A data folder that cannot be made is the failed write of the design.
    fs::remove_all(dir.File("data"));
    WriteFile(dir.File("data"), "a file where the folder should be");
    {
        CTovlinDoc doc;
        doc.SetDictionary(doc.GetDictionary());
        doc.SaveModified();
    }
    EXPECT_EQ(recorder.messages.size(), 1u);
}

TEST_F(AppDoc, DictionaryIsWrittenAtTheEndOnlyWhenChanged) {
    struct Case {
        const char* name;
        bool fileBefore;
        std::function<void(CTovlinDoc&)> edit;  // empty: no change
        std::vector<std::string> after;         // empty with !fileBefore: no file
    };
    const Case cases[] = {
        {"first start, no edit", false, {}, {}},
        {"first start, one edit", false,
         [](CTovlinDoc& d) { test::ChangeDictionary(d, [&](CStringDict& dict) { dict.Add(Cp1251("Приказ")); }); },
         Cp1251Lines({"ПРИКАЗ"})},
        {"existing file, no edit", true, {}, Cp1251Lines({"ПИСЬМО", "УКАЗ"})},
        {"existing file, two edits", true,
         [](CTovlinDoc& d) {
             test::ChangeDictionary(d, [&](CStringDict& dict) { dict.Add(Cp1251("Закон")); });
             test::ChangeDictionary(d, [&](CStringDict& dict) { dict.RemoveAt(0); });
             test::ChangeDictionary(d, [&](CStringDict& dict) { dict.Add(Cp1251("ёлка")); });
         },
         Cp1251Lines({"УКАЗ", "ЗАКОН", "ЁЛКА"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        if (c.fileBefore) {
            WriteFile(path, DictBytes({"Письмо", "Указ"}));
            Age(path);
        }
        const auto timeBefore = c.fileBefore ? fs::last_write_time(path) : fs::file_time_type{};
        auto doc = std::make_unique<CTovlinDoc>(path);
        EXPECT_EQ(doc->GetDictionary().Entries(),
                  c.fileBefore ? Cp1251Lines({"ПИСЬМО", "УКАЗ"}) : std::vector<std::string>{});
        if (c.edit) c.edit(*doc);
        // Nothing is written before the window closes.
        EXPECT_EQ(fs::exists(path), c.fileBefore);
        if (c.fileBefore) {
            EXPECT_EQ(fs::last_write_time(path), timeBefore);
        }
        EXPECT_EQ(doc->SaveModified(), true);
        // Once: a second call finds nothing changed and writes nothing.
        if (c.edit) Age(path);
        const auto timeSaved = fs::exists(path) ? fs::last_write_time(path) : fs::file_time_type{};
        EXPECT_TRUE(doc->SaveModified());
        if (fs::exists(path)) {
            EXPECT_EQ(fs::last_write_time(path), timeSaved);
        }
        doc.reset();

        if (!c.fileBefore && !c.edit) {
            EXPECT_FALSE(fs::exists(path));
        } else {
            EXPECT_EQ(ReadDict(path), c.after);
            if (c.fileBefore && !c.edit) {
                EXPECT_EQ(fs::last_write_time(path), timeBefore);
            }
        }
        EXPECT_TRUE(recorder.messages.empty());
    }
}

TEST_F(AppDoc, FailedWriteGivesOneMessageAndKeepsTheOldFile) {
    const std::string oldBytes = DictBytes({"Старый"});
    struct Case {
        const char* name;
        std::function<std::string()> prepare;  // returns the dict.dat path to use
        bool oldFileThere;
    };
    const Case cases[] = {
        {"read-only dict.dat",
         [&] {
             WriteFile(path, oldBytes);
             fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             return path;
         },
         true},
        {"folder that takes no new file",
         [&] {
             WriteFile(path, oldBytes);
             // Root ignores the folder's permissions; an immutable folder
             // refuses it all the same, where the file system has the flag.
             fs::permissions(dir.Path(), fs::perms::owner_read | fs::perms::owner_exec);
#ifdef _WIN32
             return std::string();
#else
             if (::geteuid() == 0 && !SetImmutable(dir.Path(), true)) return std::string();
             return path;
#endif
         },
         true},
        {"missing folder", [&] { return dir.File("gone/dict.dat"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.messages.clear();
        const std::string target = c.prepare();
        if (target.empty()) continue;  // the fault cannot be made here
        {
            CTovlinDoc doc(target);
            test::ChangeDictionary(doc, [&](CStringDict& dict) { dict.Add(Cp1251("Новый")); });
            EXPECT_FALSE(doc.SaveModified());
        }
        EXPECT_EQ(recorder.messages, (std::vector<MessageCapture::Message>{{kSaveFailed, MsgIcon::Error}}));
        if (c.oldFileThere) {
            EXPECT_EQ(ReadWholeFile(target), oldBytes);
        } else {
            EXPECT_FALSE(fs::exists(target));
        }
        SetImmutable(dir.Path(), false);
        fs::permissions(dir.Path(), fs::perms::owner_all);
        // Windows removes no read-only file.
        std::error_code ignored;
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, ignored);
        fs::remove(path);
    }
}

TEST_F(AppDoc, DamagedDictionaryLoadsSilentlyUpToTheDamage) {
    const std::string whole = DictBytes({"Приказ", "Письмо", "Указ"});
    // A count of 5 where only three entries follow.
    std::string countTooHigh = whole;
    countTooHigh[0] = 5;
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> loaded;
    };
    const Case cases[] = {
        {"whole", whole, Cp1251Lines({"ПРИКАЗ", "ПИСЬМО", "УКАЗ"})},
        {"cut inside the last entry", whole.substr(0, whole.size() - 2), Cp1251Lines({"ПРИКАЗ", "ПИСЬМО"})},
        {"cut inside the count", whole.substr(0, 2), {}},
        {"empty file", "", {}},
        {"count higher than the entries", countTooHigh, Cp1251Lines({"ПРИКАЗ", "ПИСЬМО", "УКАЗ"})},
        {"not a dictionary", "hello, world", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path, c.bytes);
        {
            CTovlinDoc doc(path);
            EXPECT_EQ(doc.GetDictionary().Entries(), c.loaded);
            EXPECT_FALSE(doc.IsDictionaryChanged());
        }
        // Unchanged, so the damaged file stays as it was.
        EXPECT_EQ(ReadWholeFile(path), c.bytes);
    }
    EXPECT_TRUE(recorder.messages.empty());
}

// Loading stays silent, but what it could not read is not thrown away: the
// first save keeps the old bytes beside the new file.
TEST_F(AppDoc, DictionaryNotReadWholeIsKeptBeforeTheFirstSave) {
    const std::string whole = DictBytes({"Приказ", "Письмо", "Указ"});
    std::string countTooHigh = whole;
    countTooHigh[0] = 5;
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // none: no dict.dat
        bool kept;
    };
    const Case cases[] = {
        {"cut short", whole.substr(0, 20), true},
        {"count higher than the entries", countTooHigh, true},
        {"not a dictionary", std::string("hello, world"), true},
        {"whole", whole, false},
        {"missing", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path);
        fs::remove(path + ".bak");
        if (c.bytes) WriteFile(path, *c.bytes);
        {
            CTovlinDoc doc(path);
            test::ChangeDictionary(doc, [&](CStringDict& dict) { dict.Add(Cp1251("Новый")); });
            EXPECT_FALSE(fs::exists(path + ".bak")) << "kept before any save";
            doc.SaveModified();
        }
        EXPECT_TRUE(recorder.messages.empty());
        const std::vector<std::string> saved = ReadDict(path);
        ASSERT_FALSE(saved.empty());
        EXPECT_EQ(saved.back(), Cp1251("НОВЫЙ"));
        if (c.kept) {
            ASSERT_TRUE(fs::exists(path + ".bak"));
            EXPECT_EQ(ReadWholeFile(path + ".bak"), *c.bytes);
        } else {
            EXPECT_FALSE(fs::exists(path + ".bak"));
        }
    }
}

#ifndef _WIN32
// FIFOs exist on POSIX only.
// A FIFO in the place of dict.dat, with a writer that never writes or with
// none: the document comes up at once with an empty dictionary.
TEST_F(AppDoc, AFifoAsDictionaryDoesNotHoldUpStartUp) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    for (const bool withWriter : {false, true}) {
        SCOPED_TRACE(withWriter ? "silent writer" : "no writer");
        const int writer = withWriter ? ::open(path.c_str(), O_RDWR) : -1;
        ::alarm(60);  // a load that waits ends the test program here
        {
            CTovlinDoc doc(path);
            EXPECT_EQ(doc.GetDictionary().GetCount(), 0);
        }
        ::alarm(0);
        if (writer >= 0) ::close(writer);
    }
    EXPECT_TRUE(recorder.messages.empty());
}
#endif

// Two copies of the program at once: each saves only its own changes over
// what the other has written since it read dict.dat, so neither copy's
// additions or removals are lost.
TEST_F(AppDoc, TwoCopiesKeepEachOthersChanges) {
    // The window writes dict.dat when it closes.
    auto close = [](std::unique_ptr<CTovlinDoc>& doc) {
        doc->SaveModified();
        doc.reset();
    };
    WriteFile(path, DictBytes({"Письмо", "Приказ", "Указ"}));
    auto first = std::make_unique<CTovlinDoc>(path);
    auto second = std::make_unique<CTovlinDoc>(path);
    ChangeDictionary(*first, [](CStringDict& dict) {
        dict.Add(Cp1251("Закон"));
        dict.RemoveAt(0);  // ПИСЬМО
    });
    ChangeDictionary(*second, [](CStringDict& dict) {
        dict.Add(Cp1251("Акт"));
        dict.RemoveAt(2);  // УКАЗ
        dict.Sort();
    });
    close(first);
    EXPECT_EQ(ReadDict(path), Cp1251Lines({"ПРИКАЗ", "УКАЗ", "ЗАКОН"}));
    close(second);
    EXPECT_EQ(ReadDict(path), Cp1251Lines({"ПРИКАЗ", "ЗАКОН", "АКТ"}));

    // A third copy that read the file before both and changed nothing of what
    // they changed keeps their work too; what it removed itself goes.
    WriteFile(path, DictBytes({"Приказ"}));
    auto third = std::make_unique<CTovlinDoc>(path);
    auto fourth = std::make_unique<CTovlinDoc>(path);
    ChangeDictionary(*fourth, [](CStringDict& dict) { dict.Add(Cp1251("Письмо")); });
    close(fourth);
    ChangeDictionary(*third, [](CStringDict& dict) { dict.RemoveAll(); });
    close(third);
    EXPECT_EQ(ReadDict(path), Cp1251Lines({"ПИСЬМО"}));

    // A copy alone writes its whole list, in its own order, as before.
    WriteFile(path, DictBytes({"Указ", "Акт"}));
    auto alone = std::make_unique<CTovlinDoc>(path);
    ChangeDictionary(*alone, [](CStringDict& dict) {
        dict.Add(Cp1251("Закон"));
        dict.Sort();
    });
    close(alone);
    EXPECT_EQ(ReadDict(path), Cp1251Lines({"АКТ", "ЗАКОН", "УКАЗ"}));
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(AppDoc, NewDocumentKeepsTheDictionary) {
    WriteFile(path, DictBytes({"Приказ"}));
    CTovlinDoc doc(path);
    EXPECT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetDictionary().Entries(), Cp1251Lines({"ПРИКАЗ"}));
    EXPECT_EQ(doc.GetErrorCount(), 0);
    EXPECT_FALSE(doc.IsDictionaryChanged());
}

}  // namespace
}  // namespace tovlin::test
