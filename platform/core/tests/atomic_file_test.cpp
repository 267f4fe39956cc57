/*
 * Checks AtomicFile and its sweeps on real files, each fixture test in a folder of its own. The
 * tests follow a file from its temporary through writing, reserving and committing, and then
 * compare both the contents and the full list of names left in the folder, so a forgotten
 * temporary shows up as an extra name. The sweep tests plant files named after pid 2147483646,
 * which is above the highest pid Linux hands out and so never belongs to a running process.
 */
#include "platform/services/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_size_limit.h"

namespace luma {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file fails a comparison with
// expected text.
std::string Text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

class AtomicFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The pid and the test's name keep test processes that run side by side apart. The folder
        // is cleared first because a killed run with the same pid may have left one.
        dir_ = fs::temp_directory_path() /
               ("luma-atomic-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(AtomicFileTest, TheNameShowsTheOldFileUntilTheNewOneIsComplete) {
    const fs::path file = dir_ / "state.json";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(file, "old", error)) << error;
    AtomicFile next(file);
    ASSERT_TRUE(next.Write("new and longer"));
    // The bytes written so far are in the temporary only; the name still leads to the first file
    // until Commit.
    EXPECT_EQ(Text(file), "old");
    EXPECT_EQ(next.Temporary().parent_path(), dir_) << "beside it, on the same file system";
    ASSERT_TRUE(next.Commit()) << next.Error();
    EXPECT_EQ(Text(file), "new and longer");
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"state.json"});
}

// Room reserved beyond what is written is given back before the file shows:
// the file is as long as its bytes and holds no more blocks than they need.
TEST_F(AtomicFileTest, RoomReservedAndNotWrittenIsGivenBack) {
    const fs::path file = dir_ / "job.bin";
    constexpr std::size_t kWritten = 300000, kReserved = 4u << 20;
    const std::string bytes(kWritten, 'j');
    AtomicFile out(file);
    const bool reserved = out.Reserve(kReserved);
    struct stat st {};
    ASSERT_EQ(::stat(out.Temporary().c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0) << "a reservation leaves the size alone";
    // Not every file system can reserve room, so the block count is checked only when Reserve
    // succeeded. st_blocks counts units of 512 bytes.
    if (reserved) {
        EXPECT_GE(static_cast<std::size_t>(st.st_blocks) * 512, kReserved);
    }
    ASSERT_TRUE(out.Write(bytes));
    EXPECT_FALSE(out.Reserve(kWritten)) << "nothing to add below what is written";
    ASSERT_TRUE(out.Commit()) << out.Error();
    EXPECT_EQ(Text(file), bytes);
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The bound is 300000 + 1048576 = 1348576 bytes, room for the file system's rounding but well
    // below the 4194304 reserved, so a reservation that was kept would fail here.
    EXPECT_LT(static_cast<std::size_t>(st.st_blocks) * 512, kWritten + (1u << 20));
}

// Both temporaries carry the same stem and pid; only the six letters chosen by mkostemps tell them
// apart. Each commit replaces the whole file, so the later one wins.
TEST_F(AtomicFileTest, TwoWritersOfOneNameEachWriteTheirOwnFile) {
    const fs::path file = dir_ / "sheet.png";
    AtomicFile first(file), second(file);
    ASSERT_TRUE(first.Ok() && second.Ok());
    EXPECT_NE(first.Temporary(), second.Temporary());
    ASSERT_TRUE(first.Write("first") && second.Write("second"));
    ASSERT_TRUE(first.Commit());
    ASSERT_TRUE(second.Commit());
    EXPECT_EQ(Text(file), "second") << "the last complete file, never a mix";
}

// The existing file has neither the leading dot nor the pid of a temporary, so writing "sheet.png"
// must not touch it.
TEST_F(AtomicFileTest, AStrangersPartFileIsLeftAlone) {
    const fs::path file = dir_ / "sheet.png";
    std::ofstream(dir_ / "sheet.png.part") << "a stranger's";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(file, "mine", error)) << error;
    EXPECT_EQ(Text(dir_ / "sheet.png.part"), "a stranger's");
}

TEST_F(AtomicFileTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    const fs::path file = dir_ / "registry.json";
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(file, "old", error));
    {
        // Of the 64 bytes the first write takes 8, and the next one fails with EFBIG, whose text
        // holds "too large". The inner block lifts the limit again before the checks that follow.
        testing::FileSizeLimit limit(8);
        EXPECT_FALSE(WriteFileAtomically(file, std::string(64, 'x'), error));
    }
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    EXPECT_EQ(Text(file), "old");
    EXPECT_EQ(Names(dir_), std::vector<std::string>{"registry.json"});
}

