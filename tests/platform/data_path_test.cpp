/*
 * Checks the rules that choose where the dictionary is kept and where it is first read from, how
 * program files are found and how the folders for a new file are made. The table tests describe a
 * machine in a row, copy the row into a fake of the system calls, pass the fake to the locating
 * function and compare the result. One test goes through the process-wide installed calls instead,
 * and has to put the earlier ones back. The last two work on the real system and in temporary
 * folders. The path rules are tested separately for Windows, where separators and user folders
 * differ.
 */
#include "platform/data_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include <sys/stat.h>  // stat

#include "tests/support/temp_dir.h"

namespace tovlin {
namespace {

namespace fs = std::filesystem;

/// A made-up machine: the executable's path, the folders that can be written,
/// the files that exist and the environment.
class FakeCalls : public DataPathCalls {
public:
    // With these defaults no folder can be written and no file exists, so an untouched fake acts
    // as an installed copy without a dictionary. Tests set the fields directly, also between two
    // calls on the same fake.
    std::string exe = "/usr/bin/tovlin";
    std::set<std::string> writable;
    std::set<std::string> existing;
    std::map<std::string, std::string> env;
    std::string passwdHome = "/home/from-passwd";
    std::vector<std::string> programFolders;

    std::string ExecutablePath() const override { return exe; }
    // The match is on the exact string: "/usr/bin" in the set does not answer for "/usr/bin/" or
    // for a folder inside it.
    bool CanWrite(const std::string& folder) const override { return writable.count(folder) != 0; }
    bool Exists(const std::string& path) const override { return existing.count(path) != 0; }
    // An unset variable gives nullopt, while one set to "" gives an empty string, so a row can
    // describe either state.
    std::optional<std::string> Env(const char* name) const override {
        const auto it = env.find(name);
        if (it == env.end()) return std::nullopt;
        return it->second;
    }
    std::string SystemUserFolder() const override { return passwdHome; }
    std::vector<std::string> SystemProgramFolders() const override { return programFolders; }
};

// Linux's folders and environment; Windows has its own case below.
#ifndef _WIN32
TEST(DataPath, WhereTheDictionaryLives) {
    struct Case {
        const char* name;
        std::set<std::string> writable;
        std::set<std::string> existing;
        std::map<std::string, std::string> env;
        std::string passwdHome;
        // Filled in the order path, source, beside: {own, beside, false} means the dictionary is
        // kept in the user's folder but read from the program's folder this time.
        DictLocation expected;
    };
    // Both variables are set here, so a result under /x/data also shows that XDG_DATA_HOME wins
    // over HOME.
    const std::map<std::string, std::string> xdg{{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/u"}};
    const std::map<std::string, std::string> home{{"HOME", "/home/u"}};
    const std::string beside = "/usr/bin/dict.dat";
    const std::string own = "/x/data/tovlin/dict.dat";
    // HOME is only the base: ".local/share" is added before the program's folder, while
    // XDG_DATA_HOME already names the data folder and gets "tovlin" alone.
    const std::string ownInHome = "/home/u/.local/share/tovlin/dict.dat";
    const Case cases[] = {
        {"a copy in a folder the user can write", {"/usr/bin"}, {}, xdg, "/p", {beside, beside, true}},
        {"writable folder, even with a user dictionary", {"/usr/bin"}, {own}, xdg, "/p", {beside, beside, true}},
        {"system install, first start: read the one beside", {}, {beside}, xdg, "/p", {own, beside, false}},
        {"system install, user has one", {}, {beside, own}, xdg, "/p", {own, own, false}},
        {"no XDG_DATA_HOME: ~/.local/share", {}, {}, home, "/p", {ownInHome, beside, false}},
        {"empty XDG_DATA_HOME", {}, {}, {{"XDG_DATA_HOME", ""}, {"HOME", "/home/u"}}, "/p", {ownInHome, beside, false}},
        {"relative XDG_DATA_HOME is ignored",
         {},
         {},
         {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/u"}},
         "/p",
         {ownInHome, beside, false}},
        {"no HOME: the user database's home",
         {},
         {},
         {},
         "/home/pw",
         {"/home/pw/.local/share/tovlin/dict.dat", beside, false}},
        {"no home anywhere: beside, as the design has it", {}, {}, {}, "", {beside, beside, true}},
    };
    for (const auto& c : cases) {
        // A new fake for each row keeps one row's files and variables out of the next.
        FakeCalls calls;
        calls.writable = c.writable;
        calls.existing = c.existing;
        calls.env = c.env;
        // Rows that have a usable variable pass "/p" here, so a result under /p would show that
        // the user database was asked too early.
        calls.passwdHome = c.passwdHome;
        const DictLocation got = LocateDictFile(calls);
        EXPECT_EQ(got.path, c.expected.path) << c.name;
        EXPECT_EQ(got.source, c.expected.source) << c.name;
        EXPECT_EQ(got.beside, c.expected.beside) << c.name;
    }
}

// A user without a dictionary of their own starts from the one that comes
// with the program: beside it, or in the installed data folder; a program in
// a system program folder is an installed copy even where it could write.
TEST(DataPath, InstalledCopiesAndTheDictionaryTheyStartFrom) {
    struct Case {
        const char* name;
        // Kept apart from the writable folders because it overrules them: with "/usr" listed, a
        // writable "/usr/bin" still counts as installed.
        std::vector<std::string> programFolders;
        std::set<std::string> writable;
        std::set<std::string> existing;
        DictLocation expected;
    };
    const std::string beside = "/usr/bin/dict.dat";
    const std::string shared = "/usr/share/tovlin/dict.dat";
    const std::string own = "/x/data/tovlin/dict.dat";
    // Program folders are compared by whole path components. "/usr/bin/" matches "/usr/bin"
    // despite the slash at its end, but "/us" and "/usr/b" do not, although "/usr/bin" begins with
    // both as text.
    const Case cases[] = {
        {"starts from the shared one", {}, {}, {shared}, {own, shared, false}},
        {"the one beside comes first", {}, {}, {beside, shared}, {own, beside, false}},
        {"the user's own comes before both", {}, {}, {own, beside, shared}, {own, own, false}},
        {"none at all: the name beside", {}, {}, {}, {own, beside, false}},
        {"a program folder that can be written", {"/usr"}, {"/usr/bin"}, {shared}, {own, shared, false}},
        {"the program folder itself", {"/usr/bin/"}, {"/usr/bin"}, {}, {own, beside, false}},
        {"a folder that only begins like one", {"/us", "/usr/b"}, {"/usr/bin"}, {}, {beside, beside, true}},
    };
    for (const auto& c : cases) {
        FakeCalls calls;
        calls.programFolders = c.programFolders;
        calls.writable = c.writable;
        calls.existing = c.existing;
        // The user's folder is the same in every row, so only the program folders, write access
        // and existing files decide the outcome.
        calls.env = {{"XDG_DATA_HOME", "/x/data"}};
        const DictLocation got = LocateDictFile(calls);
        EXPECT_EQ(got.path, c.expected.path) << c.name;
        EXPECT_EQ(got.source, c.expected.source) << c.name;
        EXPECT_EQ(got.beside, c.expected.beside) << c.name;
    }
}

TEST(DataPath, ProgramFilesBesideOrInTheInstalledDataFolder) {
    struct Case {
        const char* exe;
        std::set<std::string> existing;
        const char* expected;
    };
    // The data folder is found by replacing the final "bin" with "share/tovlin": /opt/t/bin/tovlin
    // leads to /opt/t/share/tovlin. For /bin/tovlin the parent is the root, and the result must
    // begin with one slash, not two.
    const Case cases[] = {
        {"/usr/bin/tovlin", {"/usr/bin/tovlin.htb", "/usr/share/tovlin/tovlin.htb"}, "/usr/bin/tovlin.htb"},
        {"/usr/bin/tovlin", {"/usr/share/tovlin/tovlin.htb"}, "/usr/share/tovlin/tovlin.htb"},
        {"/opt/t/bin/tovlin", {"/opt/t/share/tovlin/tovlin.htb"}, "/opt/t/share/tovlin/tovlin.htb"},
        {"/bin/tovlin", {"/share/tovlin/tovlin.htb"}, "/share/tovlin/tovlin.htb"},
        // Only an executable in a "bin" folder has an installed data folder.
        {"/opt/t/tovlin", {"/opt/share/tovlin/tovlin.htb"}, "/opt/t/tovlin.htb"},
        {"/usr/bin/tovlin", {}, "/usr/bin/tovlin.htb"},
    };
    for (const auto& c : cases) {
        FakeCalls calls;
        calls.exe = c.exe;
        calls.existing = c.existing;
        // When the file is in neither place the answer is still the path beside the executable,
        // not an empty string, so callers have to cope with a path that does not exist.
        EXPECT_EQ(FindProgramFile("tovlin.htb", calls), c.expected) << c.exe;
    }
}

#else
TEST(DataPath, WhereTheDictionaryLives) {
    FakeCalls calls;
    calls.exe = "C:\\Program Files\\Tovlin\\tovlin.exe";
    // On Windows this stands for the application data folder, so "Tovlin" follows it directly,
    // without ".local/share".
    calls.passwdHome = "C:\\Users\\u\\AppData\\Roaming";
    const DictLocation installed = LocateDictFile(calls);
    EXPECT_EQ(installed.path, "C:\\Users\\u\\AppData\\Roaming\\Tovlin\\dict.dat");
    EXPECT_EQ(installed.source, "C:\\Program Files\\Tovlin\\dict.dat");
    // No program folders are listed in this test, so write access alone turns the same machine
    // from an installed copy into a portable one.
    calls.writable = {"C:\\Program Files\\Tovlin"};
    EXPECT_EQ(LocateDictFile(calls).path, "C:\\Program Files\\Tovlin\\dict.dat") << "a portable copy";
}

// Installed in Program Files, the program keeps the user's dictionary in the
// application data folder even when it could write its own folder, as an
// administrator or Wine's user can.
TEST(DataPath, ProgramFilesIsAnInstalledCopyEvenWhereItCanBeWritten) {
    struct Case {
        const char* exe;
        std::vector<std::string> programFolders;
        bool beside;
    };
    // Case and a closing backslash make no difference to the match. "C:\Program Files" must not
    // match "C:\Program Files (x86)", which merely begins with the same text, so that row expects
    // a portable copy.
    const Case cases[] = {
        {"C:\\Program Files\\Tovlin\\tovlin.exe", {"C:\\Program Files", "C:\\Program Files (x86)"}, false},
        {"c:\\program files\\Tovlin\\tovlin.exe", {"C:\\Program Files\\"}, false},
        {"C:\\Program Files (x86)\\Tovlin\\tovlin.exe", {"C:\\Program Files"}, true},
        {"D:\\Tools\\Tovlin\\tovlin.exe", {"C:\\Program Files", "C:\\Program Files (x86)"}, true},
    };
    for (const auto& c : cases) {
        FakeCalls calls;
        calls.exe = c.exe;
        calls.programFolders = c.programFolders;
        calls.passwdHome = "C:\\Users\\u\\AppData\\Roaming";
        const std::string folder = calls.exe.substr(0, calls.exe.find_last_of("\\/"));
        // The folder can be written in every row, so only the program folders can make the result
        // an installed copy.
        calls.writable = {folder};
        const DictLocation got = LocateDictFile(calls);
        EXPECT_EQ(got.beside, c.beside) << c.exe;
        EXPECT_EQ(got.path, c.beside ? folder + "\\dict.dat" : "C:\\Users\\u\\AppData\\Roaming\\Tovlin\\dict.dat")
            << c.exe;
        EXPECT_EQ(got.source, folder + "\\dict.dat") << c.exe;
    }
}
#endif

TEST(DataPath, InstalledCallsAreTheOnesInUse) {
    FakeCalls calls;
    calls.env = {{"XDG_DATA_HOME", "/x/data"}};
    calls.passwdHome = "/x/data";  // the application data folder on Windows
    // The fake is a local object and is installed by address, so it has to be taken out again
    // before the test ends. The checks in between are EXPECTs, which let the test run on to that
    // point even when one fails.
    const DataPathCalls* previous = DataPathCalls::Install(&calls);
    EXPECT_FALSE(LocateDictFile().beside);
    // rfind with position 0 matches only at the start. The rest of the path is left open because
    // it differs between the systems.
    EXPECT_EQ(LocateDictFile().path.rfind("/x/data", 0), 0u);
    EXPECT_EQ(DataPathCalls::Install(previous), &calls);
    EXPECT_EQ(&DataPathCalls::Current(), &DataPathCalls::Current());
    EXPECT_NE(&DataPathCalls::Current(), static_cast<const DataPathCalls*>(&calls));
}

TEST(DataPath, SystemCalls) {
    test::TempDir dir;
    const DataPathCalls& system = DataPathCalls::Current();
    EXPECT_TRUE(system.CanWrite(dir.Path().string()));
    EXPECT_FALSE(system.CanWrite(dir.File("missing")));
    EXPECT_TRUE(system.Exists(dir.Path().string()));
    EXPECT_FALSE(system.Exists(dir.File("missing")));
    // stem() drops the ".exe" of Windows. The check depends on the name of the test executable and
    // must change along with it.
    EXPECT_EQ(fs::path(system.ExecutablePath()).stem(), "core_tests");
#ifdef _WIN32
    EXPECT_FALSE(system.SystemProgramFolders().empty());
#endif
    // The test program's own folder can be written: a portable copy.
    const DictLocation here = LocateDictFile(system);
    // This needs the tests to run from a writable folder outside the system's program folders.
    EXPECT_TRUE(here.beside);
    EXPECT_EQ(fs::path(here.path).parent_path(), fs::path(system.ExecutablePath()).parent_path());
}

TEST(DataPath, MakeFoldersForCreatesPrivateFolders) {
    test::TempDir dir;
    // Two levels are absent, "data" and "tovlin" inside it, so one call has to create both.
    const std::string file = dir.File("data/tovlin/dict.dat");
    ASSERT_TRUE(MakeFoldersFor(file));
    EXPECT_TRUE(fs::is_directory(dir.File("data/tovlin")));
#ifndef _WIN32
    struct stat st {};
    // An ASSERT, because after a failed stat the mode below would mean nothing.
    ASSERT_EQ(::stat(dir.File("data/tovlin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
#endif
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(MakeFoldersFor(file)) << "folders already there";

    dir.Write("plain", "a file where a folder should be");
    // "plain" is a regular file, so no folder can be made under it, and the failure comes back as
    // false.
    EXPECT_FALSE(MakeFoldersFor(dir.File("plain/tovlin/dict.dat")));
}

}  // namespace
}  // namespace tovlin
