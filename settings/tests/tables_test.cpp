// The tables both plug-ins carry, read through the loaders.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/language.h"
#include "platform/resource.h"
#include "settings/eng_record_loaders.h"
#include "settings/eng_string_loader.h"
#include "settings/find_resolution_entry.h"
#include "settings/string_block.h"
#include "test_support.h"

// Each declaration makes a compiled table available as luma_resources_ plus the name.
// StringInLanguage reads these arrays directly, without opening a module.
LUMA_DECLARE_RESOURCES(lumarender);
LUMA_DECLARE_RESOURCES(lumaui);
LUMA_DECLARE_RESOURCES(lumaport);
LUMA_DECLARE_RESOURCES(lumalangmon);

namespace luma::settings {
namespace {
using namespace testing;
using namespace std::string_view_literals;

// Reads a resource as signed 16-bit words, low byte first. A missing resource gives an empty
// vector, which no expected record equals, so absence shows up as a failed comparison.
std::vector<int> WordsOf(HMODULE module, int type, int id) {
    ULONG size = 0;
    // EngFindResource takes the id before the type, the reverse of this function's own order.
    auto* data = static_cast<const BYTE*>(EngFindResource(module, id, type, &size));
    std::vector<int> words;
    // The bound i + 1 < size keeps the read inside the resource and drops an odd last byte.
    for (ULONG i = 0; data && i + 1 < size; i += 2)
        words.push_back(static_cast<SHORT>(data[i] | (data[i + 1] << 8)));
    return words;
}

struct RecordCase {
    int type, id;
    std::vector<int> words;
};

// Type 500 holds one record per model and type 600 one per paper. In a model record word 9 counts
// the paper codes that follow, so 5 papers make 10 + 5 = 15 words. In a paper record word 12
// counts resolution entries of five words, so one entry makes 13 + 5 = 18 words.
const RecordCase kShippedRecords[] = {
    {500, 301, {304, 304, 240, 0, 1, 0, 202, 1, 1, 5, 292, 293, 294, 295, 296}},
    {500, 302, {304, 304, 240, 1, 1, 0, 202, 1, 1, 5, 292, 293, 294, 295, 296}},
    {600, 301, {292, 93, 133, 0, 0, 0, 0, 1, 0, 1, 1592, 1112, 1, 1112, 1592, 304, 304, 0}},
    {600, 302, {293, 106, 158, 0, 0, 0, 0, 1, 1, 1, 1892, 1268, 1, 1268, 1892, 304, 304, 0}},
    {600, 303, {294, 158, 233, 0, 0, 0, 0, 0, 2, 3, 1892, 2788, 1, 1892, 2788, 304, 304, 0}},
    {600, 304, {295, 133, 182, 0, 0, 0, 0, 0, 2, 3, 1592, 2176, 1, 1592, 2176, 304, 304, 0}},
    {600, 305, {296, 106, 158, 0, 0, 0, 0, 1, 0, 0, 1892, 1268, 1, 1268, 1892, 304, 304, 1}},
};

TEST(ShippedTables, BothPlugInsCarryIdenticalRecords) {
    for (HMODULE module : {RenderModule(), UiModule()}) {
        ASSERT_NE(module, nullptr);
        for (const RecordCase& c : kShippedRecords)
            EXPECT_EQ(WordsOf(module, c.type, c.id), c.words) << c.type << "/" << c.id;
    }
}

TEST(ShippedTables, KeysMapModelNumbersAndPaperCodesToIds) {
    SetSettingsModule(RenderModule());
    // A paper code becomes an id by adding 9, so 294 is record 303 of type 600; a model number
    // becomes one by adding 300.
    EngPaperRecordLoader paper(RenderModule(), 294);
    ASSERT_NE(paper.Data(), nullptr);
    // Equal pointers show that the loader hands out the bytes inside the module's table, not a
    // copy of them.
    EXPECT_EQ(paper.Data(), EngFindResource(RenderModule(), 303, 600, nullptr));
    EXPECT_EQ(paper.Record()->Code(), 294);

    // The null module means the one set for the process, here still the rendering plug-in.
    EngModelRecordLoader model(nullptr, 2);
    ASSERT_TRUE(model.Record());
    EXPECT_EQ(model.Data(), EngFindResource(RenderModule(), 302, 500, nullptr));
    EXPECT_EQ(model.Record()->CommandSet(), 1);

    // Model 3 would be id 303, which exists for type 600 but not for type 500, so type and id must
    // both match.
    EngModelRecordLoader missing(nullptr, 3);
    EXPECT_EQ(missing.Data(), nullptr);
    EXPECT_FALSE(missing.Record());
    // Code 297 is one past the last paper, and -32768 is the lowest value a 16-bit code can have.
    // Both give no record.
    EXPECT_FALSE(LoadPaperRecord(297));
    EXPECT_FALSE(LoadPaperRecord(-32768));
}

TEST(ShippedTables, ModelRecordViewNamesItsWords) {
    SetSettingsModule(RenderModule());
    for (int number : {1, 2}) {
        const auto model = LoadModelRecord(number);
        ASSERT_TRUE(model);
        EXPECT_EQ(model->XResolution(), 304);
        EXPECT_EQ(model->YResolution(), 304);
        EXPECT_EQ(model->MaxCopies(), 240);
        // The command set is the one word in which the two model records differ: 0 for model 1 and
        // 1 for model 2.
        EXPECT_EQ(model->CommandSet(), number - 1);
        EXPECT_TRUE(model->OffersMarginCut());
        EXPECT_FALSE(model->OffersPrintMethod());
        EXPECT_TRUE(model->OffersDensity());
        EXPECT_TRUE(model->OffersUserSharpness());
        ASSERT_EQ(model->PaperCount(), 5u);
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(model->PaperCode(i), 292 + static_cast<int>(i));
        EXPECT_EQ(model->PaperCode(5), 0);  // past the list
    }
}

// Every shipped paper has a single entry, for 304 by 304, so the answer is index 0 or
// kNoResolutionEntry. Agreement in one of the two resolutions is not enough.
TEST(ShippedTables, FindResolutionEntryMatchesBothResolutions) {
    SetSettingsModule(RenderModule());
    for (int code = 292; code <= 296; ++code) {
        const auto paper = LoadPaperRecord(code);
        ASSERT_TRUE(paper) << code;
        EXPECT_EQ(FindResolutionEntry(*paper, 304, 304), 0) << code;
        EXPECT_EQ(FindResolutionEntry(*paper, 300, 300), kNoResolutionEntry) << code;
        EXPECT_EQ(FindResolutionEntry(*paper, 304, 300), kNoResolutionEntry) << code;
        EXPECT_EQ(FindResolutionEntry(*paper, 300, 304), kNoResolutionEntry) << code;
    }
}

// The count word 4 is followed by four entries, whose third and fourth words are the resolutions.
// Entries 2 and 3 both hold 304 by 304 and the lower index wins. Entry 1, 304 by 300, comes
// earlier but matches only half of that request and has to be passed over.
TEST(FindResolutionEntryOrder, TheFirstFullMatchInListOrderWins) {
    HMODULE module = ResourceTableBuilder()
                         .Words(600, 301, {292, 93, 133, 0,   0, 0, 0, 1, 0, 1, 1592, 1112, 4,  //
                                           1,   2,  300, 300, 0,                                //
                                           3,   4,  304, 300, 0,                                //
                                           5,   6,  304, 304, 0,                                //
                                           7,   8,  304, 304, 1})
                         .Open();
    EngPaperRecordLoader loader(module, 292);
    const auto paper = loader.Record();
    ASSERT_TRUE(paper);
    EXPECT_EQ(FindResolutionEntry(*paper, 304, 304), 2);
    EXPECT_EQ(FindResolutionEntry(*paper, 304, 300), 1);
    EXPECT_EQ(FindResolutionEntry(*paper, 300, 300), 0);
    EXPECT_EQ(FindResolutionEntry(*paper, 300, 304), kNoResolutionEntry);
    // Entry 3 begins at word 13 + 5 * 3 = 28 and halfTurn is its fifth word, word 32, the last of
    // the record.
    EXPECT_EQ(paper->Entry(3).halfTurn, 1);
    SetSettingsModule(RenderModule());
}

TEST(TableRecords, RecordsShorterThanTheirOwnCountsAreRefused) {
    // The count says 5 papers but four codes follow: 14 words where 15 are needed.
    const std::vector<int> model = {304, 304, 240, 0, 1, 0, 202, 1, 1, 5, 292, 293, 294, 295};
    // The other records fail in different ways: a negative paper count, a resolution entry cut to
    // four words (17 of 18), and a paper record that ends after three words, before its count at
    // word 12.
    HMODULE module = ResourceTableBuilder()
                         .Words(500, 301, model)  // one paper short
                         .Words(500, 302, {304, 304, 240, 1, 1, 0, 202, 1, 1, -1})
                         .Words(600, 301,
                                {292, 93, 133, 0, 0, 0, 0, 1, 0, 1, 1592, 1112, 1, 1112, 1592, 304,
                                 304})  // entry one word short
                         .Words(600, 302, {293, 106, 158})
                         .Open();
    EngModelRecordLoader shortModel(module, 1);
    // The lookup and the length check are separate steps. Data is non-null because the resource
    // exists, while Record stays empty because its words do not cover its own count.
    EXPECT_NE(shortModel.Data(), nullptr);
    EXPECT_FALSE(shortModel.Record());
    EXPECT_FALSE(EngModelRecordLoader(module, 2).Record());
    EXPECT_FALSE(EngPaperRecordLoader(module, 292).Record());
    EXPECT_FALSE(EngPaperRecordLoader(module, 293).Record());
    SetSettingsModule(RenderModule());
}

struct StringCase {
    int id;
    std::u16string text;
};

// Ids 16 and 17 lie in block 2, and 800 and 801 in block 51 as entries 0 and 1.
const StringCase kPlugInStrings[] = {
    {16, u"VELDRAN LUMETRA-DX(SCSI)"},
    {17, u"VELDRAN LUMETRA-DX(LPT/USB)"},
    {800, u"LUMETRA         "},
    {801, u"Parallel"},
};

// These five ids share block 5, as entries 0 to 4.
const StringCase kPaperNames[] = {
    {64, u"M"}, {65, u"L"}, {66, u"W"}, {67, u"X"}, {68, u"Postcard"},
};

TEST(ShippedStrings, BothPlugInsCarryTheModelNamesAndTexts) {
    for (HMODULE module : {RenderModule(), UiModule()})
        for (const StringCase& c : kPlugInStrings) {
            EngStringLoader loader(module);
            ASSERT_TRUE(loader.Load(c.id)) << c.id;
            EXPECT_EQ(std::u16string(loader.Text()), c.text) << c.id;
        }
    EngStringLoader text(RenderModule());
    ASSERT_TRUE(text.Load(800));
    // Trailing spaces belong to the text: 7 letters and 9 spaces make 16 units.
    EXPECT_EQ(text.Length(), 16u);
}

TEST(ShippedStrings, OnlyTheUserInterfaceCarriesPaperNames) {
    for (const StringCase& c : kPaperNames) {
        EngStringLoader render(RenderModule());
        // A missing string and an empty one both pass; what must not happen is a load that yields
        // text.
        EXPECT_FALSE(render.Load(c.id) && render.Length() > 0) << c.id;
        EngStringLoader ui(UiModule());
        ASSERT_TRUE(ui.Load(c.id)) << c.id;
        EXPECT_EQ(std::u16string(ui.Text()), c.text);
    }
    // The paper name id is the paper code minus 228.
    EXPECT_EQ(296 - 228, 68);
    // The last loader made the user interface's table the process-wide module, so it is put back
    // here.
    SetSettingsModule(RenderModule());
}

// The string block of one language exactly, read from the compiled table.
std::optional<std::u16string> StringInLanguage(const unsigned char* table, int id,
                                               std::uint32_t language) {
    // Reads a little-endian 32-bit value at a byte offset. The top byte is widened to unsigned
    // before the shift, because shifting it by 24 as an int could reach the sign bit.
    auto le32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(table[at] | (table[at + 1] << 8) | (table[at + 2] << 16) |
                                          (static_cast<std::uint32_t>(table[at + 3]) << 24));
    };
    // The table starts with a 16-byte header that has the entry count at offset 12. Directory
    // entries of 20 bytes follow: type, id, language, data offset and data size.
    const std::uint32_t count = le32(12);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t e = 16 + 20 * i;
        // Type 6 is a string block, and its id is the block number, so string 17 is looked for in
        // block 2. The language must be equal, with no falling back to another one, so a text
        // missing in one language cannot be hidden by the other's.
        if (le32(e) != 6 || le32(e + 4) != static_cast<std::uint32_t>(id / 16 + 1) ||
            le32(e + 8) != language)
            continue;
        const auto entry = FindStringInBlock(table + le32(e + 12), le32(e + 16), id % 16);
        // A matching block without the string ends the search, so the result is the same empty
        // optional as for a missing block.
        if (!entry) return std::nullopt;
        std::u16string text(entry->count, u'\0');
        // The count is in 16-bit units, hence two bytes for each.
        std::memcpy(text.data(), entry->units, entry->count * 2);
        return text;
    }
    return std::nullopt;
}

