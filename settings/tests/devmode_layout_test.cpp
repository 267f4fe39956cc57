/*
 * Pins the byte layout of the driver's settings record, so that a moved field or a changed size
 * shows up as a wrong offset. Most tests run WriteFixedDefaults on a local record and read the
 * result back through raw byte offsets rather than field names. One sends the record through the
 * spooler and compares what comes back, and the parameterised one alters header words and asks
 * HasOwnHeader for its verdict.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/services/spooler_service.h"
#include "platform/spooler.h"
#include "settings/driver_devmode.h"
#include "test_support.h"

namespace luma::settings {
namespace {

// The spooler keeps dmSize + dmDriverExtra bytes of a printer's record: the
// driver's defaults must say exactly their own size, or the spooler would keep
// a part of them, or bytes beyond them.
TEST(DriverDevModeLayout, TheSpoolerKeepsTheWholeRecordAndNothingMore) {
    luma::spooler::Spooler::Instance().Reset();
    DriverDevMode record;
    // The memcmp below covers the whole record, so bytes that WriteFixedDefaults might leave alone
    // need a known value first.
    std::memset(&record, 0, sizeof record);
    WriteFixedDefaults(record);
    // A copy that stops even one byte short loses this mark and fails the comparison.
    reinterpret_cast<BYTE*>(&record)[sizeof record - 1] = 0x5A;  // its last byte
    HANDLE printer = testing::AddPrinter(u"Desk", testing::kScsiDriver);
    PRINTER_INFO_2W info{};
    info.pDevMode = &record.dmPublic;
    ASSERT_TRUE(SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(&info), 0));
    DWORD needed = 0;
    // With no buffer this call only reports the size needed; its failure is expected and not
    // checked.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> answer(needed);
    ASSERT_TRUE(GetPrinterW(printer, 2, answer.data(), needed, &needed));
    // pDevMode points into `answer`, so the vector has to outlive `stored`.
    const auto* stored = reinterpret_cast<const PRINTER_INFO_2W*>(answer.data())->pDevMode;
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::size_t{stored->dmSize} + stored->dmDriverExtra, sizeof record);
    EXPECT_EQ(std::memcmp(stored, &record, sizeof record), 0);
    ClosePrinter(printer);
    luma::spooler::Spooler::Instance().Reset();
}

TEST(DriverDevModeLayout, FixedDefaultsWriteOnlyTheFixedFields) {
    DriverDevMode record;
    // A non-zero fill makes a byte that WriteFixedDefaults skips read as 0xAB, so the zero checks
    // below prove it was cleared.
    std::memset(&record, 0xAB, sizeof record);
    WriteFixedDefaults(record);
    const auto* bytes = reinterpret_cast<const BYTE*>(&record);
    auto word = [&](std::size_t at) { return static_cast<int>(bytes[at] | (bytes[at + 1] << 8)); };
    EXPECT_EQ(word(64), 0x401);
    EXPECT_EQ(word(66), 0x500);
    EXPECT_EQ(word(68), 220);
    EXPECT_EQ(word(70), 2148);
    // dmFields is 32 bits wide: its low word is at 72, its high word at 74.
    EXPECT_EQ(word(72) | (word(74) << 16), 0x6F13);
    EXPECT_EQ(word(76), 1);    // portrait
    EXPECT_EQ(word(84), 100);  // scale
    EXPECT_EQ(word(86), 1);    // copies
    EXPECT_EQ(word(88), 1);    // default source
    EXPECT_EQ(word(92), 2);    // colour
    EXPECT_EQ(word(98), 1);    // TrueType as bitmap
    EXPECT_EQ(word(242), 1);   // sharpness normal
    // Everything outside the fixed fields and the two colour records is zero.
    const std::size_t fixed[] = {64, 66, 68, 70, 72, 76, 84, 86, 88, 92, 98, 242};
    for (std::size_t at = 0; at < 2368; at += 2) {
        // Skips the tone curves (262 to 2328) and colour adjustment (2329 to 2350), which have
        // tests of their own.
        if (at >= 262 && at < 2352) continue;
        bool isFixed = at == 74;
        for (std::size_t f : fixed) isFixed = isFixed || f == at;
        if (!isFixed) {
            EXPECT_EQ(word(at), 0) << "offset " << at;
        }
    }
    // The skipped words also hide this single byte, which follows the 22 bytes that start at 2329.
    EXPECT_EQ(bytes[2351], 0);
}

TEST(DriverDevModeLayout, DefaultToneCurvesAreFourIdentityCurvesSwitchedOff) {
    DriverDevMode record;
    WriteFixedDefaults(record);
    const BYTE* set = record.dmPrivate.toneCurves;
    EXPECT_EQ(set[0], 0);
    EXPECT_EQ(set[1], 0);
    EXPECT_EQ(set[2], 0);
    for (int k = 0; k < 4; ++k) {
        // After 3 leading bytes, each curve takes 4 + 256 + 256 = 516 bytes, so the curves start
        // at 3, 519, 1035 and 1551, and the set ends at 2067.
        const BYTE* curve = set + 3 + 516 * k;
        EXPECT_EQ(curve[0], 1) << k;
        EXPECT_EQ(curve[1], 128);
        EXPECT_EQ(curve[2], 128);
        EXPECT_EQ(curve[3], 2);
        EXPECT_EQ(curve[4], 0);
        EXPECT_EQ(curve[5], 255);
        // Beyond the pairs 0 to 0 and 255 to 255, inputs are filled with 0 but outputs with 255.
        for (int i = 2; i < 256; ++i) ASSERT_EQ(curve[4 + i], 0) << "input " << i;
        EXPECT_EQ(curve[260], 0);
        for (int i = 1; i < 256; ++i) ASSERT_EQ(curve[260 + i], 255) << "output " << i;
    }
    // The record's whole-offset view: the last curve ends where colorAdjust starts.
    EXPECT_EQ(reinterpret_cast<const BYTE*>(&record) + 262 + 2067,
              reinterpret_cast<const BYTE*>(record.dmPrivate.colorAdjust));
}

TEST(DriverDevModeLayout, DefaultColorAdjustHasTheSameBoxesCheckedAndNoChange) {
    DriverDevMode record;
    WriteFixedDefaults(record);
    // The initialiser sets the other 18 bytes to zero, so they are compared too.
    const BYTE expected[22] = {0, 1, 1, 1};
    EXPECT_EQ(std::memcmp(record.dmPrivate.colorAdjust, expected, 22), 0);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(record.dmPrivate.colorAdjust) -
                  reinterpret_cast<const BYTE*>(&record),
              2329);
}

struct HeaderCase {
    const char* name;
    WORD specVersion, driver, size, extra;
    bool own;
};

class OwnHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(OwnHeader, OnlyTheFourVersionAndSizeWordsDecide) {
    DriverDevMode record;
    WriteFixedDefaults(record);
    record.dmPublic.dmSpecVersion = GetParam().specVersion;
    record.dmPublic.dmDriverVersion = GetParam().driver;
    record.dmPublic.dmSize = GetParam().size;
    record.dmPublic.dmDriverExtra = GetParam().extra;
    record.dmPublic.dmFields = 0;  // not part of the test
    // An odd model number must not sway the verdict either.
    record.dmPrivate.modelNumber = 77;
    EXPECT_EQ(HasOwnHeader(record.dmPublic), GetParam().own);
}

// Each false row differs from "own" in exactly one word, so a failure names the word that was
// ignored; extra2149 shows that a larger size is refused as well.
INSTANTIATE_TEST_SUITE_P(Records, OwnHeader,
                         ::testing::Values(HeaderCase{"own", 0x401, 0x500, 220, 2148, true},
                                           HeaderCase{"spec400", 0x400, 0x500, 220, 2148, false},
                                           HeaderCase{"driver401", 0x401, 0x401, 220, 2148, false},
                                           HeaderCase{"size156", 0x401, 0x500, 156, 2148, false},
                                           HeaderCase{"extra0", 0x401, 0x500, 220, 0, false},
                                           HeaderCase{"extra2149", 0x401, 0x500, 220, 2149, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace luma::settings
