// The pieces of the job stream from an instance's fields: records, blocks,
// windows, turns, padding and the latch inside a piece.
#include "render/job_stream.h"

#include <gtest/gtest.h>

#include <random>

#include "capture_output.h"
#include "platform/resource.h"
#include "render/block_records.h"
#include "render/block_stream.h"
#include "render/plane_lines.h"
#include "render/scsi_stream.h"

LUMA_DECLARE_RESOURCES(lumarender);

namespace luma::render::testing {
namespace {

// A band of w × h dots held bottom-up as the drawing surface holds it; pixel
// (x, r) of band row r (0 = top) has distinct bytes in each channel.
struct TestBand {
    // The stride is 3 * w rounded up to a multiple of four, so w = 5 gives 15 data bytes in a
    // 16-byte row. surfaceRows must be at least h, because rows are counted back from the end of
    // the buffer. Surface rows beyond h keep 0xFF. A copied band would still have its top pointing
    // into the first band's buffer.
    TestBand(LONG w, LONG h, LONG surfaceRows) : width(w), height(h) {
        stride = (3 * w + 3) / 4 * 4;
        bits.assign(static_cast<std::size_t>(stride * surfaceRows), 0xFF);
        // The seed comes from the size alone, so a band of the same size has the same dots in each
        // run and a failure can be repeated.
        std::mt19937 noise(static_cast<unsigned>(w * 31 + h));
        for (LONG r = 0; r < h; ++r)
            for (LONG x = 0; x < w; ++x) {
                BYTE* p = Pixel(x, r);
                // The commas put the three draws in a fixed order, blue, green, red. As arguments
                // of one call, their order would be left to the compiler.
                p[0] = static_cast<BYTE>(noise()), p[1] = static_cast<BYTE>(noise()),
                p[2] = static_cast<BYTE>(noise());
            }
        // Band row 0 is the last row in memory: with 40 surface rows it starts at 39 * stride.
        top = bits.data() + (surfaceRows - 1) * stride;
    }
    BYTE* Pixel(LONG x, LONG r) {
        // The row count is taken from the buffer and not from height, so a band shorter than its
        // surface is still found at the end. With 64 rows and h = 40, band row 0 is memory row 63
        // and band row 39 is memory row 24.
        return bits.data() + (bits.size() / stride - 1 - r) * stride + 3 * x;
    }
    // With the negative stride, top + r * -stride is the start of band row r, so a reader walks
    // down the picture while it walks back in memory.
    BandImage Image() const { return BandImage{top, -stride, width, height}; }
    LONG width, height, stride;
    std::vector<BYTE> bits;
    const BYTE* top;
};

// Plane 0 is the grey value, cut off and not rounded: blue 10, green 100, red 200 give 12010 / 100
// = 120. Planes 1, 2 and 3 pick red, green and blue out of the blue-first dot.
BYTE PlaneOf(const BYTE* p, int plane) {
    return plane == 0 ? BYTE((59 * p[1] + 30 * p[2] + 11 * p[0]) / 100) : p[3 - plane];
}

// The padding rounds the whole band up to 64 bytes, not each line. 5 x 7 dots in colour are 105
// bytes and need 23 more to reach 128; 70 x 3 dots in one channel are 210 and need 46 to reach
// 256.
TEST(JobStream, BandBlockIsFollowedByPaddingToSixtyFourBytes) {
    struct Case {
        LONG w, h;
        SHORT method;
        std::size_t padding;
    };
    for (const Case& c :
         {Case{64, 1, 0, 0}, Case{1, 1, 0, 61}, Case{5, 7, 0, 23}, Case{1892, 28, 0, 48},
          Case{1892, 184, 0, 32}, Case{70, 3, 1, 46}, Case{64, 2, 1, 0}}) {
        DeviceInstance d = MakeInstance(1, c.w, 3000, 0, 0);
        d.printMethod = c.method;
        TestBand band(c.w, c.h, c.h);
        CaptureOutput out;
        WriteBand(d, band.Image(), 0, 100, out);
        // Lines travel without the surface's row padding, so the count uses w and not the stride.
        // Method 1 sends one byte a dot, the other method here three.
        const std::size_t dataBytes = std::size_t(c.w * c.h) * (c.method == 1 ? 1 : 3);
        // Data that already ends on a 64-byte boundary is followed by no padding write at all, not
        // by an empty one. The count is asserted because the writes are indexed next.
        ASSERT_EQ(out.writes.size(), 1 + std::size_t(c.h) + (c.padding ? 1 : 0))
            << "block, one write a line, padding";
        EXPECT_EQ(out.writes[0].size(), 64u);
        EXPECT_EQ(out.Bytes().size(), 64 + dataBytes + c.padding);
        if (c.padding) {
            EXPECT_EQ(out.writes.back(), std::vector<std::uint8_t>(c.padding, 0));
        }
        EXPECT_EQ((dataBytes + c.padding) % 64, 0u);
    }
}

// One instance is carried through the whole test, so each step starts from the settings the steps
// before it left behind.
TEST(JobStream, PrintOptionsPageFollowsTheSettings) {
    DeviceInstance d = MakeInstance(1, 1892, 2788, 0, 0);
    d.copies = 12;
    Block page = PrintOptionsPage(d);
    EXPECT_EQ(page[5], 0xA2);
    EXPECT_EQ(page[6], 0xA8);
    EXPECT_EQ(page[7], 0x01);
    EXPECT_EQ(page[26], 12);
    EXPECT_EQ(page[47], 0x01);
    EXPECT_EQ(page[36], 0);

    d.continuousPrint = 1;
    EXPECT_EQ(PrintOptionsPage(d)[26], 0xFF) << "continuous print whatever the copies";
    d.continuousPrint = 0;

    // Positions are stored high byte first with the top bit set: 1020 is 0x03FC and travels as 83
    // FC, 1270 is 0x04F6 and travels as 84 F6. The third position is filled in although the count
    // is 2, to show that the count decides and bytes 34 and 35 stay zero.
    d.cutCount = 2, d.cutPosition1 = 1020, d.cutPosition2 = 1270, d.cutPosition3 = 999;
    page = PrintOptionsPage(d);
    EXPECT_EQ(page[30], 0x83);
    EXPECT_EQ(page[31], 0xFC);
    EXPECT_EQ(page[32], 0x84);
    EXPECT_EQ(page[33], 0xF6);
    EXPECT_EQ(page[34], 0);
    EXPECT_EQ(page[35], 0);
    // The third position was there all along and appears once the count reaches 3: 999 is 0x03E7,
    // so its high byte becomes 0x83.
    d.cutCount = 3;
    EXPECT_EQ(PrintOptionsPage(d)[34], 0x83);
    d.cutCount = 5;
    EXPECT_EQ(PrintOptionsPage(d)[30], 0) << "no positions for a count outside 1..3";
    // A count of -1 also takes bits out of the bytes near the start: byte 5 falls from A2 to A0
    // and byte 6 from A8 to 08.
    d.cutCount = -1;
    page = PrintOptionsPage(d);
    EXPECT_EQ(page[5], 0xA0);
    EXPECT_EQ(page[6], 0x08);

    struct Margin {
        SHORT marginCut;
        BYTE byte7, byte47;
    };
    // Byte 7 tells whether a margin cut setting is present and byte 47 carries its value, so -1
    // clears both while 0 clears just byte 47.
    for (const Margin& m : {Margin{-1, 0, 0}, Margin{0, 1, 0}, Margin{1, 1, 1}}) {
        d.marginCut = m.marginCut;
        EXPECT_EQ(PrintOptionsPage(d)[7], m.byte7) << m.marginCut;
        EXPECT_EQ(PrintOptionsPage(d)[47], m.byte47) << m.marginCut;
    }
    // Mode 1 shows in bytes 36 and 37. Mode 2 leaves byte 36 at zero but keeps bit 0x08 of byte 6,
    // and that bit goes away at -1.
    d.printingMode = 1;
    EXPECT_EQ(PrintOptionsPage(d)[36], 0x80);
    EXPECT_EQ(PrintOptionsPage(d)[37], 0x01);
    d.printingMode = 2;
    EXPECT_EQ(PrintOptionsPage(d)[36], 0);
    EXPECT_EQ(PrintOptionsPage(d)[6] & 0x08, 0x08);
    d.printingMode = -1;
    EXPECT_EQ(PrintOptionsPage(d)[6] & 0x08, 0);
    d.quarterTurn = 1;
    EXPECT_EQ(PrintOptionsPage(d)[25], 1);
}

// Sharpness 3 inserts a command block and its data block after page 0x22, so the count rises from
// 10 to 12 and what follows moves by two. The size page at index 3 and page 0x22 at index 7 stay
// where they are.
TEST(JobStream, UserDefinedSharpnessAddsItsBlocksBeforeTheLookupTables) {
    HMODULE tables = LumaOpenResourceBlob(luma_resources_lumarender, u"lumarender-tables");
    for (SHORT sharpness : {0, 1, 2, 3, 9}) {
        DeviceInstance d = MakeInstance(1, 1268, 1892, 1, 0);
        d.resourceModule = tables;
        d.sharpness = sharpness;
        d.sharpnessCoefficient = 17;
        d.sharpnessOffset = 9;
        d.density = 1;
        CaptureOutput out;
        WritePageStart(d, out);
        const bool user = sharpness == 3;
        ASSERT_EQ(out.writes.size(), user ? 12u : 10u) << sharpness;
        // The value is passed on as it is, even 9, but 9 does not bring in the extra blocks.
        EXPECT_EQ(out.writes[7][8], BYTE(sharpness)) << "page 0x22";
        EXPECT_EQ(out.writes[7][10], 1);
        if (user) {
            std::vector<std::uint8_t> c(64, 0);
            c[0] = 0x1B, c[1] = 0x63, c[2] = 0x05, c[3] = 0x00, c[4] = 0x0E;
            EXPECT_EQ(out.writes[8], c);
            EXPECT_EQ(out.writes[9][12], 17);
            EXPECT_EQ(out.writes[9][13], 9);
        }
        // The G block directly precedes the tables, at index 8, or at 10 when the two sharpness
        // blocks come first.
        const auto& g = out.writes[user ? 10 : 8];
        EXPECT_EQ(g[0], 0x1B);
        EXPECT_EQ(g[1], 0x47);
        // The three tables of 256 bytes go out as one write. With these settings each is the
        // identity, so entry 300 holds 300 - 256 = 44.
        const auto& lut = out.writes.back();
        ASSERT_EQ(lut.size(), 768u);
        for (std::size_t i = 0; i < 768; ++i) ASSERT_EQ(lut[i], i % 256);
        const auto size = out.writes[3];
        EXPECT_EQ((size[12] << 8) | size[13], 1268) << "the feed dots when turned";
        EXPECT_EQ((size[14] << 8) | size[15], 1892);
    }
}

// Nine writes are the usual ten less the 768 table bytes. A module that yields no tables ends the
// page start early but is not treated as a failed output.
TEST(JobStream, MissingLookupTablesEndThePageStartAfterTheGBlock) {
    DeviceInstance d = MakeInstance(1, 1892, 2788, 0, 0);
    d.resourceModule = nullptr;
    CaptureOutput out;
    WritePageStart(d, out);
    ASSERT_EQ(out.writes.size(), 9u);
    EXPECT_EQ(out.writes.back()[1], 0x47);
    EXPECT_TRUE(out.Ok()) << "the latch stays as it is";
}

// Window ends are exclusive, so x1 - x0 or y1 - y0 equals the band height of 30. A turned band is
// measured from the far edge: 1892 - 30 - 100 = 1762 up to 1792, along x for a quarter turn and
// along y for a half turn. When both turns are set the quarter turn wins.
TEST(JobStream, BandWindowsForEachTurn) {
    struct Case {
        LONG quarter, half;
        std::array<WORD, 4> window;  // for the band at y = 100 of h = 30, w = 1268, H = 1892
    };
    for (const Case& c :
         {Case{1, 0, {1892 - 30 - 100, 0, 1892 - 100, 1268}},
          Case{0, 1, {0, 1892 - 30 - 100, 1268, 1892 - 100}}, Case{0, 0, {0, 100, 1268, 130}},
          Case{1, 1, {1892 - 30 - 100, 0, 1892 - 100, 1268}}}) {
        DeviceInstance d = MakeInstance(0, 1268, 1892, c.quarter, c.half);
        const BandWindow w = MakeBandWindow(d, 2, 0, 100, 1268, 30);
        EXPECT_EQ(w.plane, 2);
        EXPECT_EQ((std::array<WORD, 4>{w.x0, w.y0, w.x1, w.y1}), c.window) << c.quarter << c.half;
    }
}

// Where each line byte of a plane comes from: (band x, band row) for line i, byte j.
std::pair<LONG, LONG> SourceOf(PlaneTurn turn, LONG w, LONG h, LONG i, LONG j) {
    switch (turn) {
        case PlaneTurn::Quarter:
            return {i, h - 1 - j};
        case PlaneTurn::Half:
            return {w - 1 - j, h - 1 - i};
        case PlaneTurn::None:
            break;
    }
    return {j, i};
}

// Each plane is sent as the window command, the ten-byte window and then its lines, and the next
// plane starts only after the last line. The window and the turning of the bytes must agree, so
// both are checked against the same quarter and half flags.
TEST(JobStream, ScsiPlanesAreTurnedAsTheirWindowsSay) {
    struct Case {
        LONG quarter, half;
        SHORT method;
        PlaneTurn turn;
    };
    for (const Case& c : {Case{1, 0, 0, PlaneTurn::Quarter}, Case{0, 1, 0, PlaneTurn::Half},
                          Case{0, 0, 0, PlaneTurn::None}, Case{1, 1, 0, PlaneTurn::Quarter},
                          Case{1, 0, 1, PlaneTurn::Quarter}, Case{0, 1, 1, PlaneTurn::Half},
                          Case{0, 0, 1, PlaneTurn::None}}) {
        SCOPED_TRACE(std::to_string(c.quarter) + std::to_string(c.half) + " method " +
                     std::to_string(c.method));
        // The two sides differ, so swapped line count and line length would show. The surface has
        // 40 rows for 37 band rows, which leaves three rows of 0xFF that a wrong starting row
        // would pick up.
        const LONG
            w = 211,
            h = 37;  // more columns than one turning tile holds at this height is not needed here
        DeviceInstance d = MakeInstance(0, w, 500, c.quarter, c.half);
        d.printMethod = c.method;
        TestBand band(w, h, 40);
        CaptureOutput out;
        WriteBand(d, band.Image(), 0, 200, out);
        // Method 1 sends a single plane. Its window still says plane 1, while its bytes are the
        // grey values that PlaneOf gives for 0.
        const int planes = c.method == 1 ? 1 : 3;
        const LONG lines = c.turn == PlaneTurn::Quarter ? w : h;
        const LONG lineBytes = c.turn == PlaneTurn::Quarter ? h : w;
        ASSERT_EQ(out.writes.size(), std::size_t(planes * (2 + lines)));
        // k walks the writes in order across all planes, so one write too many or too few in a
        // plane shifts whatever is compared after it.
        std::size_t k = 0;
        for (int plane = 1; plane <= planes; ++plane) {
            EXPECT_EQ(out.writes[k++], (std::vector<std::uint8_t>{0x1B, 0x57}));
            const BandWindow expected = MakeBandWindow(d, plane, 0, 200, w, h);
            ASSERT_EQ(std::memcmp(out.writes[k++].data(), &expected, 10), 0);
            for (LONG i = 0; i < lines; ++i, ++k) {
                ASSERT_EQ(out.writes[k].size(), std::size_t(lineBytes));
                for (LONG j = 0; j < lineBytes; ++j) {
                    const auto [x, r] = SourceOf(c.turn, w, h, i, j);
                    ASSERT_EQ(out.writes[k][std::size_t(j)],
                              PlaneOf(band.Pixel(x, r), c.method == 1 ? 0 : plane))
                        << "plane " << plane << " line " << i << " byte " << j;
                }
            }
        }
    }
}

TEST(JobStream, QuarterTurnOfAWideTallBandSpansSeveralTiles) {
    const LONG w = 2788, h = 120;
    DeviceInstance d = MakeInstance(0, w, 1892, 1, 0);
    TestBand band(w, h, h);
    CaptureOutput out;
    WriteBand(d, band.Image(), 0, 0, out);
    ASSERT_EQ(out.writes.size(), std::size_t(3 * (2 + w)));
    // The sample takes both edges, two neighbouring columns and one more inside, since comparing
    // all 2788 columns is not needed to see a misplaced one.
    for (LONG x : {LONG{0}, LONG{272}, LONG{273}, LONG{1000}, w - 1}) {
        // Two whole planes of 2 + w writes are skipped, then the third plane's command and window:
        // column 0 is write 2 + 2 * 2790 = 5582.
        const auto& line = out.writes[std::size_t(2 + 2 * (2 + w) + x)];  // blue plane
        for (LONG j = 0; j < h; ++j)
            ASSERT_EQ(line[std::size_t(j)], band.Pixel(x, h - 1 - j)[0]) << x << "," << j;
    }
}

// The physical offsets are set in all cases but count just for command set 2. There y = 300
// becomes 311, and the half turn mirrors that sum: 1268 - 40 - 311 = 917. The x offset stays 7 in
// both directions, it is not mirrored.
TEST(JobStream, BlockBandsOfHalfTurnedAndOffsetPages) {
    const LONG w = 1892, h = 40, H = 1268;
    TestBand band(w, h, 64);
    struct Case {
        SHORT commandSet;
        LONG half;
        SHORT method;
        LONG expectX, expectY;
    };
    for (const Case& c :
         {Case{1, 1, 0, 0, H - h - 300}, Case{1, 0, 0, 0, 300}, Case{2, 0, 0, 7, 311},
          Case{2, 1, 0, 7, H - h - 311}, Case{1, 1, 1, 0, H - h - 300}}) {
        DeviceInstance d = MakeInstance(c.commandSet, w, H, 0, c.half);
        d.printMethod = c.method;
        d.physOffsetX = 7, d.physOffsetY = 11;
        CaptureOutput out;
        WriteBand(d, band.Image(), 0, 300, out);
        const auto& block = out.writes[0];
        // The letter tells the two methods apart, and the four numbers after it travel high byte
        // first.
        EXPECT_EQ(block[2], c.method == 1 ? 't' : 'T');
        EXPECT_EQ((block[3] << 8) | block[4], c.expectX);
        EXPECT_EQ((block[5] << 8) | block[6], c.expectY);
        EXPECT_EQ((block[7] << 8) | block[8], w);
        EXPECT_EQ((block[9] << 8) | block[10], h);
        const std::size_t px = c.method == 1 ? 1 : 3;
        for (LONG i = 0; i < h; ++i) {
            const auto& line = out.writes[std::size_t(1 + i)];
            ASSERT_EQ(line.size(), std::size_t(w) * px);
            for (LONG j : {LONG{0}, LONG{1}, w / 2, w - 1}) {
                // A half turn reverses the order of lines and of dots in a line, but not the three
                // bytes of a dot: they stay blue, green, red.
                const LONG x = c.half ? w - 1 - j : j, r = c.half ? h - 1 - i : i;
                const BYTE* p = band.Pixel(x, r);
                if (c.method == 1) {
                    ASSERT_EQ(line[std::size_t(j)], PlaneOf(p, 0));
                } else {
                    ASSERT_EQ(0, std::memcmp(&line[std::size_t(3 * j)], p, 3)) << i << "," << j;
                }
            }
        }
    }
}

// The setup is two short commands and a 76-byte record: 16 bytes of name, 16 zero bytes and 22
// words.
TEST(JobStream, ScsiPageSetupAndEnd) {
    DeviceInstance d = MakeInstance(0, 1268, 1892, 0, 1);
    // 17 bytes are the 16 characters of the padded name and its terminator. The record holds just
    // the 16; the string read back below ends at the first zero byte after them.
    std::memcpy(d.modelName, "LUMETRA         ", 17);
    d.copies = 240, d.cutCount = 2, d.cutPosition1 = -1, d.continuousPrint = 1, d.printingMode = 1;
    CaptureOutput out;
    WritePageStart(d, out);
    ASSERT_EQ(out.writes.size(), 3u);
    EXPECT_EQ(out.writes[0], (std::vector<std::uint8_t>{0x1B, 0x48}));
    EXPECT_EQ(out.writes[1], (std::vector<std::uint8_t>{0x4C, 0x00}));
    const auto& r = out.writes[2];
    ASSERT_EQ(r.size(), 76u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data())), "LUMETRA         ");
    EXPECT_TRUE(std::all_of(r.begin() + 16, r.begin() + 32, [](auto b) { return b == 0; }));
    // Words of this record are low byte first, the reverse of the block pages.
    auto le = [&](int at) { return r[std::size_t(at)] | (r[std::size_t(at) + 1] << 8); };
    EXPECT_EQ(le(32), 240);
    EXPECT_EQ(le(34), 1268);
    EXPECT_EQ(le(36), 1892);
    EXPECT_EQ(le(56), 0xFFFF) << "-1 travels as FF FF";
    EXPECT_EQ(le(64), 2);
    EXPECT_EQ(le(66), 0xFFFF);
    EXPECT_EQ(le(72), 1);
    EXPECT_EQ(le(74), 1) << "copies and continuous print travel apart";
    CaptureOutput end;
    // The two commands are separate writes, which the joined bytes alone would not show.
    WritePageEnd(d, end);
    EXPECT_EQ(end.Bytes(), (std::vector<std::uint8_t>{0x1B, 0x54, 0x1B, 0x50}));
    EXPECT_EQ(end.writes.size(), 2u);
}

