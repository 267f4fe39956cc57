/*
 * Drives the module and resource functions against a real fixture library, then checks global
 * memory blocks and the per-thread last error. The module tests open the fixture by path, look up
 * exports, strings or records through the handle, and release it at the end. String lookups also
 * depend on the chosen interface language, which the fixture class resets after each test.
 * Pointers to exports and resources are used only while a reference is still held, since the last
 * FreeLibrary closes the library.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

#include "platform/error.h"
#include "platform/language.h"
#include "platform/memory.h"
#include "platform/module.h"
#include "platform/resource.h"
#include "platform/services/text.h"

namespace {

// The first test compares this path with the resolved one from GetModuleFileNameW, so the build
// has to define it in canonical form.
std::u16string FixturePath() { return luma::ToUtf16(LUMA_FIXTURE_PLUGIN); }

template <typename F>
F Proc(HMODULE module, const char* name) {
    return reinterpret_cast<F>(GetProcAddress(module, name));
}

// Holds up to 63 units and a terminator. A missing string has length 0 and becomes an empty
// string.
std::u16string String(HMODULE module, UINT id) {
    WCHAR buffer[64];
    int n = LoadStringW(module, id, buffer, 64);
    return std::u16string(buffer, static_cast<std::size_t>(n));
}

class ModuleTest : public ::testing::Test {
  protected:
    // Runs even when an ASSERT ends a test early, so a language chosen there does not leak into
    // the next test.
    void TearDown() override { LumaSetUiLanguage(0); }
};

TEST_F(ModuleTest, LoadRunsDllMainOnceAndFreeDetachesAtTheLastReference) {
    HMODULE a = LoadLibraryW(FixturePath().c_str());
    ASSERT_NE(a, nullptr);
    HMODULE b = LoadLibraryW(FixturePath().c_str());
    EXPECT_EQ(a, b);
    auto attaches = Proc<int (*)()>(a, "FixtureAttachCount");
    auto detaches = Proc<int (*)()>(a, "FixtureDetachCount");
    auto self = Proc<HINSTANCE (*)()>(a, "FixtureSelf");
    ASSERT_TRUE(attaches && detaches && self);
    // Two loads, one attach: the second open only raised the count.
    EXPECT_EQ(attaches(), 1);
    EXPECT_EQ(self(), a);
    EXPECT_TRUE(FreeLibrary(b));
    // The counter lives in the library, so it can be read here only because a still holds a
    // reference.
    EXPECT_EQ(detaches(), 0);

    WCHAR name[512];
    DWORD n = GetModuleFileNameW(a, name, 512);
    std::u16string shown = FixturePath();
    std::replace(shown.begin(), shown.end(), u'/', u'\\');
    EXPECT_EQ(std::u16string(name, n), shown);
    WCHAR shortName[4];
    // Four units hold three characters and the terminator; a return value equal to the size
    // signals the cut.
    EXPECT_EQ(GetModuleFileNameW(a, shortName, 4), 4u);
    EXPECT_EQ(shortName[3], 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    EXPECT_EQ(GetProcAddress(a, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(a));
    // The handle left the table with the last reference, so a second release is refused.
    EXPECT_FALSE(FreeLibrary(a));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(ModuleTest, MissingLibraryFailsWithModNotFound) {
    EXPECT_EQ(LoadLibraryW(u"/nonexistent/lib.so"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(ModuleTest, StringsComeFromBlocksOfSixteenInTheChosenLanguage) {
    HMODULE m = LoadLibraryW(FixturePath().c_str());
    ASSERT_NE(m, nullptr);
    LumaSetUiLanguage(LANG_ID_ENGLISH);
    // String 16 is in block 16 / 16 + 1 = 2 at position 0, and 31 is the same block's position 15.
    // String 32 would need block 3, and 800 is the first entry of block 51.
    EXPECT_EQ(String(m, 16), u"First of block 2");
    EXPECT_EQ(String(m, 17), u"Second");
    EXPECT_EQ(String(m, 31), u"Last of block 2");
    EXPECT_EQ(String(m, 18), u"");  // empty entry inside an existing block
    EXPECT_EQ(String(m, 32), u"");  // no block at all
    EXPECT_EQ(String(m, 800), u"English text");
    LumaSetUiLanguage(LANG_ID_JAPANESE);
    EXPECT_EQ(String(m, 800), u"日本語のテキスト");
    EXPECT_EQ(String(m, 16), u"First of block 2");  // no Japanese table: English

    // Block 2 holds ids 16..31: the raw table is sixteen counted entries.
    HRSRC block = FindResourceExW(m, RT_STRING, MAKEINTRESOURCEW(2), LANG_ID_ENGLISH);
    ASSERT_NE(block, nullptr);
    // Sixteen two-byte counts take 32 bytes, and the three texts of 16, 6 and 15 units take 74, so
    // the block is 106 bytes; an empty entry still costs its count.
    EXPECT_EQ(SizeofResource(m, block), 2u * 16 + 2u * (16 + 6 + 15));

    WCHAR small[4];
    EXPECT_EQ(LoadStringW(m, 16, small, 4), 3);
    EXPECT_EQ(std::u16string(small), u"Fir");
    const WCHAR* direct = nullptr;
    // With max 0 the buffer argument is really the address of a pointer. The text lies in the
    // table without a terminator, so the returned length must bound it.
    EXPECT_EQ(LoadStringW(m, 17, reinterpret_cast<LPWSTR>(&direct), 0), 6);
    EXPECT_EQ(std::u16string(direct, 6), u"Second");
    FreeLibrary(m);
}

TEST_F(ModuleTest, RecordsAreFoundByTypeAndIdThroughEveryLookup) {
    HMODULE m = LoadLibraryW(FixturePath().c_str());
    ASSERT_NE(m, nullptr);
    ULONG size = 0;
    // EngFindResource takes the id before the type: this is id 301 of type 500. The later
    // FindResourceW call uses 500 as the id, under type 1000.
    auto* words = static_cast<const unsigned char*>(EngFindResource(m, 301, 500, &size));
    ASSERT_NE(words, nullptr);
    ASSERT_EQ(size, 6u);
    const unsigned char expected[] = {0x30, 0x01, 0xFF, 0xFF, 0xFF, 0x7F};
    EXPECT_EQ(std::memcmp(words, expected, 6), 0);
    HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(500), MAKEINTRESOURCEW(1000));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SizeofResource(m, r), 3u);
    EXPECT_EQ(static_cast<const unsigned char*>(LockResource(LoadResource(m, r)))[2], 3);
    EXPECT_EQ(EngFindResource(m, 302, 500, &size), nullptr);
    EXPECT_EQ(FindResourceW(m, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(9999)), nullptr);
    // The address of a local variable is no open module and must be refused as a handle.
    EXPECT_EQ(FindResourceW(reinterpret_cast<HMODULE>(&size), MAKEINTRESOURCEW(1), RT_VERSION),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    FreeLibrary(m);
}

TEST_F(ModuleTest, ResourcesReadFromTheFileWithoutRunningIt) {
    HMODULE data = LoadLibraryExW(FixturePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(data, nullptr);
    // The file does export this name, but a data-file handle gives access to resources alone.
    EXPECT_EQ(GetProcAddress(data, "FixtureAttachCount"), nullptr);
    LumaSetUiLanguage(LANG_ID_JAPANESE);
    EXPECT_EQ(String(data, 800), u"日本語のテキスト");
    HRSRC version = FindResourceW(data, MAKEINTRESOURCEW(1), RT_VERSION);
    ASSERT_NE(version, nullptr);
    // The VS_VERSIONINFO block: its length first, then its key; the strings inside.
    auto* v = static_cast<const unsigned char*>(LoadResource(data, version));
    // The first two bytes are the block's length, low byte first, and must match the size in the
    // resource table.
    EXPECT_EQ(v[0] | v[1] << 8, static_cast<int>(SizeofResource(data, version)));
    // The key follows three 16-bit fields, hence offset 6, and is 15 units long.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(v + 6), 15), u"VS_VERSION_INFO");
    EXPECT_TRUE(FreeLibrary(data));

    EXPECT_EQ(LoadLibraryExW(u"/nonexistent.so", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A file that is no library opens with no resources rather than failing later.
    HMODULE notElf = LoadLibraryExW(u"/proc/self/cmdline", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(notElf, nullptr);
    EXPECT_EQ(FindResourceW(notElf, MAKEINTRESOURCEW(1), RT_VERSION), nullptr);
    FreeLibrary(notElf);
}

TEST(GlobalMemoryTest, BlocksAreZeroFilledSizedAndForeignHandlesRefused) {
    auto* p = static_cast<unsigned char*>(GlobalAlloc(GPTR, 100));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0);
    EXPECT_EQ(GlobalSize(p), 100u);
    EXPECT_EQ(GlobalLock(p), p);
    p[99] = 7;
    // Growing from 100 to 200 bytes keeps the old contents, seen at byte 99, and zeroes the added
    // part, seen at byte 199. From here q replaces p.
    auto* q = static_cast<unsigned char*>(GlobalReAlloc(p, 200, GMEM_ZEROINIT));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q[99], 7);
    EXPECT_EQ(q[199], 0);
    EXPECT_EQ(GlobalFree(q), nullptr);
    int local[8] = {};
    // GlobalFree returns null on success and hands the same handle back on failure.
    EXPECT_EQ(GlobalFree(&local[4]), &local[4]);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(LastErrorTest, IsKeptPerThread) {
    SetLastError(87);
    // The new thread starts at 0 despite the 87 set outside. Joining it before the last check
    // ensures its own 5 was already stored and left the 87 untouched.
    std::thread([] {
        EXPECT_EQ(GetLastError(), 0u);
        SetLastError(5);
    }).join();
    EXPECT_EQ(GetLastError(), 87u);
}

}  // namespace
