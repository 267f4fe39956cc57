// The string table in blocks of 16 and the rendering plug-in's string loader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/eng_string_loader.h"
#include "settings/model_names.h"
#include "settings/string_block.h"
#include "test_support.h"

namespace luma::settings {
namespace {
using namespace testing;

// An id splits into block id / 16 + 1 and entry id % 16. Blocks therefore count from 1 and entries
// from 0: 801 / 16 is 50 with remainder 1, giving block 51, entry 1, and the largest id, 65535,
// gives block 4096, entry 15.
TEST(StringBlockArithmetic, IdsMapToBlockAndEntry) {
    struct Case {
        WORD id;
        int block, index;
    };
    for (const Case c :
         {Case{0, 1, 0}, Case{15, 1, 15}, Case{16, 2, 0}, Case{17, 2, 1}, Case{64, 5, 0},
          Case{68, 5, 4}, Case{800, 51, 0}, Case{801, 51, 1}, Case{65535, 4096, 15}}) {
        EXPECT_EQ(StringBlockId(c.id), c.block) << c.id;
        EXPECT_EQ(StringBlockIndex(c.id), c.index) << c.id;
    }
}

TEST(StringLoader, Id801ReadsBlock51Entry1) {
    // A table whose block 51 holds a different text in entry 1 than the shipped one
    // proves where the loader looks.
    std::vector<std::u16string> block(16);
    // Entry 0 is 16 units long, so the loader has to step over its length word and 16 units before
    // it reaches entry 1.
    block[0] = u"LUMETRA         ";
    block[1] = u"Parallel";
    HMODULE module = ResourceTableBuilder().StringBlock(51, block).Open();
    EngStringLoader loader(module);
    ASSERT_TRUE(loader.Load(801));
    EXPECT_EQ(loader.Length(), 8u);
    EXPECT_EQ(std::u16string(loader.Text()), u"Parallel");
    EXPECT_EQ(loader.Text()[8], u'\0');
    // Opening a loader on a non-null module also makes that module the process-wide one. Tests put
    // the rendering table back so that later loads do not read this hand-built one.
    SetSettingsModule(RenderModule());
}

struct BlockCase {
    const char* name;
    std::vector<int> words;  // the block as 16-bit words
    int index;
    // False when the entry must be refused; the text is then not compared.
    bool found;
    std::u16string text;
};

class StringBlockEntries : public ::testing::TestWithParam<BlockCase> {};

TEST_P(StringBlockEntries, FindsOrRefusesTheEntry) {
    std::vector<std::uint8_t> bytes;
    // FindStringInBlock takes raw bytes, so each word is laid down low byte first.
    for (int w : GetParam().words) {
        bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>((w >> 8) & 0xFF));
    }
    const auto entry = FindStringInBlock(bytes.data(), bytes.size(), GetParam().index);
    ASSERT_EQ(entry.has_value(), GetParam().found);
    if (!entry) return;
    std::u16string text;
    // The entry's count is in 16-bit units but its units are addressed as bytes, so unit i sits at
    // bytes 2i and 2i + 1.
    for (std::size_t i = 0; i < entry->count; ++i)
        text.push_back(static_cast<char16_t>(entry->units[2 * i] | (entry->units[2 * i + 1] << 8)));
    EXPECT_EQ(text, GetParam().text);
}

// For {2, 'A', 'B', 1, 'C'}, index 1 skips the count and two units and finds the count 1 at word
// 3. A zero count is accepted while more words follow it, but refused as the final word of the
// block. A count of 5 with two units left fails both when that entry is read and when it has to be
// skipped.
INSTANTIATE_TEST_SUITE_P(
    Blocks, StringBlockEntries,
    ::testing::Values(BlockCase{"first", {2, 'A', 'B', 1, 'C'}, 0, true, u"AB"},
                      BlockCase{"second", {2, 'A', 'B', 1, 'C'}, 1, true, u"C"},
                      BlockCase{"pastTheEnd", {2, 'A', 'B', 1, 'C'}, 2, false, u""},
                      BlockCase{"emptyInside", {0, 1, 'C'}, 0, true, u""},
                      BlockCase{"emptyLast", {1, 'C', 0}, 1, false, u""},
                      BlockCase{"unitsPastEnd", {5, 'A', 'B'}, 0, false, u""},
                      BlockCase{"skipPastEnd", {5, 'A', 'B'}, 1, false, u""},
                      BlockCase{"halfCount", {1, 'C'}, 1, false, u""}),
    [](const auto& info) { return std::string(info.param.name); });

// With just entry 3 filled, id 2 is an empty entry that still has words behind it, so it loads as
// a non-null empty text. Id 15 is a zero count at the very end of the block, which counts as not
// found.
TEST(StringLoader, EmptyEntriesGiveEmptyTextExceptTheLastOfTheBlock) {
    std::vector<std::u16string> block(16);
    block[3] = u"x";
    HMODULE module = ResourceTableBuilder().StringBlock(1, block).Open();
    EngStringLoader loader(module);
    ASSERT_TRUE(loader.Load(2));
    ASSERT_NE(loader.Text(), nullptr);
    EXPECT_EQ(loader.Length(), 0u);
    EXPECT_EQ(loader.Text()[0], u'\0');
    EXPECT_TRUE(loader.Load(3));
    EXPECT_EQ(std::u16string(loader.Text()), u"x");
    EXPECT_FALSE(loader.Load(15));  // empty and last
    // A failed load also drops the text of the load before it, here the "x" of id 3.
    EXPECT_EQ(loader.Text(), nullptr);
    EXPECT_FALSE(loader.Load(16));  // no block 2 at all
    SetSettingsModule(RenderModule());
}

// One loader can serve many loads: the second Load takes the place of the first without a Release
// in between. After Release the text is null and the length 0.
TEST(StringLoader, ReleaseForgetsTheTextAndAReloadReplacesIt) {
    EngStringLoader loader(RenderModule());
    ASSERT_TRUE(loader.Load(16));
    EXPECT_EQ(std::u16string(loader.Text()), kScsiDriver);
    ASSERT_TRUE(loader.Load(17));
    EXPECT_EQ(std::u16string(loader.Text()), kUsbDriver);
    loader.Release();
    EXPECT_EQ(loader.Text(), nullptr);
    EXPECT_EQ(loader.Length(), 0u);
    // Ids outside 0 to 65535 are refused.
    EXPECT_FALSE(loader.Load(-1));
    EXPECT_FALSE(loader.Load(65536));
}

TEST(ProcessModule, ANonNullModuleBecomesTheModuleOfAllLaterLoads) {
    std::vector<std::u16string> block(16);
    block[0] = u"other";
    HMODULE other = ResourceTableBuilder().StringBlock(2, block).Open();
    EngStringLoader fromOther(other);
    ASSERT_TRUE(fromOther.Load(16));
    EXPECT_EQ(std::u16string(fromOther.Text()), u"other");
    EngStringLoader withoutModule(nullptr);  // keeps the module set before
    ASSERT_TRUE(withoutModule.Load(16));
    EXPECT_EQ(std::u16string(withoutModule.Text()), u"other");
    EXPECT_EQ(SettingsModule(), static_cast<HANDLE>(other));
    // Null leaves the current module alone, so the setting can be replaced but not cleared this
    // way.
    SetSettingsModule(nullptr);
    EXPECT_EQ(SettingsModule(), static_cast<HANDLE>(other));
    EngStringLoader back(RenderModule());
    ASSERT_TRUE(back.Load(16));
    EXPECT_EQ(std::u16string(back.Text()), kScsiDriver);
}

struct NameCase {
    const char* name;
    std::u16string driver;
    int model;
    // The id at which the walk stopped: the matching string, or the first id without a name.
    int lastId;
};

class ModelNameWalk : public ::testing::TestWithParam<NameCase> {};

// The walk starts at string 16, and a match at id n gives model n - 15. Without a match the model
// is 0 and the last id tried is 18, the first one after the two shipped names.
TEST_P(ModelNameWalk, MatchesWithoutRegardToCaseAndStopsAtTheFirstMissingName) {
    SetSettingsModule(RenderModule());
    const ModelNameMatch match = MatchModelName(GetParam().driver.c_str());
    EXPECT_EQ(match.modelNumber, GetParam().model);
    EXPECT_EQ(match.lastIdTried, GetParam().lastId);
}

// Whole names are compared: a mere prefix or one extra trailing space finds nothing, while a
// difference in case is ignored.
INSTANTIATE_TEST_SUITE_P(
    Names, ModelNameWalk,
    ::testing::Values(NameCase{"scsi", kScsiDriver, 1, 16}, NameCase{"usb", kUsbDriver, 2, 17},
                      NameCase{"lowerCase", u"veldran lumetra-dx(lpt/usb)", 2, 17},
                      NameCase{"mixedCase", u"Veldran Lumetra-DX(Scsi)", 1, 16},
                      NameCase{"unknown", u"VELDRAN LUMETRA-DX(USB)", 0, 18},
                      NameCase{"prefix", u"VELDRAN LUMETRA-DX", 0, 18},
                      NameCase{"longer", u"VELDRAN LUMETRA-DX(SCSI) ", 0, 18},
                      NameCase{"empty", u"", 0, 18}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModelNameWalkOrder, TheFirstEqualNameDecidesAndTheWalkGoesOnPastKnownModels) {
    std::vector<std::u16string> block(16);
    block[0] = u"A";
    block[1] = u"B";
    block[2] = u"a";  // the same name again: never reached for "A"
    // Entry 3 is id 19 and so model 4, although the shipped tables stop at model 2. "e" passes ids
    // 16 to 19 and ends at the empty entry 4, id 20.
    block[3] = u"D";
    HMODULE module = ResourceTableBuilder().StringBlock(2, block).Open();
    SetSettingsModule(module);
    EXPECT_EQ(MatchModelName(u"a").modelNumber, 1);
    EXPECT_EQ(MatchModelName(u"d").modelNumber, 4);
    EXPECT_EQ(MatchModelName(u"e").lastIdTried, 20);
    EXPECT_EQ(MatchModelName(nullptr).modelNumber, 0);
    SetSettingsModule(RenderModule());
}

}  // namespace
}  // namespace luma::settings
