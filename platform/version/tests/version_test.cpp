// Version information of the built libraries, found the way the About box
// names them: the module folder as GetModuleFileNameW shows it, then
// "\NAME.DLL".
#include "platform/version.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/module.h"
#include "platform/resource.h"
#include "platform/services/text.h"

namespace {

namespace fs = std::filesystem;

// The folder of lumaui.so as the platform shows it (backslashes), cut at the last backslash.
std::u16string ShownFolder() {
    // Loads the library as data only to learn how the platform spells its path, and returns an
    // empty text when it cannot be loaded.
    const std::u16string file = luma::ToUtf16((fs::path(LUMA_PLUGIN_DIR) / "lumaui.so").string());
    HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return {};
    WCHAR path[520];
    const DWORD n = GetModuleFileNameW(module, path, 520);
    // The path is already in the local buffer, so the module can go before the text is used.
    FreeLibrary(module);
    const std::u16string shown(path, n);
    EXPECT_EQ(shown.find(u'/'), std::u16string::npos)
        << "the module path is shown with backslashes";
    return shown.substr(0, shown.rfind(u'\\'));
}

// Reads the value as zero-terminated text and ignores the length, so it suits text keys only. A
// failed query gives a marker that matches none of the expected texts.
std::u16string Query(const std::vector<unsigned char>& info, const std::u16string& key) {
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), key.c_str(), &value, &length)) return u"<none>";
    return std::u16string(static_cast<const char16_t*>(value));
}

class BuiltLibrary : public ::testing::TestWithParam<const char*> {};

