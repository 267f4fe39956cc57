// The string loader's buffer rule, over a resource table built here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/module.h"
#include "platform/resource.h"
#include "platform/resource_blob.h"
#include "ui/framework/string_loader.h"
#include "ui/framework/table_record_loaders.h"

namespace luma::framework {
namespace {

// Appends the lowest `bytes` bytes of value, least significant first: 0x0130 in two bytes becomes
// 30 01.
void PutLe(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// One resource of the table: its type and id as looked up, and its raw bytes before padding.
struct TableEntry {
    std::uint32_t type, id;
    std::vector<unsigned char> data;
};

std::vector<unsigned char> Words(std::initializer_list<std::uint16_t> words) {
    std::vector<unsigned char> data;
    for (std::uint16_t word : words) PutLe(data, word, 2);
    return data;
}

// One string block (ids 0..15) holding `texts` from id 0 on; under type 500
// a whole model record (id 301: one paper) and one cut short (id 302).
std::vector<unsigned char> BuildTable(const std::vector<std::u16string>& texts) {
    // A string block has 16 slots, each a length word followed by that many characters without a
    // terminator. Unused slots get length 0, so an empty text and a missing one look the same.
    std::vector<unsigned char> block;
    for (int i = 0; i < 16; ++i) {
        std::u16string text = i < static_cast<int>(texts.size()) ? texts[i] : u"";
        PutLe(block, static_cast<std::uint32_t>(text.size()), 2);
        for (char16_t c : text) PutLe(block, c, 2);
    }
    // Strings are type 6, and block 1 covers ids 0..15. In the model record, 0xFFFF stands for a
    // signed -1.
    const std::vector<TableEntry> entries = {
        {6, 1, block},
        {500, 301, Words({304, 0xFFFF, 240, 1, 1, 0, 0, 1, 1, 1, 292})},
        {500, 302, Words({304, 0xFFFF, 240})},
    };
    // The data follows the header and all entries, so the offsets can be worked out before any
    // data is written.
    const auto dataStart = static_cast<std::uint32_t>(luma::rsrc::kHeaderSize +
                                                      entries.size() * luma::rsrc::kEntrySize);
    std::vector<unsigned char> data;
    std::vector<unsigned char> table{'L', 'R', 'S', 'C'};
    PutLe(table, luma::rsrc::kVersion, 4);
    std::size_t total = dataStart;
    // Rounds each size up to a multiple of 4, as the padding below does: the 22-byte record takes
    // 24 bytes and the 6-byte one takes 8.
    for (const auto& e : entries) total += (e.data.size() + 3) / 4 * 4;
    PutLe(table, static_cast<std::uint32_t>(total), 4);
    PutLe(table, static_cast<std::uint32_t>(entries.size()), 4);
    for (const auto& e : entries) {
        PutLe(table, e.type, 4);
        PutLe(table, e.id, 4);
        PutLe(table, luma::rsrc::kLangEnglish, 4);
        // Taken before this entry's bytes are appended, so it is the offset at which they start.
        PutLe(table, static_cast<std::uint32_t>(dataStart + data.size()), 4);
        // The size without padding, so the short record reads as 6 bytes and not 8.
        PutLe(table, static_cast<std::uint32_t>(e.data.size()), 4);
        data.insert(data.end(), e.data.begin(), e.data.end());
        while (data.size() % 4) data.push_back(0);
    }
    table.insert(table.end(), data.begin(), data.end());
    return table;
}

class StringLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The lengths sit around the buffer steps of 32: ids 0 and 1 lie on either side of the
        // first limit, and id 3 needs a third step.
        table_ = BuildTable({std::u16string(30, u'a'), std::u16string(31, u'b'), u"",
                             std::u16string(70, u'c'), u"x"});
        module_ = LumaOpenResourceBlob(table_.data(), u"strings-under-test");
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override { FreeLibrary(module_); }

    // A member, so the bytes stay in place until TearDown has freed the module opened over them.
    std::vector<unsigned char> table_;
    HMODULE module_ = nullptr;
};

// A string id with the length and the final buffer capacity expected for it.
struct GrowthCase {
    UINT id;
    int length;
    int capacity;
};

TEST_F(StringLoaderTest, TheBufferGrowsBy32UntilTheTextAndItsTerminatorFitWithRoomToSpare) {
    // 31 characters need a second attempt: 31 + 1 is not less than 32.
    for (const auto& c : {GrowthCase{0, 30, 32}, GrowthCase{1, 31, 64}, GrowthCase{3, 70, 96},
                          GrowthCase{4, 1, 32}}) {
        StringLoader loader(module_);
        ASSERT_TRUE(loader.Load(c.id)) << c.id;
        EXPECT_EQ(loader.Length(), c.length) << c.id;
        EXPECT_EQ(loader.Capacity(), c.capacity) << c.id;
        // Building from the bare pointer stops at the first zero, so the sizes agree only if the
        // terminator is in the right place.
        EXPECT_EQ(std::u16string(loader.Text()).size(), static_cast<std::size_t>(c.length))
            << "terminated";
    }
}

TEST_F(StringLoaderTest, EmptyOrMissingStringsFailAndLeaveNoBuffer) {
    StringLoader loader(module_);
    // Starts with a load that succeeds, so the failures below must also drop the earlier text.
    ASSERT_TRUE(loader.Load(4));
    EXPECT_FALSE(loader.Load(2));
    EXPECT_EQ(loader.Text(), nullptr);
    // Id 40 belongs to block 40 / 16 + 1 = 3, which the table does not contain.
    EXPECT_FALSE(loader.Load(40));
    EXPECT_EQ(loader.Capacity(), 0);
}

TEST_F(StringLoaderTest, RecordLoadersMapTheirKeysToResourceIds) {
    ModelRecordLoader model(module_);
    ASSERT_TRUE(model.Load(1));  // id 301
    const auto record = model.Record();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->XResolution(), 304);
    EXPECT_EQ(record->YResolution(), -1);
    EXPECT_EQ(record->MaxCopies(), 240);
    ASSERT_EQ(record->PaperCount(), 1u);
    EXPECT_EQ(record->PaperCode(0), 292);
    // Load reports that the resource was found; whether its bytes form a record is decided by
    // Record.
    ASSERT_TRUE(model.Load(2));  // id 302: found, but too short for a model record
    EXPECT_FALSE(model.Record().has_value());
    EXPECT_FALSE(model.Load(3));
    EXPECT_EQ(model.Data(), nullptr);
    EXPECT_FALSE(model.Record().has_value());
    PaperRecordLoader paper(module_);
    // The model record names paper code 292, but the table has no paper record for it.
    EXPECT_FALSE(paper.Load(292));
}

}  // namespace
}  // namespace luma::framework