// The zero blocks come as eight writes of 64 bytes, not as one of 512.
TEST(JobStream, BlockPageEndIsPrintThenEightZeroBlocks) {
    DeviceInstance d = MakeInstance(2, 1892, 2788, 0, 0);
    CaptureOutput out;
    WritePageEnd(d, out);
    ASSERT_EQ(out.writes.size(), 9u);
    EXPECT_EQ(out.writes[0][0], 0x1B);
    EXPECT_EQ(out.writes[0][1], 0x50);
    for (std::size_t i = 1; i < 9; ++i) EXPECT_EQ(out.writes[i], std::vector<std::uint8_t>(64, 0));
}

// Command sets 0, 1 and 2 are the ones with a stream. One capture is shared by the three calls, so
// a single stray write from start, band or end is seen.
TEST(JobStream, UnknownCommandSetWritesNothing) {
    for (SHORT set : {-1, 3, 7}) {
        DeviceInstance d = MakeInstance(set, 100, 100, 0, 0);
        TestBand band(100, 10, 10);
        CaptureOutput out;
        WritePageStart(d, out);
        WriteBand(d, band.Image(), 0, 0, out);
        WritePageEnd(d, out);
        EXPECT_TRUE(out.writes.empty()) << set;
    }
}

// A full band here would be 3 * (2 + 300) = 906 writes, so each limit falls inside it: before the
// window command, between command and window, before the first line, and among the lines. Exactly
// the accepted writes remain.
TEST(JobStream, AClosedLatchDropsTheRestOfThePiece) {
    for (std::size_t after : {0u, 1u, 2u, 5u, 40u}) {
        DeviceInstance d = MakeInstance(0, 300, 400, 1, 0);
        TestBand band(300, 50, 50);
        CaptureOutput out;
        out.FailAfter(after);
        WriteBand(d, band.Image(), 0, 0, out);
        EXPECT_EQ(out.writes.size(), after);
        EXPECT_FALSE(out.Ok());
    }
}

}  // namespace
}  // namespace luma::render::testing
