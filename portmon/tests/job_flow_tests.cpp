/*
 * Feeds synthetic job streams to an open port and checks the SCSI commands the fake device records
 * for them. Most tests open the port, build a JobStream, pass it to Deliver and then look at the
 * recorded opcodes, command blocks and data. The parser holds some work back until another byte
 * arrives, which is why many streams end in an extra 0x00. Refused jobs are checked through the
 * error code, and some also through the message box shown. The window bounds test is the exception
 * and calls the parser on a bare port object.
 */
#include <gtest/gtest.h>

#include "job_fixture.h"
#include "platform/clock.h"
#include "platform/services/spooler_service.h"
#include "portmon/bounds.h"
#include "portmon/job_stream.h"

namespace luma::portmon::testing {
namespace {

class JobFlowTest : public JobTest {};

// A minimal job with three planes of 40 by 10 pixels, 400 per plane. It ends right after the print
// command, so the poll that follows printing doesn't run unless the caller appends a byte.
JobStream SmallPage(const HeaderRecord& header = {}) {
    JobStream s;
    s.Header(header);
    for (int plane = 1; plane <= 3; ++plane)
        s.Window(static_cast<std::int16_t>(plane), 0, 0, 40, 10);
    s.EndOfPage().Print();
    return s;
}

TEST_F(JobFlowTest, PageBecomesSetupPagesTablesImagesAndPrint) {
    Open();
    device->commands.clear();
    ASSERT_TRUE(Deliver(SmallPage().Bytes()));
    // The header gives three mode selects, one 0x19 and three tables. Then each plane gives a mode
    // select followed by its image, and 0x10 prints. Polls are filtered out.
    const std::vector<std::uint8_t> expected = {0x15, 0x15, 0x15, 0x19, 0x11, 0x11, 0x11,
                                                0x15, 0xC0, 0x15, 0xC0, 0x15, 0xC0, 0x10};
    EXPECT_EQ(OpcodesWithoutPolls(), expected);
    // Page 0x20: head width and feed length, big-endian.
    auto setup = ModeSelects(0x20)[0].data;
    EXPECT_EQ(setup[1], 0x2E);
    EXPECT_EQ(setup[3], 0x0A);
    // The high byte comes first: 1592 is 0x0638, so byte 12 holds 0x06 and byte 13 holds 0x38.
    EXPECT_EQ(setup[12] << 8 | setup[13], 1592);
    EXPECT_EQ(setup[14] << 8 | setup[15], 1112);
    // Plane pages name each plane in byte 19.
    auto planes = ModeSelects(0x20);
    // Entry 0 is the setup page from the header, so the plane number can be used directly as the
    // index of its own page.
    ASSERT_EQ(planes.size(), 4u);
    for (int plane = 1; plane <= 3; ++plane) {
        EXPECT_EQ(planes[plane].data[4], 0x10);
        EXPECT_EQ(planes[plane].data[19], plane);
    }
    auto quality = ModeSelects(0x22)[0].data;
    EXPECT_EQ(quality[3], 0xA0);
    EXPECT_EQ(quality[8], 1);
    EXPECT_EQ(quality[10], 0);
    for (const RecordedCommand& table : device->Of(0x11)) {
        ASSERT_EQ(table.data.size(), 256u);
        // With the default header, each table maps a value to itself.
        for (int i = 0; i < 256; ++i) ASSERT_EQ(table.data[i], i);
    }
    auto images = device->Of(0xC0);
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[2].data[5 * 40 + 7], JobStream::Pixel(3, 7, 5));
    EXPECT_TRUE(EndDocPort(port));
    EXPECT_EQ(Job()->controlCommands, std::vector<DWORD>{JOB_CONTROL_SENT_TO_PRINTER});
    EXPECT_TRUE(Shown().empty());
}

TEST_F(JobFlowTest, PrintIsFollowedByAPauseAndAPoll) {
    Open();
    JobStream s = SmallPage();
    s.Raw({0x00});  // one more byte lets the poll after the print run
    ASSERT_TRUE(Deliver(s.Bytes()));
    ASSERT_GE(device->commands.size(), 2u);
    EXPECT_EQ(device->commands.back().Opcode(), 0x00);
}

TEST_F(JobFlowTest, ASecondStartDocPortGivesTheFirstPrinterHandleBack) {
    // Counted before Open because its StartDocPort takes a printer handle. The second start must
    // release that handle; otherwise the count would be two above this value.
    const std::size_t before = spooler::Spooler::Instance().OpenPrinterHandleCount();
    Open();
    std::u16string printer = kPrinter;
    ASSERT_TRUE(StartDocPort(port, printer.data(), jobId, 1, nullptr));
    EXPECT_EQ(spooler::Spooler::Instance().OpenPrinterHandleCount(), before + 1);
    EXPECT_TRUE(EndDocPort(port));
    EXPECT_EQ(spooler::Spooler::Instance().OpenPrinterHandleCount(), before);
}

class ChunkTest : public JobTest, public ::testing::WithParamInterface<std::size_t> {};

// The parser has to keep its state between WritePort calls, so wherever the stream is cut, the
// command blocks and data must equal those of a single write. The first result is copied because
// Open clears the device's record.
TEST_P(ChunkTest, CollectionAcrossWritesGivesTheSameCommands) {
    Open();
    JobStream s = SmallPage();
    s.Copies(2).Raw({0x1B, 'X', 0x00});
    device->commands.clear();
    ASSERT_TRUE(Deliver(s.Bytes(), GetParam()));
    std::vector<RecordedCommand> got = device->commands;
    // The same stream in one piece on a fresh port.
    ClosePort(port);
    // Open assigns a new handle. Clearing the old one first keeps TearDown from closing it a
    // second time if opening fails.
    port = nullptr;
    Open();
    device->commands.clear();
    ASSERT_TRUE(Deliver(s.Bytes()));
    ASSERT_EQ(got.size(), device->commands.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].cdb, device->commands[i].cdb) << i;
        EXPECT_EQ(got[i].data, device->commands[i].data) << i;
    }
}

