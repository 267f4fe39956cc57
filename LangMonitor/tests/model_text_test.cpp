// The model check's reading of IEEE 1284 device IDs.
#include <gtest/gtest.h>

#include <string>

#include "LangMonitor/model_check.h"
#include "platform/language.h"

namespace {

using luma::langmon::FindModelValue;
using luma::langmon::IsThisModel;

bool NoLeadBytes(BYTE) { return false; }
bool LeadByte81(BYTE b) { return b == 0x81; }

bool Passes(std::string_view id, bool (*lead)(BYTE) = NoLeadBytes) {
    std::string_view model;
    return FindModelValue(id, lead, model) && IsThisModel(model);
}

struct ModelCase {
    const char* id;
    bool passes;
};

class ModelText : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ModelText, DecidesWhetherThePrinterIsThisModel) {
    EXPECT_EQ(Passes(GetParam().id), GetParam().passes) << GetParam().id;
}

INSTANTIATE_TEST_SUITE_P(
    DeviceIds, ModelText,
    ::testing::Values(
        ModelCase{"MFG:VELDRAN;MDL:LUMETRA;CMD:X;", true}, ModelCase{"MDL:LUMETRA-X;", false},
        ModelCase{"mdl:LUMETRA;", false}, ModelCase{"MODEL:XX LUMETRA;", true},
        ModelCase{"MFG:VELDRAN;MODEL:LUMETRA;", true},
        // a later model key overrides an earlier one
        ModelCase{"MDL:OTHER;MODEL:LUMETRA;", true}, ModelCase{"MDL:LUMETRA;MDL:OTHER;", false},
        // the value counts only with its closing ';'
        ModelCase{"MFG:VELDRAN;MDL:LUMETRA", false},
        // keys are compared whole, blanks included
        ModelCase{"MFG:VELDRAN; MDL:LUMETRA;", false}, ModelCase{"MANUFACTURER:LUMETRA;", false},
        ModelCase{"MDL:lumetra;", false}, ModelCase{"MDL:;", false}, ModelCase{"", false},
        ModelCase{"MDL:LUMETRA;;", true}, ModelCase{"no separators at all", false}));

TEST(ModelTextReply, EndsAtItsFirstZeroByte) {
    std::string id("MFG:VELDRAN;\0MDL:LUMETRA;", 25);
    EXPECT_FALSE(Passes(id));
    std::string before("MDL:LUMETRA;\0MDL:OTHER;", 23);
    EXPECT_TRUE(Passes(before));
}

TEST(ModelTextReply, StepsOverDoubleByteCharacters) {
    // 0x81 as a lead byte takes the ';' after it as its second byte, so the
    // value runs on to the next ';'.
    std::string id = "MDL:\x81;LUMETRA;";
    EXPECT_TRUE(Passes(id, LeadByte81));
    EXPECT_FALSE(Passes(id, NoLeadBytes));
    // A lead byte can hide the colon of a key as well.
    EXPECT_FALSE(Passes("M\x81:DL:LUMETRA;", LeadByte81));
}

TEST(ModelTextReply, LeadByteAtTheEndDoesNotReadPastTheText) {
    std::string_view model;
    std::string id = "MDL:LUMETRA\x81";
    EXPECT_FALSE(FindModelValue(id, LeadByte81, model));
}

TEST(SystemCodePage, HasLeadBytesOnlyUnderJapanese) {
    LumaSetUiLanguage(LANG_ID_JAPANESE);
    EXPECT_TRUE(luma::langmon::IsSystemLeadByte(0x81));
    EXPECT_TRUE(luma::langmon::IsSystemLeadByte(0xE0));
    EXPECT_FALSE(luma::langmon::IsSystemLeadByte(0x41));
    EXPECT_FALSE(luma::langmon::IsSystemLeadByte(0xA0));
    LumaSetUiLanguage(LANG_ID_ENGLISH);
    EXPECT_FALSE(luma::langmon::IsSystemLeadByte(0x81));
    LumaSetUiLanguage(0);
}

}  // namespace