TEST_P(BuiltLibrary, CarriesItsVersionReadableByTheAboutBoxPath) {
    if (!fs::exists(fs::path(LUMA_PLUGIN_DIR) / "lumaui.so"))
        GTEST_SKIP() << "lumaui is not built in this tree";
    const std::string stem = GetParam();
    if (!fs::exists(fs::path(LUMA_PLUGIN_DIR) / (stem + ".so")))
        GTEST_SKIP() << stem << " is not built";
    // The name has backslashes and an upper-case .DLL ending while the file on disk ends in .so,
    // so the test also covers the name search.
    const std::u16string name = ShownFolder() + u"\\" + luma::ToUtf16(stem) + u".DLL";
    // A non-zero start value shows that the call really writes 0.
    DWORD handle = 9;
    const DWORD size = GetFileVersionInfoSizeW(name.c_str(), &handle);
    ASSERT_GT(size, 0u) << GetLastError();
    EXPECT_EQ(handle, 0u);
    std::vector<unsigned char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(name.c_str(), 0, size, info.data()));

    LPVOID value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), u"\\VarFileInfo\\Translation", &value, &length));
    // Four bytes are one pair of words: the language, then the code page.
    ASSERT_EQ(length, 4u);
    const auto* words = static_cast<const WORD*>(value);
    EXPECT_EQ(words[0], 0x0409);
    EXPECT_EQ(words[1], 1200);
    char key[64];
    // The words 0x0409 and 1200 (0x04B0) print as 040904B0, the name of the string table to look
    // in.
    std::snprintf(key, sizeof key, "\\StringFileInfo\\%04X%04X\\FileVersion", words[0], words[1]);
    EXPECT_EQ(Query(info, luma::ToUtf16(key)), u"1.0.0.1");
    // The lower-case spelling of both keys checks that the path is compared without regard to
    // case.
    EXPECT_EQ(Query(info, u"\\StringFileInfo\\040904b0\\internalname"), luma::ToUtf16(stem));

    ASSERT_TRUE(VerQueryValueW(info.data(), u"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    // This path fails at the language table, the next one only at the last key, so a miss is
    // tested at two depths.
    EXPECT_FALSE(
        VerQueryValueW(info.data(), u"\\StringFileInfo\\041104B0\\FileVersion", &value, &length));
    EXPECT_FALSE(
        VerQueryValueW(info.data(), u"\\StringFileInfo\\040904B0\\NoSuchKey", &value, &length));
}

INSTANTIATE_TEST_SUITE_P(FourLibraries, BuiltLibrary,
                         ::testing::Values("lumaui", "lumarender", "lumaport", "lumalangmon"),
                         [](const auto& info) { return std::string(info.param); });

TEST(VersionInfo, AMissingFileOrFolderGivesZero) {
    const std::u16string folder = luma::ToUtf16(fs::path(LUMA_PLUGIN_DIR).string());
    struct Case {
        std::u16string name;
        DWORD error;
    };
    // In the first case only the file is missing, in the second its folder too, and each has its
    // own error code.
    const Case cases[] = {
        {folder + u"\\nosuchlib.DLL", ERROR_FILE_NOT_FOUND},
        {folder + u"\\no\\such\\folder\\lumaport.DLL", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        DWORD handle = 9;
        EXPECT_EQ(GetFileVersionInfoSizeW(c.name.c_str(), &handle), 0u);
        EXPECT_EQ(GetLastError(), c.error);
        // The buffer is real, so the failure must come from the missing file and not from the null
        // check on data.
        std::vector<unsigned char> info(64);
        EXPECT_FALSE(GetFileVersionInfoW(c.name.c_str(), 0, 64, info.data()));
    }
    EXPECT_EQ(GetFileVersionInfoSizeW(nullptr, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(VersionInfo, AFileWithoutVersionInformationGivesZero) {
    // The process id in the name keeps test runs at the same time from sharing the file.
    const fs::path file =
        fs::temp_directory_path() / ("luma_noversion_" + std::to_string(::getpid()));
    { std::ofstream(file) << "not a library"; }
    // The temporary stream above is closed at the end of its statement, so the text is on disk
    // before the file is read.
    const std::u16string name = luma::ToUtf16(file.string());
    EXPECT_EQ(GetFileVersionInfoSizeW(name.c_str(), nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    fs::remove(file);
}

TEST(VersionInfo, ASmallBufferIsRefused) {
    const std::u16string name = luma::ToUtf16((fs::path(LUMA_PLUGIN_DIR) / "lumaport.so").string());
    const DWORD size = GetFileVersionInfoSizeW(name.c_str(), nullptr);
    if (size == 0) GTEST_SKIP() << "lumaport is not built";
    std::vector<unsigned char> info(size);
    // One byte less than needed is the closest size that must still be refused.
    EXPECT_FALSE(GetFileVersionInfoW(name.c_str(), 0, size - 1, info.data()));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(VersionInfo, ADamagedBlockIsNeverWalkedOutside) {
    const std::u16string name = luma::ToUtf16((fs::path(LUMA_PLUGIN_DIR) / "lumaport.so").string());
    const DWORD size = GetFileVersionInfoSizeW(name.c_str(), nullptr);
    if (size == 0) GTEST_SKIP() << "lumaport is not built";
    std::vector<unsigned char> good(size);
    ASSERT_TRUE(GetFileVersionInfoW(name.c_str(), 0, size, good.data()));
    // The header takes 6 bytes and the 15 characters with their terminator 32, so 38 is rounded up
    // to 40; after the 52 bytes of the fixed part the first child starts at 92.
    const std::size_t stringInfo =
        40 + 52;  // header and "VS_VERSION_INFO" to a 4-byte boundary, fixed part
    // Each case overwrites the length word of one block. At 92, 0xFFFF runs past the parent and 4
    // is below the 6-byte header, so the walk stops there. At 0, a total of 20 leaves room for
    // seven key characters and no terminator, so the root itself is refused.
    struct Case {
        std::size_t at;
        WORD value;
    };
    // A child longer than its parent, a child shorter than its header, a key without end.
    for (const Case& c : {Case{stringInfo, 0xFFFF}, Case{stringInfo, 4}, Case{0, 20}}) {
        std::vector<unsigned char> bad = good;
        // Length words are stored low byte first, so the value is split in that order.
        bad[c.at] = static_cast<unsigned char>(c.value);
        bad[c.at + 1] = static_cast<unsigned char>(c.value >> 8);
        LPVOID value = nullptr;
        UINT length = 0;
        EXPECT_FALSE(
            VerQueryValueW(bad.data(), u"\\StringFileInfo\\040904B0\\FileVersion", &value, &length))
            << c.at;
        // VerQueryValueW clears its outputs on entry, so a refused block leaves no pointer behind.
        EXPECT_EQ(value, nullptr);
    }
}

// The version block of a library opened as data, without running it, as the
// resource functions hand it over.
TEST(VersionInfo, TheBlockOfALibraryReadAsDataAnswersItsQueries) {
    HMODULE data = LoadLibraryExW(luma::ToUtf16(LUMA_FIXTURE_PLUGIN).c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(data, nullptr);
    HRSRC version = FindResourceW(data, MAKEINTRESOURCEW(1), RT_VERSION);
    ASSERT_NE(version, nullptr);
    LPVOID text = nullptr;
    UINT length = 0;
    // The query runs on the resource memory itself, with no copy through GetFileVersionInfoW.
    ASSERT_TRUE(VerQueryValueW(LockResource(LoadResource(data, version)),
                               u"\\StringFileInfo\\040904B0\\FileVersion", &text, &length));
    // The text pointer leads into the module's data, so it is compared before the library is
    // freed.
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(text)), u"9.8.7.6");
    EXPECT_TRUE(FreeLibrary(data));
}

}  // namespace
