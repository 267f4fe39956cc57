// The plug-in's exports, called as the engine calls them after loading the
// file with LoadLibraryW.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/error.h"
#include "tests/support/render_fixture.h"

namespace luma::render::testing {
namespace {

// Calls the plug-in's exported functions directly and checks their results, error codes and the
// memory they fill. The hooks themselves are not exported; the engine gets them from the table
// that DrvEnableDriver hands back, so their names must not resolve.
TEST(DriverEntry, ExportsOnlyTheEngineEntryPoints) {
    const auto& plugin = Plugin();
    for (const char* name :
         {"DrvQueryDriverInfo", "DrvEnableDriver", "DrvDisableDriver", "DllMain"})
        EXPECT_NE(GetProcAddress(plugin.Module(), name), nullptr) << name;
    for (const char* name :
         {"DrvEnablePDEV", "DrvStretchBlt", "DrvNextBand", "DrvStartDoc", "MergeSettings"})
        EXPECT_EQ(GetProcAddress(plugin.Module(), name), nullptr) << name;
}

TEST(DriverEntry, QueryDriverInfoSaysUserMode) {
    auto query = Plugin().Export<DrvQueryDriverInfoProc>("DrvQueryDriverInfo");
    BYTE buffer[8];
    // The fill pattern shows what was written: nothing when the buffer is too short, and exactly
    // four bytes when it fits, so byte 4 keeps 0xAA.
    std::memset(buffer, 0xAA, sizeof buffer);
    DWORD needed = 0;
    SetLastError(0);
    EXPECT_FALSE(query(DRVQUERY_USERMODE, buffer, 3, &needed));
    EXPECT_EQ(needed, 4u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(buffer[0], 0xAA);

    EXPECT_TRUE(query(DRVQUERY_USERMODE, buffer, 4, &needed));
    DWORD value;
    std::memcpy(&value, buffer, 4);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(buffer[4], 0xAA);

    SetLastError(0);
    EXPECT_FALSE(query(2, buffer, 8, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(DriverEntry, EnableDriverChecksTheEngineAndTheRecord) {
    auto enable = Plugin().Export<DrvEnableDriverProc>("DrvEnableDriver");
    struct Case {
        ULONG version;
        ULONG size;
    };
    // 12 bytes was the whole record where pointers had 4 bytes; here it cannot hold the table
    // pointer.
    for (const Case& c : {Case{0x1FFFF, sizeof(DRVENABLEDATA)}, Case{0x20000, 11},
                          Case{0x20000, 12}, Case{0x20000, 15}}) {
        DRVENABLEDATA data;
        std::memset(&data, 0x5C, sizeof data);
        // Clears the code left by an earlier call, so that the value read below comes from this
        // one.
        SetLastError(0);
        EXPECT_FALSE(enable(c.version, c.size, &data)) << c.version << " " << c.size;
        EXPECT_EQ(GetLastError(), ERROR_BAD_DRIVER_LEVEL);
        EXPECT_EQ(data.iDriverVersion, 0x5C5C5C5Cu) << "the record stays untouched";
    }
    DRVENABLEDATA data{};
    ASSERT_TRUE(enable(0x20000, sizeof data, &data));
    EXPECT_EQ(data.iDriverVersion, 0x20000u);
    ASSERT_EQ(data.c, 13u);
    // The test fixes the order as well as the set: entry 1 must carry index 7, and index 20 comes
    // last.
    const ULONG order[13] = {0, 7, 1, 2, 3, 4, 32, 33, 35, 34, 58, 57, 20};
    for (ULONG i = 0; i < 13; ++i) {
        EXPECT_EQ(data.pdrvfn[i].iFunc, order[i]) << i;
        EXPECT_NE(data.pdrvfn[i].pfn, nullptr) << i;
    }
    // Version and size are lower bounds: 0x1FFFF and 15 bytes fail above, while larger values
    // pass.
    EXPECT_TRUE(enable(0x30000, sizeof data + 8, &data))
        << "a newer engine and a larger record are fine";
}

}  // namespace
}  // namespace luma::render::testing
