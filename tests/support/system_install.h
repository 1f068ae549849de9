#pragma once
// A program installed system-wide: its folder cannot be written. Tests run as
// root, whom folder permissions do not stop, so the folder is called
// read-only through the data path calls instead of through its mode.

#include <optional>
#include <string>

#include "platform/data_path.h"

namespace tovlin::test {

/// The system's calls, except that the executable is `exe`, its folder cannot
/// be written and the user's data folder is `dataHome` ($XDG_DATA_HOME; the
/// application data folder on Windows). In use while it lives.
class SystemInstall : public DataPathCalls {
public:
    SystemInstall(std::string exe, std::string dataHome) : m_exe(std::move(exe)), m_dataHome(std::move(dataHome)) {
        m_previous = Install(this);
    }
    ~SystemInstall() override { Install(m_previous); }
    SystemInstall(const SystemInstall&) = delete;
    SystemInstall& operator=(const SystemInstall&) = delete;

    /// Where the user's own dict.dat goes.
    std::string OwnDict() const {
#ifdef _WIN32
        return m_dataHome + "\\Tovlin\\dict.dat";
#else
        return m_dataHome + "/tovlin/dict.dat";
#endif
    }

    std::string ExecutablePath() const override { return m_exe; }
    bool CanWrite(const std::string& folder) const override {
#ifdef _WIN32
        const std::string exeFolder = m_exe.substr(0, m_exe.find_last_of("\\/"));
#else
        const std::string exeFolder = m_exe.substr(0, m_exe.find_last_of('/'));
#endif
        return folder != exeFolder && DataPathCalls::CanWrite(folder);
    }
    std::optional<std::string> Env(const char* name) const override {
        if (std::string(name) == "XDG_DATA_HOME") return m_dataHome;
        return DataPathCalls::Env(name);
    }
#ifdef _WIN32
    std::string SystemUserFolder() const override { return m_dataHome; }
#endif

private:
    std::string m_exe;
    std::string m_dataHome;
    const DataPathCalls* m_previous = nullptr;
};

}  // namespace tovlin::test
