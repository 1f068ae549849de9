/*
 * Checks that a file name is put in place of everything after the executable path's last
 * separator, and that the running program finds its own absolute path.
 */
#include "platform/exe_path.h"

#include <gtest/gtest.h>

namespace tovlin {
namespace {

TEST(ExePath, PathBeside) {
    struct Case {
        const char* exe;
        const char* path;
    };
    // The separator found is kept as it is, even in a mixed Windows path. Without one, as in
    // "tovlin" or "", the bare name comes back.
    const Case cases[] = {
        {"/opt/tovlin/bin/tovlin", "/opt/tovlin/bin/dict.dat"},
        {"/tovlin", "/dict.dat"},
        {"/opt/tovlin/", "/opt/tovlin/dict.dat"},
        {"tovlin", "dict.dat"},
        {"", "dict.dat"},
#ifdef _WIN32
        {"C:\\Program Files\\Tovlin\\tovlin.exe", "C:\\Program Files\\Tovlin\\dict.dat"},
        {"C:\\Tovlin/tovlin.exe", "C:\\Tovlin/dict.dat"},
#endif
    };
    for (const auto& c : cases) EXPECT_EQ(PathBeside(c.exe, "dict.dat"), c.path) << c.exe;
}

TEST(ExePath, ExecutablePathNamesThisProgram) {
    const std::string exe = ExecutablePath();
    ASSERT_FALSE(exe.empty());
#ifdef _WIN32
    EXPECT_EQ(exe.substr(1, 2), ":\\") << exe;
    EXPECT_EQ(exe.substr(exe.find_last_of("\\/") + 1), "core_tests.exe");
#else
    EXPECT_EQ(exe.front(), '/');
    EXPECT_EQ(exe.substr(exe.find_last_of('/') + 1), "core_tests");
#endif
}

}  // namespace
}  // namespace tovlin
