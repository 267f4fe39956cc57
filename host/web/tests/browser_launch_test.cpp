/*
 * Checks that DesktopOpener finds xdg-open only when a display variable is set and PATH leads to
 * the program. The environment comes from a callback and the folders are made by the test, so the
 * machine's own desktop plays no part.
 */
#include "host/web/browser_launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace luma::host::web {
namespace {

namespace fs = std::filesystem;

TEST(DesktopOpener, OnlyWithADesktopAndAnXdgOpenOnThePath) {
    // The process id keeps test runs at the same time out of each other's folders.
    const fs::path dir =
        fs::temp_directory_path() / ("lumetra-opener-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "empty");
    std::ofstream(dir / "bin" / "xdg-open") << "#!/bin/sh\n";
    ::chmod((dir / "bin" / "xdg-open").c_str(), 0755);
    // The search has to get past a folder without the program and past the empty entry that "::"
    // makes.
    const std::string withOpener = (dir / "empty").string() + "::" + (dir / "bin").string();
    const std::string withoutOpener = (dir / "empty").string();
    // nullptr stands for a variable that is not set; an empty string must count the same.
    struct Case {
        const char* display;
        const char* wayland;
        std::string path;
        bool opens;
    } cases[] = {
        {":0", nullptr, withOpener, true},     {nullptr, "wayland-0", withOpener, true},
        {"", "", withOpener, false},           {nullptr, nullptr, withOpener, false},
        {":0", nullptr, withoutOpener, false}, {":0", nullptr, "", false},
    };
    for (const auto& c : cases) {
        std::map<std::string, const char*> environment{
            {"DISPLAY", c.display}, {"WAYLAND_DISPLAY", c.wayland}, {"PATH", c.path.c_str()}};
        auto opener = DesktopOpener([&](const char* name) { return environment[name]; });
        EXPECT_EQ(opener.has_value(), c.opens) << (c.display ? c.display : "-") << " " << c.path;
        if (opener) {
            EXPECT_EQ(*opener, (dir / "bin" / "xdg-open").string());
        }
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace luma::host::web
