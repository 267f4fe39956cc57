// The capability answers come from whatever tables the module carries: a
// model of two papers of its own, in a table built here.
#include "ui/capability_answers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/module.h"
#include "platform/printer_ui.h"
#include "platform/resource.h"
#include "resource_table_builder.h"
#include "ui/framework/module_handle.h"

namespace luma::ui {
namespace {

// Each test asks about model 1, which the table in SetUp describes, or model 2, which it does not.
// The table is opened as a module and noted as the resource module before any question is asked,
// because AnswerCapability is handed no module.
class CapabilityAnswersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        table_ =
            testing::ResourceTableBuilder()
                // Model 1: 99 copies at most, papers 300 and 301.
                .Words(500, 301, {304, 304, 99, 0, 1, 0, 202, 1, 1, 2, 300, 301})
                // Paper 300: 50 x 80 mm, two resolution entries.
                .Words(600, 309, {300, 50,  80,  0,   0, 0,   0,   1,   0,   1, 100, 100, 2,  //
                                  600, 900, 200, 200, 0, 600, 900, 150, 150, 0})
                // Paper 301: 120 x 60 mm, one entry.
                .Words(600, 310,
                       {301, 120, 60, 0, 0, 0, 0, 1, 0, 1, 100, 100, 1, 600, 900, 300, 300, 0})
                .String(72, u"Small")
                .String(73, u"Wide")
                .String(106, u"A tray with a name longer than its slot")
                .Build();
        module_ = LumaOpenResourceBlob(table_.data(), u"model-under-test");
        ASSERT_NE(module_, nullptr);
        framework::NoteResourceModule(module_);
        // formed_ has no initialiser, so without this the fields not set below would hold
        // indeterminate values.
        std::memset(&formed_, 0, sizeof formed_);
        formed_.dmFields = 0x1234;
        formed_.dmDefaultSource = 7;
        formed_.dmSize = 220;
    }
    void TearDown() override { FreeLibrary(module_); }

    // Hands over a zeroed 4096-byte buffer, checks the returned count, then copies out the first N
    // values of T. Values that were not written read as 0. N values must fit in 4096 bytes: 128
    // WCHARs take 256.
    template <typename T, std::size_t N>
    std::array<T, N> Read(WORD capability, DWORD expectedAnswer) {
        std::array<unsigned char, 4096> out{};
        EXPECT_EQ(AnswerCapability(capability, out.data(), formed_, 1), expectedAnswer)
            << capability;
        std::array<T, N> values{};
        std::memcpy(values.data(), out.data(), sizeof values);
        return values;
    }

    std::vector<unsigned char> table_;
    HMODULE module_ = nullptr;
    DEVMODEW formed_;
};

TEST_F(CapabilityAnswersTest, PaperAnswersFollowTheModelsOwnPapers) {
    EXPECT_EQ((Read<WORD, 2>(DC_PAPERS, 2)), (std::array<WORD, 2>{300, 301}));
    // Width then length for each paper, in tenths of a millimetre: 50 x 80 mm gives 500, 800.
    EXPECT_EQ((Read<LONG, 4>(DC_PAPERSIZE, 2)), (std::array<LONG, 4>{500, 800, 1200, 600}));
    // Smallest width and smallest length come from different papers.
    EXPECT_EQ(AnswerCapability(DC_MINEXTENT, nullptr, formed_, 1),
              static_cast<DWORD>(MAKELONG(500, 600)));
    // Width is the low word and length the high word. The width 1200 is from paper 301, the length
    // 800 from paper 300.
    EXPECT_EQ(AnswerCapability(DC_MAXEXTENT, nullptr, formed_, 1),
              static_cast<DWORD>(MAKELONG(1200, 800)));
    EXPECT_EQ(AnswerCapability(DC_COPIES, nullptr, formed_, 1), 99u);
    auto names = Read<WCHAR, 128>(DC_PAPERNAMES, 2);
    EXPECT_EQ(std::u16string(names.data()), u"Small");
    // Each name has a slot of 64 characters, so the second starts at 64.
    EXPECT_EQ(std::u16string(names.data() + 64), u"Wide");
}

TEST_F(CapabilityAnswersTest, ResolutionsAreTheFirstPapersEntries) {
    // Paper 301's 300 x 300 entry must not appear in the list.
    EXPECT_EQ((Read<LONG, 4>(DC_ENUMRESOLUTIONS, 2)), (std::array<LONG, 4>{200, 200, 150, 150}));
}

TEST_F(CapabilityAnswersTest, RecordAnswersComeFromTheFormedRecord) {
    EXPECT_EQ(AnswerCapability(DC_FIELDS, nullptr, formed_, 1), 0x1234u);
    EXPECT_EQ(AnswerCapability(DC_SIZE, nullptr, formed_, 1), 220u);
    // The single bin is the record's dmDefaultSource, set to 7 in SetUp.
    EXPECT_EQ((Read<WORD, 1>(DC_BINS, 1)), (std::array<WORD, 1>{7}));
}

TEST_F(CapabilityAnswersTest, TheBinNameIsCutToItsSlotWithATerminator) {
    std::array<WCHAR, 30> slot;
    // The filler shows where writing stops, which a zeroed buffer would hide.
    slot.fill(u'#');
    EXPECT_EQ(AnswerCapability(DC_BINNAMES, slot.data(), formed_, 1), 1u);
    EXPECT_EQ(std::u16string(slot.data()), u"A tray with a name long");  // 23 characters
    EXPECT_EQ(slot[23], u'\0');
    EXPECT_EQ(slot[24], u'#') << "nothing written past the 24-character slot";
}

TEST_F(CapabilityAnswersTest, AModelWithoutTablesAnswersNoPaperQuestion) {
    for (WORD capability :
         {DC_PAPERS, DC_PAPERSIZE, DC_MINEXTENT, DC_ENUMRESOLUTIONS, DC_PAPERNAMES, DC_COPIES})
        EXPECT_EQ(AnswerCapability(capability, nullptr, formed_, 2), GDI_ERROR) << capability;
    // The size is taken from the record, so it needs no table for the model.
    EXPECT_EQ(AnswerCapability(DC_SIZE, nullptr, formed_, 2), 220u);
}

}  // namespace
}  // namespace luma::ui
