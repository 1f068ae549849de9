#pragma once
/// Where the program keeps dict.dat and finds its own files, for the window
/// program and tovlin-check alike.

#include <optional>
#include <string>
#include <vector>

namespace tovlin {

/// The system calls behind the choice of place, wrapped for testability: a
/// test runs as root, whom folder permissions do not stop, so it hands in
/// calls that call the executable's folder read-only.
class DataPathCalls {
public:
    virtual ~DataPathCalls() = default;

    /// Full path of the running executable, or empty.
    virtual std::string ExecutablePath() const;
    /// Whether this user may create files in `folder`: access(W_OK) on POSIX,
    /// a trial file on Windows, where access() ignores the folder's rights.
    virtual bool CanWrite(const std::string& folder) const;
    /// Whether something exists at `path`.
    virtual bool Exists(const std::string& path) const;
    /// The environment variable `name`, or nothing when it is unset.
    virtual std::optional<std::string> Env(const char* name) const;
    /// The folder the system keeps for the user's application data:
    /// on Windows the per-user application data folder, elsewhere the home
    /// folder from the user database (used when HOME is unset); or empty.
    virtual std::string SystemUserFolder() const;
    /// The folders where the system installs programs for every user (Program
    /// Files on Windows). A program there is an installed copy even when its
    /// folder can be written, as by an administrator or under Wine. None
    /// elsewhere.
    virtual std::vector<std::string> SystemProgramFolders() const;

    /// The calls in use: the system's, unless a test installed others.
    static const DataPathCalls& Current();
    /// Makes `calls` (nullptr: the system's) the ones in use; returns the
    /// previous ones. `calls` must outlive its use.
    static const DataPathCalls* Install(const DataPathCalls* calls);
};

/// Where dict.dat is kept, and where it is read from at start.
struct DictLocation {
    /// The file the dictionary is written to.
    std::string path;
    /// The file it is read from: `path`, or the dictionary that comes with
    /// the program (FindProgramFile) while the user has none of their own yet.
    std::string source;
    /// `path` lies beside the executable (a copy in a folder the user can
    /// write); otherwise in the user's data folder.
    bool beside = true;
};

/// Chooses dict.dat's place: beside the executable when its folder can be
/// written and is not in a system program folder; otherwise "tovlin/dict.dat"
/// in the user's data folder ($XDG_DATA_HOME, by default ~/.local/share;
/// "Tovlin\dict.dat" in the application data folder on Windows), read from
/// the dict.dat that comes with the program (beside the executable, or in
/// <prefix>/share/tovlin) until that file exists. Without any user folder it
/// stays beside the executable.
DictLocation LocateDictFile(const DataPathCalls& calls = DataPathCalls::Current());

/// The user's data folder as above (without "tovlin"), or empty.
std::string UserDataFolder(const DataPathCalls& calls = DataPathCalls::Current());

/// A file that comes with the program, such as its help book: beside the
/// executable, or, when it is not there, in <prefix>/share/tovlin for an
/// executable in <prefix>/bin (a system-wide install). Returns the path
/// beside the executable when neither exists.
std::string FindProgramFile(const std::string& fileName, const DataPathCalls& calls = DataPathCalls::Current());

/// Creates the folders above `filePath` that do not exist yet, readable by
/// their owner only. Returns false when one cannot be made.
bool MakeFoldersFor(const std::string& filePath);

}  // namespace tovlin