TEST(ShippedStrings, TheUserInterfaceHasTheSameTextInEnglishAndJapanese) {
    // The plug-in texts and the paper names together are nine strings, checked in English (0x0409)
    // and Japanese (0x0411). A missing string fails too, since an empty optional equals no text.
    std::vector<StringCase> all(std::begin(kPlugInStrings), std::end(kPlugInStrings));
    all.insert(all.end(), std::begin(kPaperNames), std::end(kPaperNames));
    for (std::uint32_t language : {0x0409u, 0x0411u})
        for (const StringCase& c : all)
            EXPECT_EQ(StringInLanguage(luma_resources_lumaui, c.id, language), c.text)
                << c.id << " in " << language;
    // The rendering plug-in's single table is language-neutral.
    for (const StringCase& c : kPlugInStrings)
        EXPECT_EQ(StringInLanguage(luma_resources_lumarender, c.id, 0), c.text) << c.id;
}

// The SCSI port monitor compares strings 16, 17, ... with the printer's
// INQUIRY identity: only 16 exists, in both languages.
TEST(ShippedStrings, ThePortMonitorCarriesTheScsiIdentityOnly) {
    for (std::uint32_t language : {0x0409u, 0x0411u}) {
        // The text joins the two fixed-width INQUIRY fields: 8 characters of vendor, padded with
        // three spaces, and 16 of product, padded with nine. The padding is part of the identity,
        // which makes 24 units.
        EXPECT_EQ(StringInLanguage(luma_resources_lumaport, 16, language),
                  std::u16string(u"VELDR   LUMETRA         "));
        const auto next = StringInLanguage(luma_resources_lumaport, 17, language);
        // String 17 may be absent or an empty entry of the same block.
        EXPECT_TRUE(!next || next->empty());
    }
    EXPECT_EQ(u"VELDR   LUMETRA         "sv.size(), 24u);
    // The language monitor identifies the printer by its device ID instead.
    for (std::uint32_t language : {0u, 0x0409u, 0x0411u})
        for (int id : {16, 17, 800, 801}) {
            const auto text = StringInLanguage(luma_resources_lumalangmon, id, language);
            EXPECT_TRUE(!text || text->empty()) << id;
        }
}

TEST(ShippedStrings, TheLanguageChoiceDoesNotChangeTheModelNames) {
    for (LANGID language : {LANG_ID_ENGLISH, LANG_ID_JAPANESE}) {
        // The language is a process-wide setting, so it is chosen before the loaders are created.
        LumaSetUiLanguage(language);
        for (HMODULE module : {RenderModule(), UiModule()})
            for (const StringCase& c : kPlugInStrings) {
                EngStringLoader loader(module);
                ASSERT_TRUE(loader.Load(c.id));
                EXPECT_EQ(std::u16string(loader.Text()), c.text);
            }
    }
    // Language 0 takes back the choice, so that tests running later do not inherit Japanese.
    LumaSetUiLanguage(0);
    SetSettingsModule(RenderModule());
}

}  // namespace
}  // namespace luma::settings
