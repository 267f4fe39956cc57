// DrvDeviceCapabilities through the export: every answer of the capability
// table, what is written and how much of it.
#include <array>

#include "ui_fixture.h"

namespace luma::ui::testing {
namespace {

// Fills the output buffer beforehand so that written bytes stand out, zeros included.
constexpr std::uint8_t kGuard = 0xCD;

struct Written {
    DWORD result;
    std::vector<std::uint8_t> buffer;  // guard-filled before the call
    // Gives the end of the last changed byte, not a count of changed bytes, so a gap inside the
    // output goes unnoticed. An expected answer must not end in 0xCD, or its length would come out
    // too small.
    std::size_t bytesWritten() const {
        std::size_t last = 0;
        for (std::size_t i = 0; i < buffer.size(); ++i)
            if (buffer[i] != kGuard) last = i + 1;
        return last;
    }
};

class CapabilitiesTest : public LumauiTest {
  protected:
    // A null printer stands for the SCSI one. The 8192 bytes leave ample room behind the largest
    // answer expected here, 5 * 64 * 2 = 640 bytes, so a write past an answer's end shows up in
    // bytesWritten.
    Written Ask(WORD capability, HANDLE printer = nullptr, DEVMODEW* record = nullptr) {
        Written w{0, std::vector<std::uint8_t>(8192, kGuard)};
        w.result =
            capabilities(printer ? printer : scsi, nullptr, capability, w.buffer.data(), record);
        return w;
    }
    DWORD AskWithoutOutput(WORD capability, HANDLE printer = nullptr) {
        return capabilities(printer ? printer : scsi, nullptr, capability, nullptr, nullptr);
    }
};

struct Case {
    WORD capability;
    DWORD result;
    std::size_t bytes;  // how much the answer writes when given a buffer
};

TEST_F(CapabilitiesTest, EveryCapabilityGivesItsAnswerAndWritesOnlyItsOutput) {
    // Sizes are element count times element size: a WORD for each paper code, a POINT of 8 bytes
    // for each paper size, 64 UTF-16 characters for each paper name and 24 for a bin name. The
    // extents hold the width in the low word and the length in the high word; they match the first
    // paper, 930 by 1330, and the third, 1580 by 2330. DC_SIZE and DC_EXTRA add up to the 2368
    // bytes of the whole record.
    const Case cases[] = {
        {DC_FIELDS, 0x6F13, 0},
        {DC_PAPERS, 5, 5 * 2},
        {DC_PAPERSIZE, 5, 5 * 8},
        {DC_MINEXTENT, static_cast<DWORD>(MAKELONG(930, 1330)), 0},
        {DC_MAXEXTENT, static_cast<DWORD>(MAKELONG(1580, 2330)), 0},
        {DC_BINS, 1, 2},
        {DC_DUPLEX, 0, 0},
        {DC_SIZE, 220, 0},
        {DC_EXTRA, 2148, 0},
        {DC_VERSION, 0x401, 0},
        {DC_DRIVER, 0x500, 0},
        {DC_BINNAMES, 1, 24 * 2},
        {DC_ENUMRESOLUTIONS, 1, 8},
        {DC_FILEDEPENDENCIES, 0, 2},
        {DC_TRUETYPE, DCTT_BITMAP, 0},
        {DC_PAPERNAMES, 5, 5 * 64 * 2},
        {DC_ORIENTATION, 90, 0},
        {DC_COPIES, 240, 0},
        {DC_COLLATE, 0, 0},
        {DC_PERSONALITY, 0, 2},
        {DC_MEDIAREADY, 5, 5 * 64 * 2},
        {DC_STAPLE, 0, 0},
        {DC_COLORDEVICE, 1, 0},
        {DC_NUP, 0, 0},
    };
    for (HANDLE printer : {scsi, lpt}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << "capability " << c.capability);
            Written w = Ask(c.capability, printer);
            EXPECT_EQ(w.result, c.result);
            // DC_FILEDEPENDENCIES and DC_PERSONALITY write one zero character,
            // which the guard scan sees as two changed bytes.
            EXPECT_EQ(w.bytesWritten(), c.bytes);
            // Callers ask without a buffer first to learn how much room they need, so both calls
            // must agree.
            EXPECT_EQ(AskWithoutOutput(c.capability, printer), c.result)
                << "same answer without output";
        }
    }
}

