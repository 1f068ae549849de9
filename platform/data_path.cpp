/*
 * Decides where the dictionary is read from and written to: beside the program where that folder
 * can be written, otherwise in a folder of the user's own. What is asked of the system goes mostly
 * through a DataPathCalls object, which callers can replace, so the choice can be run against
 * made-up answers. LocateDictFile makes the choice, with UserDataFolder naming the user's place
 * and FindProgramFile the copy that came with the program. MakeFoldersFor works on the real file
 * system directly and must run before a file is written into a folder that may not exist yet.
 */
#include "platform/data_path.h"

#include <cerrno>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>

#include <direct.h>  // _wmkdir
#include <shlobj.h>  // SHGetFolderPathW

#include "platform/win_unicode.h"
#else
#include <pwd.h>       // getpwuid
#include <sys/stat.h>  // stat, mkdir
#include <unistd.h>    // access
#endif

#include "platform/exe_path.h"

namespace tovlin {

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
constexpr const char* kDataFolderName = "Tovlin";
#else
constexpr char kSeparator = '/';
constexpr const char* kDataFolderName = "tovlin";
#endif
constexpr const char* kDictFileName = "dict.dat";

// Null means the system's own calls. The object is not owned and must live as long as it is
// installed; the pointer has no lock, so it should not change while other threads use it.
const DataPathCalls* g_installed = nullptr;

bool IsSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

/// The folder part of `path`, without its last separator; "" when there is none.
std::string FolderOf(const std::string& path) {
    // `cut` ends just behind the last separator: "/opt/tovlin/dict.dat" gives 12 and so
    // "/opt/tovlin", while "/dict.dat" gives 1 and "/".
    std::size_t cut = path.size();
    while (cut > 0 && !IsSeparator(path[cut - 1])) --cut;
    if (cut == 0) return {};
    // The root keeps its separator.
    return cut == 1 ? path.substr(0, 1) : path.substr(0, cut - 1);
}

std::string Join(const std::string& folder, const std::string& name) {
    // An empty folder stands for the current one; adding a separator would turn the name into a
    // path from the root.
    if (folder.empty()) return name;
    return IsSeparator(folder.back()) ? folder + name : folder + kSeparator + name;
}

#ifndef _WIN32
bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }
#endif

/// Whether `path` is `folder` or lies inside it. Windows compares without
/// regard to the case of ASCII letters, as its file system does.
bool IsInside(const std::string& path, const std::string& folder) {
    // Separators at the end are dropped so that the test after the loop finds the one in `path`. A
    // folder that is empty or nothing but separators contains no path here.
    std::size_t n = folder.size();
    while (n > 0 && IsSeparator(folder[n - 1])) --n;
    if (n == 0 || path.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char a = path[i];
        char b = folder[i];
#ifdef _WIN32
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
#endif
        if (a != b && !(IsSeparator(a) && IsSeparator(b))) return false;
    }
    // The match must end at a whole name: "C:\Program Files" does not contain "C:\Program
    // Files2\a".
    return path.size() == n || IsSeparator(path[n]);
}

bool InSystemProgramFolder(const std::string& path, const DataPathCalls& calls) {
    for (const std::string& folder : calls.SystemProgramFolders())
        if (IsInside(path, folder)) return true;
    return false;
}

}  // namespace

std::string DataPathCalls::ExecutablePath() const { return tovlin::ExecutablePath(); }

// Tells whether a file can be made in `folder` at this moment; a later write can still fail.
// Windows is asked by making a file, elsewhere the access rights are checked.
bool DataPathCalls::CanWrite(const std::string& folder) const {
#ifdef _WIN32
    // Paths are UTF-8 in the program; the wide calls take any name.
    std::wstring probe;
    // The process id keeps two running copies from probing with the same name. A path that cannot
    // be widened counts as not writable.
    if (!WidenUtf8(Join(folder, "tovlin-write-test-" + std::to_string(::GetCurrentProcessId()) + ".tmp"), probe))
        return false;
    // CREATE_NEW fails instead of opening a file that is already there, and the delete-on-close
    // flag removes the probe when its handle is closed.
    HANDLE h = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(h);
    return true;
#else
    return ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
#endif
}

bool DataPathCalls::Exists(const std::string& path) const {
#ifdef _WIN32
    std::wstring wide;
    return WidenUtf8(path, wide) && ::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
#endif
}

std::optional<std::string> DataPathCalls::Env(const char* name) const {
    const char* value = std::getenv(name);
    // An unset variable gives no value, which differs from one set to an empty text.
    if (!value) return std::nullopt;
    return std::string(value);
}

