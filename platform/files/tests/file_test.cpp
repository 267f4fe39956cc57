// Real files through CreateFileW and friends: dispositions, sharing between
// handles, truncation, and failures reported as the platform reports them.
#include "platform/file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/services/text.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own folder and short helpers that take names relative to it.
class Files : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name keep parallel runs apart; the removal below clears what an
        // earlier run with the same id left behind.
        dir_ = fs::temp_directory_path() /
               ("luma_files_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The name as the driver writes it: with backslashes.
    std::u16string Name(const std::string& leaf) const {
        // Only slashes are changed, so a leaf that already has backslashes, such as
        // "no\such\x.lca", passes through as it is.
        std::u16string name = luma::ToUtf16((dir_ / leaf).string());
        for (char16_t& c : name)
            if (c == u'/') c = u'\\';
        return name;
    }
    void Put(const std::string& leaf, const std::string& bytes) const {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the next call looks at it.
        std::ofstream(dir_ / leaf, std::ios::binary) << bytes;
    }
    // A missing file reads as an empty string, so tests that care must check existence separately.
    // Reading through ifstream bypasses the share table and works while a handle is held.
    std::string Get(const std::string& leaf) const {
        std::ifstream in(dir_ / leaf, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    HANDLE Open(const std::string& leaf, DWORD access, DWORD share, DWORD creation) const {
        return CreateFileW(Name(leaf).c_str(), access, share, nullptr, creation,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    fs::path dir_;
};

// Runs the five dispositions against a missing and an existing file, checking the handle, the last
// error and what is left on disk.
TEST_F(Files, DispositionsCreateOpenAndTruncateAsDocumented) {
    struct Case {
        DWORD creation;
        bool exists;
        bool opens;
        DWORD error;           // last error after the call
        std::string contents;  // of the file afterwards ("-" missing)
    };
    const Case cases[] = {
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A fresh name per case, f0 to f9, so no case sees the file of another.
        const std::string leaf = std::string("f").append(std::to_string(n++));
        if (c.exists) Put(leaf, "old");
        HANDLE h = Open(leaf, GENERIC_READ | GENERIC_WRITE, 0, c.creation);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << leaf;
        // Read before CloseHandle, which may set its own error. It is checked on success too,
        // since two of the successful cases expect ERROR_ALREADY_EXISTS.
        EXPECT_EQ(GetLastError(), c.error) << leaf;
        if (h != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(h));
        }
        // Tells a missing file ("-") from an empty one (""), which Get alone could not.
        EXPECT_EQ(fs::exists(dir_ / leaf) ? Get(leaf) : "-", c.contents) << leaf;
    }
}

TEST_F(Files, MissingFolderIsPathNotFoundAndAFolderIsAccessDenied) {
    // The folder "no\such" does not exist, so ErrorFromErrno finds no parent and picks the path
    // error over the file error.
    EXPECT_EQ(Open("no\\such\\x.lca", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    fs::create_directories(dir_ / "sub");
    EXPECT_EQ(Open("sub", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Disposition 0 lies below CREATE_NEW and is refused before the path is looked at.
    EXPECT_EQ(Open("x", GENERIC_WRITE, 0, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(Files, SharingIsHonouredBetweenHandles) {
    Put("s", "shared");
    struct Case {
        DWORD firstAccess, firstShare, secondAccess, secondShare;
        bool secondOpens;
    };
    // Both directions must agree. In the third case the first handle shares reading only, so the
    // second one's write is refused; in the fourth the second shares nothing, which conflicts with
    // the read right the first already holds.
    const Case cases[] = {
        {GENERIC_READ, 0, GENERIC_READ, FILE_SHARE_READ, false},  // the first shares nothing
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},  // write not shared
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, 0,
         false},  // the second refuses the first's read
        {GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_READ | GENERIC_WRITE,
         FILE_SHARE_READ | FILE_SHARE_WRITE, true},
    };
    for (const Case& c : cases) {
        HANDLE first = Open("s", c.firstAccess, c.firstShare, OPEN_EXISTING);
        // ASSERT stops the test here, because without the first handle the second open would prove
        // nothing.
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        HANDLE second = Open("s", c.secondAccess, c.secondShare, OPEN_EXISTING);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens);
        if (second == INVALID_HANDLE_VALUE) {
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        } else {
            CloseHandle(second);
        }
        // Both handles are gone before the next case, or their claims would decide it.
        CloseHandle(first);
    }
    // Closing the handle ends its claim.
    HANDLE again = Open("s", GENERIC_READ, 0, OPEN_EXISTING);
    // With share mode 0 this open would fail if any entry of the loop had stayed in the table.
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
}

TEST_F(Files, RefusedOpenDoesNotTruncateAndDeleteNeedsShareDelete) {
    Put("t", "keep me");
    // Share mode 0 blocks both the writer and the deletion tried below.
    HANDLE holder = Open("t", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    // CREATE_ALWAYS would empty the file if it got through; the contents check after it shows that
    // truncation waits for the sharing decision.
    EXPECT_EQ(Open("t", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(Get("t"), "keep me");
    EXPECT_FALSE(DeleteFileW(Name("t").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(holder);
    EXPECT_TRUE(DeleteFileW(Name("t").c_str()));
    EXPECT_FALSE(fs::exists(dir_ / "t"));
    // The name is gone but its folder is still there, hence "file not found" and not "path not
    // found".
    EXPECT_FALSE(DeleteFileW(Name("t").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(Files, MoveReplacesOnlyWhenAskedAndNotAFileKeptOpen) {
    Put("new", "complete");
    Put("old", "previous");
    // Without the replace flag an existing target is reported before sharing is considered, and
    // neither file changes.
    EXPECT_FALSE(MoveFileExW(Name("new").c_str(), Name("old").c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // The handle is on the target, not on the file being moved, so the refusal comes from the
    // second MayDelete check.
    HANDLE holder = Open("old", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(MoveFileExW(Name("new").c_str(), Name("old").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(holder);
    EXPECT_EQ(Get("old"), "previous");
    EXPECT_TRUE(MoveFileExW(Name("new").c_str(), Name("old").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Get("old"), "complete");
    EXPECT_FALSE(fs::exists(dir_ / "new"));
    // The source is looked up first, so a missing one fails before "old" is touched.
    EXPECT_FALSE(
        MoveFileExW(Name("missing").c_str(), Name("old").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(Files, PointerEndOfFileReadAndWrite) {
    HANDLE h = Open("p", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The size is claimed first, then the bytes are written from the start, as Save does.
    EXPECT_EQ(SetFilePointer(h, 2097, nullptr, FILE_BEGIN), 2097u);
    // Moving the pointer past the end does not change the size; this call extends the empty file
    // to 2097 bytes.
    EXPECT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(GetFileSize(h, nullptr), 2097u);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), 0u);
    const std::vector<char> bytes(2097, 'x');
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, bytes.data(), 2097, &written, nullptr));
    EXPECT_EQ(written, 2097u);
    // Truncation at the pointer.
    EXPECT_EQ(SetFilePointer(h, -97, nullptr, FILE_CURRENT), 2000u);
    EXPECT_TRUE(SetEndOfFile(h));
    // Starts at 7 to show that GetFileSize really stores the zero high half.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 2000u);
    EXPECT_EQ(high, 0u);
    // Without a high part, -1 from the start means one byte before the file and not 4294967295.
    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    // 64-bit distance: high part 0, low part past 2 GiB is not negative.
    LONG distanceHigh = 0;
    // 2147483648 is far beyond the 2000 bytes, yet a seek alone adds nothing, as the size check at
    // the end confirms.
    EXPECT_EQ(SetFilePointer(h, static_cast<LONG>(0x80000000u), &distanceHigh, FILE_BEGIN),
              0x80000000u);
    EXPECT_EQ(distanceHigh, 0);
    EXPECT_EQ(SetFilePointer(h, 10, nullptr, FILE_BEGIN), 10u);
    char buffer[4000];
    DWORD read = 0;
    // From offset 10 of 2000 bytes only 1990 remain. A short read is a success, and so is the next
    // one, which starts at the end and returns 0 bytes.
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 1990u);
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 0u);
    CloseHandle(h);
    EXPECT_EQ(fs::file_size(dir_ / "p"), 2000u);
}

TEST_F(Files, AccessRightsAreChecked) {
    Put("r", "abc");
    // Both opens share reading and writing, so the failures below come from the access rights of
    // each handle and not from sharing.
    HANDLE reader = Open("r", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // Starts at 9 to show that a refused write still resets the count to 0.
    DWORD written = 9;
    EXPECT_FALSE(WriteFile(reader, "x", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(written, 0u);
    EXPECT_FALSE(SetEndOfFile(reader));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    HANDLE writer = Open("r", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    char c;
    DWORD read = 9;
    EXPECT_FALSE(ReadFile(writer, &c, 1, &read, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(writer);
    CloseHandle(reader);
    // No handle was opened since the close, so the old value cannot stand for another object.
    EXPECT_FALSE(ReadFile(reader, &c, 1, &read, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Files, AWriteToAFullDeviceFailsAndSaysHowMuchWentThrough) {
    // The device is particular to Linux; its writes fail with ENOSPC, which gives a full disk
    // without filling one.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // HostPath turns the name into /dev/full. The open succeeds, as only writing to the device
    // fails.
    HANDLE full = CreateFileW(u"\\dev\\full", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(full, INVALID_HANDLE_VALUE);
    const std::vector<char> bytes(2097, 'x');
    // Starts at 77, so the expected 0 must have been stored by the call.
    DWORD written = 77;
    EXPECT_FALSE(WriteFile(full, bytes.data(), 2097, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_EQ(written, 0u);
    // The failed write had already marked the handle as written, so closing calls fsync. The
    // device does not support it, and OnClose accepts the resulting EINVAL.
    EXPECT_TRUE(CloseHandle(full));
}

TEST_F(Files, DeviceNamesStillGoToTheDevices) {
    // The literal spells \\.\NoSuchScanner, a device-style name. An unknown one has to fail like a
    // missing file.
    EXPECT_EQ(CreateFileW(u"\\\\.\\NoSuchScanner", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                          OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
