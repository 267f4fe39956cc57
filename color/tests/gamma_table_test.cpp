// The gamma table both plug-ins carry, and how the engine finds it.
#include "color/gamma_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "gamma_test_support.h"

namespace luma::color {
namespace {

using testing::OneResourceTable;
using testing::RenderModule;
using testing::UiModule;

// Checks how GammaTableSource finds the gamma table in each module, and what the table's bytes
// hold. The table has 11 rows of 256 bytes, one per step from -5 to 5, so RowOf turns step -3 into
// row 2 at offset 512. It does no range check, and callers must keep the step within those limits.
// The lookup tests compare pointers, sizes and failures; the value tests compare entries with
// listed numbers and with a power curve worked out again in long double.
const BYTE* RowOf(const BYTE* table, int step) { return table + (step + 5) * 256; }

TEST(GammaTable, UserInterfaceFindsItById116InItsOwnModule) {
    ASSERT_NE(UiModule(), nullptr);
    // Looks the resource up directly, as an independent answer to compare with. The 2816 bytes are
    // 11 rows of 256.
    const HRSRC found = FindResourceW(UiModule(), MAKEINTRESOURCEW(116), MAKEINTRESOURCEW(2002));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(SizeofResource(UiModule(), found), 2816u);
    const BYTE* table = GammaTableSource::UserInterface(UiModule()).Find();
    ASSERT_NE(table, nullptr);
    // Equal pointers show that Find returns the resource's own bytes and not a copy.
    EXPECT_EQ(table, LockResource(LoadResource(UiModule(), found)));
}

TEST(GammaTable, RenderingFindsItById177ThroughTheEngine) {
    ASSERT_NE(RenderModule(), nullptr);
    ULONG size = 0;
    const void* data = EngFindResource(RenderModule(), 177, 2002, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 2816u);
    EXPECT_EQ(GammaTableSource::Rendering(RenderModule()).Find(), data);
}

TEST(GammaTable, BothPlugInsCarryTheSameBytes) {
    const BYTE* ui = GammaTableSource::UserInterface(UiModule()).Find();
    const BYTE* render = GammaTableSource::Rendering(RenderModule()).Find();
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(0, std::memcmp(ui, render, kGammaTableSize));
}

// Asking the wrong module must give null, with no fallback to the other id.
TEST(GammaTable, EachPlugInLooksOnlyForItsOwnId) {
    // lumarender carries id 177 only, lumaui id 116 only.
    EXPECT_EQ(GammaTableSource::UserInterface(RenderModule()).Find(), nullptr);
    EXPECT_EQ(GammaTableSource::Rendering(UiModule()).Find(), nullptr);
}

TEST(GammaTable, NoModuleOrNoSourceFindsNothing) {
    EXPECT_EQ(GammaTableSource::None().Find(), nullptr);
    EXPECT_EQ(GammaTableSource::UserInterface(nullptr).Find(), nullptr);
    EXPECT_EQ(GammaTableSource::Rendering(nullptr).Find(), nullptr);
}

TEST(GammaTable, AResourceShorterThanElevenRowsCountsAsMissing) {
    // The data is one byte short of 2816. The blob is a named local because it must outlive the
    // module opened over it.
    const std::vector<unsigned char> blob =
        OneResourceTable(2002, 116, std::vector<unsigned char>(2815, 7));
    const HMODULE module = LumaOpenResourceBlob(blob.data(), u"short.so");
    ASSERT_NE(module, nullptr);
    // The resource itself can be found, so the null below comes from its length and not from a
    // failed lookup.
    ASSERT_NE(FindResourceW(module, MAKEINTRESOURCEW(116), MAKEINTRESOURCEW(2002)), nullptr);
    EXPECT_EQ(GammaTableSource::UserInterface(module).Find(), nullptr);
    FreeLibrary(module);
}

TEST(GammaTable, GeneratedFileIsTheResource) {
    std::ifstream in(LUMA_GAMMA_TABLE_FILE, std::ios::binary);
    ASSERT_TRUE(in) << LUMA_GAMMA_TABLE_FILE;
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    ASSERT_EQ(file.size(), 2816u);
    const BYTE* table = GammaTableSource::Rendering(RenderModule()).Find();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(0, std::memcmp(file.data(), table, file.size()));
}

// The entries pair up by position with the inputs array in the test, so the two must keep the same
// length and order.
struct GammaRow {
    int step;
    std::vector<int> entries;  // for inputs 0, 1, 16, 64, 128, 192, 255
};

class GammaRows : public ::testing::TestWithParam<GammaRow> {};

TEST_P(GammaRows, HoldTheTabulatedEntries) {
    const BYTE* table = GammaTableSource::UserInterface(UiModule()).Find();
    ASSERT_NE(table, nullptr);
    const int inputs[] = {0, 1, 16, 64, 128, 192, 255};
    for (int n = 0; n < 7; ++n) {
        EXPECT_EQ(RowOf(table, GetParam().step)[inputs[n]], GetParam().entries[n])
            << "input " << inputs[n];
    }
}

// With exponent 0.4 for step 5, input 64 gives 256 * 0.25^0.4, about 147.03, which is stored as
// 147.
INSTANTIATE_TEST_SUITE_P(Worked, GammaRows,
                         ::testing::Values(GammaRow{5, {0, 28, 84, 147, 194, 228, 255}},
                                           GammaRow{1, {0, 3, 28, 84, 147, 203, 255}},
                                           GammaRow{-1, {0, 0, 9, 49, 111, 181, 255}},
                                           GammaRow{-5, {0, 0, 0, 7, 42, 121, 253}}));

TEST(GammaTable, StepZeroIsTheIdentity) {
    const BYTE* table = GammaTableSource::UserInterface(UiModule()).Find();
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(RowOf(table, 0)[i], i);
    }
}

// 8 / 256 is 2^-5, and raised to 1.8 it is 2^-9; times 256 that is exactly 0.5, which rounds up to
// 1.
TEST(GammaTable, TheExactTieAtStepMinus3Input8RoundsUp) {
    const BYTE* table = GammaTableSource::UserInterface(UiModule()).Find();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(RowOf(table, -3)[8], 1);
    // A double pow() lands just below the tie, which is why the table is not
    // computed that way.
    EXPECT_LT(256.0 * std::pow(8.0 / 256.0, 1.8), 0.5);
}

TEST(GammaTable, EveryEntryFollowsTheRule) {
    // Away from the one exact tie, a wide-precision pow() decides every entry
    // without doubt; the test also checks that no entry lies near a tie.
    const BYTE* table = GammaTableSource::UserInterface(UiModule()).Find();
    ASSERT_NE(table, nullptr);
    // One exponent per row, from step -5 to step 5; the sixth, 1.0, is the identity row.
    const long double exponents[11] = {2.6L, 2.2L, 1.8L, 1.4L, 1.2L, 1.0L,
                                       0.8L, 0.7L, 0.6L, 0.5L, 0.4L};
    for (int row = 0; row < 11; ++row) {
        for (int i = 0; i < 256; ++i) {
            // Row 2 is step -3. At this tie the smallest error in pow() would decide the result,
            // so its own test covers it.
            if (row == 2 && i == 8) {
                continue;
            }
            // Adding 0.5 before taking the floor rounds to nearest. A fraction close to 0 or 1
            // would mean that a tiny error could change the entry.
            const long double y =
                256.0L * std::pow(static_cast<long double>(i) / 256.0L, exponents[row]) + 0.5L;
            const long double fraction = y - std::floor(y);
            EXPECT_TRUE(i == 0 || (fraction > 1e-9L && fraction < 1 - 1e-9L))
                << "row " << row << " input " << i;
            // The cap matters at the bright end: step 5 with input 255 gives y of about 256.1,
            // which would not fit a BYTE.
            const long double expected = std::fmin(255.0L, std::floor(y));
            ASSERT_EQ(table[row * 256 + i], static_cast<int>(expected))
                << "row " << row << " input " << i;
        }
    }
}

TEST(GammaTable, RowsRiseWithTheInputAndLightenWithTheStep) {
    const BYTE* table = GammaTableSource::UserInterface(UiModule()).Find();
    ASSERT_NE(table, nullptr);
    for (int step = -5; step <= 5; ++step) {
        for (int i = 1; i < 256; ++i) {
            EXPECT_LE(RowOf(table, step)[i - 1], RowOf(table, step)[i]);
            // Step -5 is the first row; a row for -6 would begin 256 bytes before the table.
            if (step > -5) {
                EXPECT_LE(RowOf(table, step - 1)[i], RowOf(table, step)[i]);
            }
        }
    }
}

}  // namespace
}  // namespace luma::color
