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

void PutLe(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// One string block (ids 0..15) holding `texts` from id 0 on, and a model
// record of three words under type 500, id 301.
std::vector<unsigned char> BuildTable(const std::vector<std::u16string>& texts) {
    std::vector<unsigned char> block;
    for (int i = 0; i < 16; ++i) {
        std::u16string text = i < static_cast<int>(texts.size()) ? texts[i] : u"";
        PutLe(block, static_cast<std::uint32_t>(text.size()), 2);
        for (char16_t c : text) PutLe(block, c, 2);
    }
    while (block.size() % 4) block.push_back(0);
    std::vector<unsigned char> record;
    for (std::uint32_t word : {304u, 0xFFFFu, 240u}) PutLe(record, word, 2);
    while (record.size() % 4) record.push_back(0);

    const std::uint32_t dataStart = luma::rsrc::kHeaderSize + 2 * luma::rsrc::kEntrySize;
    std::vector<unsigned char> table{'L', 'R', 'S', 'C'};
    PutLe(table, luma::rsrc::kVersion, 4);
    PutLe(table, static_cast<std::uint32_t>(dataStart + block.size() + record.size()), 4);
    PutLe(table, 2, 4);
    for (auto [type, id, offset, size] :
         {std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::size_t>{6, 1, dataStart, block.size()},
          {500, 301, static_cast<std::uint32_t>(dataStart + block.size()), 6}}) {
        PutLe(table, type, 4);
        PutLe(table, id, 4);
        PutLe(table, luma::rsrc::kLangEnglish, 4);
        PutLe(table, offset, 4);
        PutLe(table, static_cast<std::uint32_t>(size), 4);
    }
    table.insert(table.end(), block.begin(), block.end());
    table.insert(table.end(), record.begin(), record.end());
    return table;
}

class StringLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        table_ = BuildTable({std::u16string(30, u'a'), std::u16string(31, u'b'), u"", std::u16string(70, u'c'),
                             u"x"});
        module_ = LumaOpenResourceBlob(table_.data(), u"strings-under-test");
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override { FreeLibrary(module_); }

    std::vector<unsigned char> table_;
    HMODULE module_ = nullptr;
};

struct GrowthCase {
    UINT id;
    int length;
    int capacity;
};

TEST_F(StringLoaderTest, TheBufferGrowsBy32UntilTheTextAndItsTerminatorFitWithRoomToSpare) {
    // 31 characters need a second attempt: 31 + 1 is not less than 32.
    for (const auto& c : {GrowthCase{0, 30, 32}, GrowthCase{1, 31, 64}, GrowthCase{3, 70, 96}, GrowthCase{4, 1, 32}}) {
        StringLoader loader(module_);
        ASSERT_TRUE(loader.Load(c.id)) << c.id;
        EXPECT_EQ(loader.Length(), c.length) << c.id;
        EXPECT_EQ(loader.Capacity(), c.capacity) << c.id;
        EXPECT_EQ(std::u16string(loader.Text()).size(), static_cast<std::size_t>(c.length)) << "terminated";
    }
}

TEST_F(StringLoaderTest, EmptyOrMissingStringsFailAndLeaveNoBuffer) {
    StringLoader loader(module_);
    ASSERT_TRUE(loader.Load(4));
    EXPECT_FALSE(loader.Load(2));
    EXPECT_EQ(loader.Text(), nullptr);
    EXPECT_FALSE(loader.Load(40));
    EXPECT_EQ(loader.Capacity(), 0);
}

TEST_F(StringLoaderTest, RecordLoadersMapTheirKeysToResourceIds) {
    ModelRecordLoader model(module_);
    ASSERT_TRUE(model.Load(1));  // id 301
    EXPECT_EQ(model.Record().Word(0), std::optional<SHORT>(304));
    EXPECT_EQ(model.Record().Word(1), std::optional<SHORT>(-1));
    EXPECT_EQ(model.Record().Word(2), std::optional<SHORT>(240));
    EXPECT_EQ(model.Record().Word(3), std::nullopt) << "words past the end are absent";
    EXPECT_FALSE(model.Load(2));
    EXPECT_EQ(model.Data(), nullptr);
    PaperRecordLoader paper(module_);
    EXPECT_FALSE(paper.Load(292));
}

}  // namespace
}  // namespace luma::framework