// Size 1 cuts through every multi-byte field, 77 is one more than the 76 header bytes that are
// used, and 401 is one more than the pixels of a plane.
INSTANTIATE_TEST_SUITE_P(Chunks, ChunkTest, ::testing::Values(1, 2, 3, 7, 10, 77, 401, 4096));

TEST_F(JobFlowTest, BytesBeforeTheFirstEscapeAreSkippedAfterTheFirstPoll) {
    Open();
    JobStream s;
    // The junk contains P and H, the letters of the print and header commands. Without an escape
    // in front they must have no effect.
    s.Raw({'j', 'u', 'n', 'k', 'P', 'H'}).Header(HeaderRecord{});
    ASSERT_TRUE(Deliver(s.Bytes()));
    ASSERT_FALSE(device->commands.empty());
    EXPECT_EQ(device->commands[0].Opcode(), 0x1A);  // the poll comes first
    EXPECT_EQ(OpcodesWithoutPolls(),
              (std::vector<std::uint8_t>{}));  // the header waits for one more byte
    ASSERT_TRUE(Deliver({0x00}));
    EXPECT_EQ(device->Count(0x19), 1u);
    EXPECT_EQ(device->Count(0x10), 0u);
}

TEST_F(JobFlowTest, LongHeaderIsCutTo76AndTheRestDiscarded) {
    Open();
    JobStream s;
    s.Header(HeaderRecord{}, 80);
    // Overwrite the 4 extra bytes with a print command: it must not be read as one.
    std::vector<std::uint8_t> bytes = s.Bytes();
    bytes[bytes.size() - 4] = 0x1B;
    bytes[bytes.size() - 3] = 'P';
    // The extra byte makes the parser act on the complete header. The overwritten bytes are
    // numbers 76 and 77 of the header, the first two past the part that is kept.
    bytes.push_back(0x00);
    ASSERT_TRUE(Deliver(bytes));
    EXPECT_EQ(device->Count(0x19), 1u);
    EXPECT_EQ(device->Count(0x10), 0u);
}

