/*
 * Checks which paths FileRoots lets through, against a real folder tree with links, built anew for
 * each test. The fixture makes two roots, home and state, beside a folder outside both, and puts
 * links in home that lead to either side. One test resolves single paths, the other lists folders
 * and reads the refusals. Both take their FileRoots from the fixture once the tree is on disk.
 */
#include "host/web/file_roots.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "error/error.h"

namespace luma::host::web {
namespace {

namespace fs = std::filesystem;

class FileRootsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        // Within one process the name stays the same, so whatever is left there is removed first.
        base_ = fs::temp_directory_path() / ("lumetra-file-roots-" + std::to_string(::getpid()));
        fs::remove_all(base_);
        fs::create_directories(base_ / "home" / "photos");
        fs::create_directories(base_ / "state");
        fs::create_directories(base_ / "outside");
        std::ofstream(base_ / "home" / "curve.lca") << "x";
        std::ofstream(base_ / "home" / "photos" / "a.jpg") << "x";
        std::ofstream(base_ / "home" / ".hidden") << "x";
        std::ofstream(base_ / "outside" / "secret.lca") << "x";
        fs::create_directory_symlink(base_ / "outside", base_ / "home" / "escape");
        fs::create_symlink(base_ / "outside" / "secret.lca", base_ / "home" / "link.lca");
        fs::create_directory_symlink(base_ / "state", base_ / "home" / "to-state");
    }
    void TearDown() override {
        // With an error code, remove_all reports a failure instead of throwing, so cleaning up
        // cannot fail the test.
        std::error_code ignored;
        fs::remove_all(base_, ignored);
    }
    FileRoots Roots() const {
        return FileRoots({base_ / "home", base_ / "state", base_ / "missing"});
    }
    fs::path base_;
};

TEST_F(FileRootsTest, ResolvesOnlyWhatLiesInARoot) {
    FileRoots roots = Roots();
    ASSERT_EQ(roots.Roots().size(), 2u) << "a root that does not exist is left out";
    // The temporary folder may itself be reached through a link, so the expected path is made
    // canonical before a resolved one is compared with it.
    const fs::path home = fs::canonical(base_ / "home");
    struct Case {
        fs::path path;
        bool allowed;
    } cases[] = {
        {base_ / "home", true},
        {base_ / "home" / "curve.lca", true},
        {base_ / "home" / "new.lca", true},  // Save As: a new name in an allowed folder
        {base_ / "state" / "x.lca", true},
        {base_ / "home" / "to-state" / "x.lca", true},  // a link to another root
        {base_ / "home" / "photos" / ".." / "curve.lca", true},
        {base_ / "outside" / "secret.lca", false},
        {base_ / "home" / ".." / "outside" / "secret.lca", false},
        {base_ / "home" / "escape" / "secret.lca", false},  // a folder link out of the root
        {base_ / "home" / "link.lca", false},               // a file link out of the root
        {base_ / "home" / "nofolder" / "new.lca", false},   // only the last part may be missing
        {base_ / "home" / "nofolder" / ".." / ".." / "outside" / "secret.lca", false},
        {"/etc/passwd", false},
        {"home/curve.lca", false},  // relative
        {base_ / "homely", false},  // a name that only starts like a root
    };
    std::error_code ec;
    // Makes homely a real folder beside home: comparing the paths as plain text would find the
    // root's path at its start and let it through.
    fs::create_directories(base_ / "homely", ec);
    for (const auto& c : cases) {
        auto resolved = roots.Resolve(c.path);
        EXPECT_EQ(resolved.has_value(), c.allowed) << c.path;
    }
    EXPECT_EQ(*roots.Resolve(base_ / "home" / "photos" / ".." / "curve.lca"), home / "curve.lca");
}

TEST_F(FileRootsTest, ListsFoldersFirstWithoutHiddenNamesNorLinksOutAndKeepsTheParentInside) {
    FileRoots roots = Roots();
    const FileRoots::Listing listing = roots.List(base_ / "home");
    std::vector<std::string> names;
    for (const auto& entry : listing.entries)
        names.push_back(entry.name + (entry.folder ? "/" : ""));
    // Of the six names in home, .hidden, escape and link.lca are dropped, while to-state stays
    // because its target is a root too.
    EXPECT_EQ(names, (std::vector<std::string>{"photos/", "to-state/", "curve.lca"}));
    EXPECT_FALSE(listing.parent) << "the root's parent is outside";
    EXPECT_EQ(roots.List(base_ / "home" / "photos").parent, fs::canonical(base_ / "home"));
    // Gives the text of the refusal, or an empty string when List does not throw, so the checks
    // below also fail if the folder was listed.
    auto refusal = [&roots](const fs::path& folder) -> std::string {
        try {
            roots.List(folder);
        } catch (const luma::Error& e) {
            EXPECT_EQ(e.Kind(), luma::ErrorKind::Denied) << folder;
            return e.Text();
        }
        return "";
    };
    EXPECT_NE(refusal(base_ / "home" / "escape"), "") << "listed through a link that leads outside";
    EXPECT_EQ(refusal(base_ / "outside"),
              "only folders in your home and the state folder can be shown");
    EXPECT_EQ(refusal(base_ / "home" / "curve.lca"), "not a folder");
}

}  // namespace
}  // namespace luma::host::web