// The two systems give different levels: Windows the application data folder itself, the others
// the home folder, to which UserDataFolder adds ".local/share". The result is empty if the system
// has no answer.
std::string DataPathCalls::SystemUserFolder() const {
#ifdef _WIN32
    wchar_t buf[MAX_PATH];
    if (::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buf) != S_OK) return {};
    return NarrowToUtf8(buf);
#else
    const passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir ? std::string(pw->pw_dir) : std::string();
#endif
}

std::vector<std::string> DataPathCalls::SystemProgramFolders() const {
    std::vector<std::string> folders;
#ifdef _WIN32
    for (const int id : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86}) {
        wchar_t buf[MAX_PATH];
        if (::SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, buf) == S_OK)
            folders.push_back(NarrowToUtf8(buf));
    }
#endif
    return folders;
}

const DataPathCalls& DataPathCalls::Current() {
    static const DataPathCalls system;
    return g_installed ? *g_installed : system;
}

// Returns the object installed before, so that a caller can put it back; null brings back the
// system's calls.
const DataPathCalls* DataPathCalls::Install(const DataPathCalls* calls) {
    const DataPathCalls* previous = g_installed;
    g_installed = calls;
    return previous;
}

std::string UserDataFolder(const DataPathCalls& calls) {
#ifdef _WIN32
    return calls.SystemUserFolder();
#else
    // A relative $XDG_DATA_HOME is invalid and is ignored, as the XDG base
    // directory rules ask.
    if (auto xdg = calls.Env("XDG_DATA_HOME"); xdg && IsAbsolute(*xdg)) return *xdg;
    std::string home;
    if (auto env = calls.Env("HOME"); env && IsAbsolute(*env))
        home = *env;
    else
        home = calls.SystemUserFolder();
    // The home folder from the user database may be missing too. An empty result sends
    // LocateDictFile back to the program's folder.
    if (!IsAbsolute(home)) return {};
    return Join(Join(home, ".local"), "share");
#endif
}

DictLocation LocateDictFile(const DataPathCalls& calls) {
    const std::string exe = calls.ExecutablePath();
    const std::string beside = PathBeside(exe, kDictFileName);
    const std::string folder = FolderOf(beside);
    // The folder test comes first, so a dictionary in a system program folder is not chosen even
    // for a user who may write there.
    if (!InSystemProgramFolder(folder, calls) && calls.CanWrite(folder)) return {beside, beside, true};
    const std::string user = UserDataFolder(calls);
    if (user.empty()) return {beside, beside, true};
    const std::string own = Join(Join(user, kDataFolderName), kDictFileName);
    // The first path is the user's own place. The second is that same file once it exists, and
    // until then the copy that FindProgramFile names.
    return {own, calls.Exists(own) ? own : FindProgramFile(kDictFileName, calls), false};
}

std::string FindProgramFile(const std::string& fileName, const DataPathCalls& calls) {
    const std::string exe = calls.ExecutablePath();
    const std::string beside = PathBeside(exe, fileName);
    if (calls.Exists(beside)) return beside;
#ifndef _WIN32
    const std::string bin = FolderOf(exe);
    const std::string prefix = FolderOf(bin);
    // A program in a "bin" folder has its data in the neighbouring "share": "/usr/bin/tovlin"
    // leads to "/usr/share/tovlin/dict.dat".
    if (!prefix.empty() && bin.substr(bin.find_last_of('/') + 1) == "bin") {
        const std::string installed = Join(Join(Join(prefix, "share"), kDataFolderName), fileName);
        if (calls.Exists(installed)) return installed;
    }
#endif
    // The path beside the program is also the answer when no file was found, so a caller cannot
    // take the file to exist.
    return beside;
}

// Makes the folder of `filePath` and any missing above it. Each call passes its folder on as if it
// were a file, so parents are made first; the calls end at a folder that exists or at an empty
// name. A plain file in the way gives false.
bool MakeFoldersFor(const std::string& filePath) {
    const std::string folder = FolderOf(filePath);
    if (folder.empty()) return true;
#ifdef _WIN32
    std::wstring wide;
    if (!WidenUtf8(folder, wide)) return false;
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!MakeFoldersFor(folder)) return false;
    const int made = ::_wmkdir(wide.c_str());
#else
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (!MakeFoldersFor(folder)) return false;
    const int made = ::mkdir(folder.c_str(), 0700);
#endif
    // Another process may make the folder between the check and the call, so "already exists"
    // counts as success.
    return made == 0 || errno == EEXIST;
}

}  // namespace tovlin