TEST_F(JobFlowTest, HeaderOfAnotherProductIsRefused) {
    Open();
    HeaderRecord header;
    // Exactly 16 bytes are copied: the name, a zero byte and eight spaces. The literal's own
    // terminator is left out so that it doesn't reach the next header byte.
    std::memcpy(header.bytes.data(), "LUMETRA\0        ", 16);
    JobStream s;
    s.Header(header).Raw({0x00});
    EXPECT_FALSE(Deliver(s.Bytes()));
    EXPECT_EQ(lastError, ERROR_CAN_NOT_COMPLETE);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, u"The printer on this port do not match.");
    EXPECT_EQ(Shown()[0].style, 0x12030u);
    // The refusal comes before any mode select, so the printer's settings are untouched.
    EXPECT_EQ(device->Count(0x15), 0u);
}

struct MemoryCase {
    std::uint32_t freeMemory;
    bool accepted;
};
class MemoryTest : public JobTest, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(MemoryTest, JobNeedsWidthTimesHeightOfPrinterMemory) {
    device->freeMemory = GetParam().freeMemory;
    Open();
    HeaderRecord header;
    // 1800 by 2400 needs 4320000 bytes. Exactly that much free memory is enough and one byte less
    // is not. The case 0x80000000 is refused although, read as unsigned, it is far above the need.
    header.Set(34, 1800).Set(36, 2400);
    JobStream s;
    s.Header(header).Raw({0x00});
    EXPECT_EQ(Deliver(s.Bytes()), GetParam().accepted);
    if (GetParam().accepted) {
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(device->Count(0x19), 1u);
    } else {
        EXPECT_EQ(lastError, ERROR_CAN_NOT_COMPLETE);
        ASSERT_EQ(Shown().size(), 1u);
        EXPECT_EQ(Shown()[0].text, u"Not enough memory with the printer.");
        EXPECT_EQ(device->Count(0x19), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Memory, MemoryTest,
                         ::testing::Values(MemoryCase{4320000, true}, MemoryCase{4319999, false},
                                           MemoryCase{0x80000000u, false}));

TEST_F(JobFlowTest, SharpnessThreeSendsTheBlockAndMonochromeTheSecondTableSet) {
    Open();
    HeaderRecord header;
    // Only the low byte of the values at 48 and 50 reaches the block: 0x1234 gives 0x34 and -2
    // gives 0xFE, after twelve asterisks. The 1 at offset 56 keeps the first table as it is and
    // turns the other two into zeros.
    header.Set(46, 3).Set(48, 0x1234).Set(50, -2).Set(56, 1);
    JobStream s;
    s.Header(header).Raw({0x00});
    ASSERT_TRUE(Deliver(s.Bytes()));
    auto blocks = device->Of(0xC2);
    ASSERT_EQ(blocks.size(), 1u);
    std::vector<std::uint8_t> expected(12, '*');
    expected.push_back(0x34);
    expected.push_back(0xFE);
    EXPECT_EQ(blocks[0].data, expected);
    auto tables = device->Of(0x11);
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(tables[0].data[200], 200);
    EXPECT_EQ(tables[1].data[200], 0);
    EXPECT_EQ(tables[2].data[255], 0);
    EXPECT_EQ(tables[2].cdb[2], 2);
}

TEST_F(JobFlowTest, CutsAndModesGoIntoPage21) {
    Open();
    HeaderRecord header;
    // Two cut positions are given. Each goes out high byte first with the top bit set, so 0x0123
    // becomes 0x81 0x23 and 0x0456 becomes 0x84 0x56. The third slot stays zero.
    header.Set(64, 2).Set(66, 0x0123).Set(68, 0x0456).Set(54, -1).Set(72, -1);
    JobStream s;
    s.Header(header).Raw({0x00});
    ASSERT_TRUE(Deliver(s.Bytes()));
    auto page = ModeSelects(0x21).at(0).data;
    EXPECT_EQ(page[5], 0x22);
    EXPECT_EQ(page[6], 0xA0);
    EXPECT_EQ(page[7], 0x00);
    EXPECT_EQ((std::vector<std::uint8_t>(page.begin() + 30, page.begin() + 36)),
              (std::vector<std::uint8_t>{0x81, 0x23, 0x84, 0x56, 0x00, 0x00}));
    EXPECT_EQ(page[26], 1);
    EXPECT_EQ(page[47], 0);
}

TEST_F(JobFlowTest, MarginCutAndPrintingModeBits) {
    Open();
    HeaderRecord header;
    header.Set(54, 1).Set(72, 1);
    JobStream s;
    s.Header(header).Raw({0x00});
    ASSERT_TRUE(Deliver(s.Bytes()));
    auto page = ModeSelects(0x21).at(0).data;
    EXPECT_EQ(page[5], 0x20);
    EXPECT_EQ(page[6], 0x08);
    EXPECT_EQ(page[7], 0x01);
    // The same form as the cut positions: the value 1 becomes 0x80 0x01, the top bit marking it as
    // set.
    EXPECT_EQ(page[36], 0x80);
    EXPECT_EQ(page[37], 0x01);
    EXPECT_EQ(page[47], 0x01);
}

TEST_F(JobFlowTest, ContinuousPrintThenCopyCountElement) {
    Open();
    HeaderRecord header;
    header.Set(74, 1).Set(32, 5);
    JobStream s;
    s.Header(header).Copies(3).Raw({0x00});
    ASSERT_TRUE(Deliver(s.Bytes()));
    auto pages = ModeSelects(0x21);
    ASSERT_EQ(pages.size(), 2u);
    // Continuous printing puts 0xFF in byte 26, and the 5 set at header offset 32 doesn't show
    // there. The later Copies element sends a second page in which, from byte 2 on, only bytes 5
    // and 26 are not zero.
    EXPECT_EQ(pages[0].data[26], 0xFF);
    EXPECT_EQ(pages[1].data[5], 0x20);
    EXPECT_EQ(pages[1].data[26], 3);
    for (int i = 2; i < 48; ++i) {
        if (i == 5 || i == 26) continue;
        EXPECT_EQ(pages[1].data[i], 0) << i;
    }
}

TEST_F(JobFlowTest, WideWindowGoesOutIn18LineBlocks) {
    Open();
    JobStream s;
    s.Header(HeaderRecord{}).Window(1, 0, 0, 1800, 100).Raw({0x00});
    ASSERT_TRUE(Deliver(s.Bytes()));
    auto images = device->Of(0xC0);
    ASSERT_EQ(images.size(), 6u);
    for (std::size_t i = 0; i < images.size(); ++i) {
        // 100 lines make five blocks of 18 and one of 10. A full block is 18 * 1800 = 32400 bytes,
        // and each block's command names its first line, i * 18.
        const int lines = i < 5 ? 18 : 10;
        EXPECT_EQ(images[i].data.size(), static_cast<std::size_t>(lines * 1800));
        EXPECT_EQ(images[i].cdb[6] << 8 | images[i].cdb[7], static_cast<int>(i * 18));
        EXPECT_EQ(images[i].cdb[8] << 8 | images[i].cdb[9], lines);
        EXPECT_EQ(images[i].data[0], JobStream::Pixel(1, 0, static_cast<int>(i * 18)));
    }
}

TEST_F(JobFlowTest, TransferBelowOneLineSendsPiecesOfEachLine) {
    registry::Registry::Instance().SetDword(PortKey(kPort), u"MaxTransferLength", 1000);
    Open();
    JobStream s;
    s.Header(HeaderRecord{}).Window(2, 100, 3, 1900, 5).Raw({0x00});
    ASSERT_TRUE(Deliver(s.Bytes()));
    auto images = device->Of(0xC0);
    ASSERT_EQ(images.size(), 4u);
    const int x0s[] = {100, 1100, 100, 1100};
    const int widths[] = {1000, 800, 1000, 800};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(images[i].cdb[2] << 8 | images[i].cdb[3], x0s[i]);
        EXPECT_EQ(images[i].cdb[4] << 8 | images[i].cdb[5], widths[i]);
        EXPECT_EQ(images[i].cdb[6] << 8 | images[i].cdb[7], 3 + i / 2);
        EXPECT_EQ(images[i].cdb[9], 1);
        EXPECT_EQ(images[i].data[0], JobStream::Pixel(2, x0s[i], 3 + i / 2));
    }
}

struct RefusedWindow {
    std::int16_t x0, y0, x1, y1;
};
class RefusedWindowTest : public JobTest, public ::testing::WithParamInterface<RefusedWindow> {};

// The window size must be checked before memory is reserved for its pixels. The capacity limit of
// 16 allows for the ten parameter bytes but not for an image. The parser state is set by hand
// because this port never went through StartDocPort.
TEST_P(RefusedWindowTest, WindowNoPageCanHaveFailsTheJobWithoutAllocating) {
    ScsiPort bare;
    const RefusedWindow w = GetParam();
    JobStream s;
    s.Raw({0x1B, 'W'}).U16(1).U16(w.x0).U16(w.y0).U16(w.x1).U16(w.y1).Raw({0x00});
    bare.parserState = ParserState::SeekEscape;
    DWORD consumed = 0;
    EXPECT_EQ(
        ParseJobStream(bare, s.Bytes().data(), static_cast<DWORD>(s.Bytes().size()), &consumed),
        ERROR_CAN_NOT_COMPLETE);
    EXPECT_LE(bare.collectBuffer.capacity(), 16u);
}

// The cases cover extents of 65535, which overflow 16-bit arithmetic, sides one above 2788, a
// window of 2788 by 2788, and one whose right edge lies left of its left edge. Height 2788 alone
// is no reason for refusal, since it is accepted with width 1892.
INSTANTIATE_TEST_SUITE_P(Windows, RefusedWindowTest,
                         ::testing::Values(RefusedWindow{0, 0, -32768, 32767},
                                           RefusedWindow{-32768, -32768, 32767, 32767},
                                           RefusedWindow{0, 0, 2789, 1},
                                           RefusedWindow{0, 0, 1, 2789},
                                           RefusedWindow{0, 0, 2788, 2788},
                                           RefusedWindow{10, 10, 9, 20}));

TEST_F(JobFlowTest, HeaderLengthBeyondTheBoundFailsTheJob) {
    Open();
    JobStream s;
    s.Raw({0x1B, 'H'}).U16(static_cast<std::int16_t>(kMaxHeaderLength + 1)).Raw({0x00});
    EXPECT_FALSE(Deliver(s.Bytes()));
    EXPECT_EQ(lastError, ERROR_CAN_NOT_COMPLETE);
    JobStream negative;
    negative.Raw({0x1B, 'H'}).U16(-2).Raw({0x00});
    EXPECT_FALSE(Deliver(negative.Bytes()));
}

TEST_F(JobFlowTest, LargestPageWindowIsAccepted) {
    Open();
    JobStream s;
    s.Header(HeaderRecord{}).Window(1, 0, 0, 1892, 2788).Raw({0x00});
    // The image is 1892 * 2788 = 5274896 bytes, and only the number of commands matters here, so
    // the device doesn't keep the data.
    device->keepData = false;
    ASSERT_TRUE(Deliver(s.Bytes(), 65536));
    // 17 lines of 1892 bytes are 32164 bytes, and 2788 lines make exactly 164 such blocks. Adding
    // 16 rounds the division up.
    EXPECT_EQ(device->Count(0xC0), (2788 + 16) / 17);
}

}  // namespace
}  // namespace luma::portmon::testing