// Opening the temporary fails with ENOENT. The Write after it is refused as well, but the message
// must still give the first reason.
TEST_F(AtomicFileTest, AFolderThatCannotTakeAFileIsNamed) {
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(dir_ / "missing" / "file", "text", error));
    EXPECT_EQ(error, "cannot write " + (dir_ / "missing" / "file").string() +
                         ": No such file or directory");
}

// Covers both ways to drop a file: the destructor at the end of the block, and Abandon while the
// object still lives.
TEST_F(AtomicFileTest, AnUncommittedFileLeavesNothing) {
    {
        AtomicFile dropped(dir_ / "job.prn");
        ASSERT_TRUE(dropped.Write("half"));
    }
    AtomicFile abandoned(dir_ / "job.prn");
    ASSERT_TRUE(abandoned.Write("half"));
    abandoned.Abandon();
    EXPECT_TRUE(Names(dir_).empty());
}

TEST_F(AtomicFileTest, ANameChosenWhenCompleteIsNeverTakenFromAnother) {
    std::ofstream(dir_ / "scsi-0001.png") << "earlier";
    AtomicFile sheet(dir_, "scsi");
    ASSERT_TRUE(sheet.Write("sheet"));
    // Taken leaves the finished temporary in place, which is why the same object can be committed
    // again under the next number without rewriting its bytes.
    EXPECT_EQ(sheet.CommitAs(dir_ / "scsi-0001.png", AtomicFile::Existing::Keep),
              AtomicFile::Claim::Taken);
    EXPECT_EQ(sheet.CommitAs(dir_ / "scsi-0002.png", AtomicFile::Existing::Keep),
              AtomicFile::Claim::Done);
    EXPECT_EQ(Text(dir_ / "scsi-0001.png"), "earlier");
    EXPECT_EQ(Text(dir_ / "scsi-0002.png"), "sheet");
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"scsi-0001.png", "scsi-0002.png"}));
}

TEST_F(AtomicFileTest, TemporariesOfWritersThatAreGoneAreSweptAndOthersKept) {
    const fs::path file = dir_ / "spooler.json";
    const std::string me = std::to_string(::getpid());
    // Each kept name misses one condition: the target itself, a temporary of this running process,
    // another target's stem, no leading dot, and a pid field that is not a number.
    const std::vector<std::string> kept = {"spooler.json", ".spooler.json." + me + ".Ab12Cd.part",
                                           ".other.json.2147483646.Ab12Cd.part",
                                           "spooler.json.2147483646.Ab12Cd.part",
                                           ".spooler.json.x2147483646.Ab12Cd.part"};
    for (const auto& name : kept) std::ofstream(dir_ / name) << "x";
    std::ofstream(dir_ / ".spooler.json.2147483646.Ab12Cd.part") << "dead";
    SweepDeadTemporaries(file);
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir_), expected);
}

TEST(AtomicFileNames, TheWritersProcessIsReadOnlyFromATemporarysName) {
    // 0 stands for "not a temporary". The second case has digits and dashes in its stem, and only
    // the last field before the six letters may count as the pid.
    const std::pair<const char*, int> cases[] = {
        {".sheet.png.123.Ab12Cd.part", 123},
        {".20261231-233625-usb.4567.Ab12Cd.part", 4567},
        {".x.1.ABCDEF.part", 1},
        {"sheet.png.123.Ab12Cd.part", 0},   // no leading dot
        {".sheet.png.123.Ab12C.part", 0},   // not mkstemp's six letters
        {".sheet.png.123.Ab12Cd.tmp", 0},   // another ending
        {"..123.Ab12Cd.part", 0},           // no name before the pid
        {".sheet.png.12a.Ab12Cd.part", 0},  // no pid
        {".123.Ab12Cd.part", 0},
    };
    for (const auto& [name, pid] : cases) EXPECT_EQ(TemporaryOwner(name), pid) << name;
}

// Unlike the sweep for one target, this one takes any stem, so both dead files go although their
// names differ. A name without the leading dot is no temporary, even with a dead pid in it.
TEST_F(AtomicFileTest, AFoldersTemporariesOfEveryNameAreSweptWhenTheirWritersAreGone) {
    const std::string me = std::to_string(::getpid());
    for (const char* dead : {".a.png.2147483646.Ab12Cd.part", ".run-2.2147483646.Ef34Gh.part"})
        std::ofstream(dir_ / dead) << "x";
    const std::vector<std::string> kept = {".a.png." + me + ".Ab12Cd.part", "a.png",
                                           "a.png.2147483646.Ab12Cd.part"};
    for (const auto& name : kept) std::ofstream(dir_ / name) << "x";
    SweepDeadTemporariesIn(dir_);
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir_), expected);
}

}  // namespace
}  // namespace luma