TEST_F(CapabilitiesTest, PaperAnswersWalkTheModelsPapersInOrder) {
    Written codes = Ask(DC_PAPERS);
    std::array<WORD, 5> paperCodes{};
    std::memcpy(paperCodes.data(), codes.buffer.data(), sizeof paperCodes);
    EXPECT_EQ(paperCodes, (std::array<WORD, 5>{292, 293, 294, 295, 296}));

    Written sizes = Ask(DC_PAPERSIZE);
    std::array<POINT, 5> points{};
    std::memcpy(points.data(), sizes.buffer.data(), sizeof points);
    // Tenths of a millimetre: a paper 93 mm wide gives 930. The second and fifth papers have the
    // same size, so swapping them would show only in the codes and names.
    const std::array<std::pair<LONG, LONG>, 5> expected{
        {{930, 1330}, {1060, 1580}, {1580, 2330}, {1330, 1820}, {1060, 1580}}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(points[i].x, expected[i].first) << i;
        EXPECT_EQ(points[i].y, expected[i].second) << i;
    }

    Written names = Ask(DC_PAPERNAMES);
    const char16_t* expectedNames[] = {u"M", u"L", u"W", u"X", u"Postcard"};
    for (int i = 0; i < 5; ++i) {
        // Slots have a fixed width of 64 characters, so the fifth name starts at character 256,
        // which is byte 512.
        std::u16string slot(reinterpret_cast<const char16_t*>(names.buffer.data()) + 64 * i, 64);
        EXPECT_EQ(std::u16string(slot.c_str()), expectedNames[i]) << i;
        // Searches from the end of the name for anything but zero; npos means the padding holds no
        // leftover guard bytes.
        EXPECT_EQ(
            slot.find_first_not_of(u'\0', std::char_traits<char16_t>::length(expectedNames[i])),
            std::u16string::npos)
            << "the rest of slot " << i << " is zero";
    }
}

TEST_F(CapabilitiesTest, BinAnswersComeFromTheFormedRecordAndTheStringTable) {
    Written bins = Ask(DC_BINS);
    WORD bin = 0;
    std::memcpy(&bin, bins.buffer.data(), 2);
    EXPECT_EQ(bin, 1);

    Written binNames = Ask(DC_BINNAMES);
    // Reads up to the first zero, so the name must be terminated inside its slot; "Standard" takes
    // 8 of the 24 characters.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(binNames.buffer.data())),
              u"Standard");
}

TEST_F(CapabilitiesTest, ResolutionsComeFromTheFirstPaperWhateverPaperTheRecordSelects) {
    Record w = Defaults(kScsiPrinter);
    w.dmPublic.dmPaperSize = 294;
    // The flag marks dmPaperSize as set; by the DEVMODE convention a field without its flag is
    // ignored.
    w.dmPublic.dmFields |= DM_PAPERSIZE;
    Written answer = Ask(DC_ENUMRESOLUTIONS, scsi, &w.dmPublic);
    EXPECT_EQ(answer.result, 1u);
    // Each resolution is a pair of LONGs, horizontal then vertical, which makes the 8 bytes listed
    // in the table above.
    LONG pair[2] = {};
    std::memcpy(pair, answer.buffer.data(), sizeof pair);
    EXPECT_EQ(pair[0], 304);
    EXPECT_EQ(pair[1], 304);
}

TEST_F(CapabilitiesTest, TheIncomingRecordIsMergedBeforeAnswering) {
    // A record that is not the driver's own contributes nothing to the fields
    // answered here; the formed record still carries the driver's header.
    Record foreign = FilledRecord(0);
    // Differs from the driver's own 220, so an answer that merely echoed the incoming header would
    // give 156 below.
    foreign.dmPublic.dmSize = 156;
    EXPECT_EQ(Ask(DC_SIZE, scsi, &foreign.dmPublic).result, 220u);
    EXPECT_EQ(Ask(DC_FIELDS, scsi, &foreign.dmPublic).result, 0x6F13u);
}

TEST_F(CapabilitiesTest, UnknownCapabilitiesAnswerGdiError) {
    for (WORD capability :
         {WORD{0}, DC_BINADJUST, DC_EMF_COMPLIANT, DC_DATATYPE_PRODUCED, DC_MANUFACTURER, DC_MODEL,
          DC_PRINTRATE, DC_PRINTRATEUNIT, DC_PRINTERMEM, DC_PRINTRATEPPM, DC_MEDIATYPENAMES,
          DC_MEDIATYPES, WORD{40}, WORD{0xFFFF}}) {
        Written w = Ask(capability);
        // GDI_ERROR is not zero, so it stays distinct from the valid answer 0 that DC_DUPLEX or
        // DC_COLLATE gives. The buffer must stay untouched as well.
        EXPECT_EQ(w.result, GDI_ERROR) << capability;
        EXPECT_EQ(w.bytesWritten(), 0u) << capability;
    }
}

TEST_F(CapabilitiesTest, APrinterWithoutAModelGivesGdiError) {
    // The printer exists and can be opened, but its driver name matches no model. Even DC_SIZE,
    // which needs no paper, must then fail.
    ASSERT_TRUE(luma::spooler::Spooler::Instance().AddPrinter(
        {u"Other", u"Some Other Driver", u"LPT1:", u"", {}}));
    HANDLE other = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Other"), &other, nullptr));
    EXPECT_EQ(Ask(DC_PAPERS, other).result, GDI_ERROR);
    EXPECT_EQ(Ask(DC_SIZE, other).result, GDI_ERROR);
    ClosePrinter(other);
}

}  // namespace
}  // namespace luma::ui::testing
