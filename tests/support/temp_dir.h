#pragma once
// A scratch folder per test, removed with everything in it.

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tovlin::test {

/// A path from UTF-8 bytes, the form the program's file calls take (on
/// Windows a narrow path would be read in the ANSI code page).
inline std::filesystem::path PathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

/// The UTF-8 bytes of a path.
inline std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

class TempDir {
public:
    /// A new folder of its own, made as mkdtemp makes one.
    TempDir() {
        static std::mt19937_64 random{std::random_device{}()};
        const auto base = std::filesystem::temp_directory_path();
        for (int i = 0; i < 100 && m_path.empty(); ++i) {
            const auto path = base / ("tovlin-test-" + std::to_string(random() % 1000000000));
            if (std::filesystem::create_directory(path)) m_path = path;
        }
        if (m_path.empty()) throw std::runtime_error("cannot make a temporary folder");
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all);
    }
    ~TempDir() {
        std::error_code ec;
        // A test may have made the folder read-only; give it back before removing.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    /// Full path of `name` inside the folder.
    std::string File(std::string_view name) const { return Utf8Of(m_path / PathFromUtf8(name)); }
    /// Writes `bytes` to `name` and returns its full path.
    std::string Write(std::string_view name, std::string_view bytes) const {
        const std::string path = File(name);
        std::ofstream f(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!f) throw std::runtime_error("cannot write " + path);
        return path;
    }

private:
    std::filesystem::path m_path;
};

/// The whole content of a file, or "<missing>".
inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream f(PathFromUtf8(path), std::ios::binary);
    if (!f) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace tovlin::test
