/*
 * Makes the pages, commands and expected results for printer tests. A page in BGR order is cut
 * into bands, sent from the bottom up: ScsiWindows splits them into plane windows, which
 * PrintScsiPage sends as a complete SCSI job, while BlockPageStream puts a job into one byte
 * stream that Deliver feeds to a parallel device. ExpectedSheet works out the resulting dots
 * straight from the page, without bands. Band heights must add up to the page height, and the
 * sheet's sides must match the page's, swapped for a quarter turn.
 */
#include "job_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "sim/bytes.h"

namespace luma::sim::testing {

// The same seed gives the same page, so a failing comparison can be repeated. The escape bytes sit
// 97 apart, which is no multiple of 3, so they fall on blue, green and red in turn.
PageImage PatternPage(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
    PageImage page{width, height,
                   std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    // Unsigned arithmetic wraps at 32 bits by design. The added 1 gives seed 0 a state of 1.
    std::uint32_t state = seed * 2654435761u + 1;
    for (auto& b : page.bgr) {
        state = state * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after short
        // periods.
        b = static_cast<std::uint8_t>(state >> 24);
    }
    // Escape bytes in the image data must never be taken for commands.
    for (std::size_t i = 0; i < page.bgr.size(); i += 97) page.bgr[i] = 0x1B;
    return page;
}

std::vector<std::uint32_t> BandHeights(std::uint32_t pageHeight, std::uint32_t bandHeight) {
    // The lowest band is the remainder, as the engine's bands from the
    // bottom up leave it.
    std::vector<std::uint32_t> bands;
    // A page of 10 lines with bands of 4 gives 2, 4, 4. bandHeight must not be zero.
    std::uint32_t rest = pageHeight % bandHeight;
    if (rest != 0) bands.push_back(rest);
    for (std::uint32_t i = 0; i < pageHeight / bandHeight; ++i) bands.push_back(bandHeight);
    return bands;
}

namespace {

// Planes 1, 2 and 3 are red, green and blue, the reverse of the byte order in the page.
std::uint8_t PlaneByte(const std::uint8_t* bgr, std::uint16_t plane) {
    switch (plane) {
        case 1:
            return bgr[2];
        case 2:
            return bgr[1];
        default:
            return bgr[0];
    }
}

std::vector<std::uint8_t> EmptyPage(std::uint8_t code) {
    std::vector<std::uint8_t> page(48, 0);
    page[0] = code;
    // 0x2E is 46, the length of the 48-byte page without its two leading bytes.
    page[1] = 0x2E;
    return page;
}

// Takes an int because callers combine positions with 0x8000, which promotes them; only the low 16
// bits are written.
void PutBe16(std::vector<std::uint8_t>& bytes, std::size_t offset, int value) {
    WriteBe16(bytes, offset, static_cast<std::uint16_t>(value));
}

}  // namespace

// Yields three windows per band, planes 1 to 3, in the order they are to be sent. The x1 and y1
// edges are exclusive. If both turns are set, the quarter turn wins, as in ExpectedSheet.
std::vector<PlaneWindow> ScsiWindows(const PageImage& page, const JobSettings& s,
                                     const std::vector<std::uint32_t>& bands) {
    std::vector<PlaneWindow> windows;
    const std::uint32_t H = page.height;
    const std::uint32_t w = page.width;
    std::uint32_t y = H;
    for (std::uint32_t h : bands) {
        // y is now the band's top row: for a height of 10 and bands 2, 4, 4 it takes the values 8,
        // 4, 0. Bands adding up to more than the height would wrap it.
        y -= h;
        for (std::uint16_t plane = 1; plane <= 3; ++plane) {
            PlaneWindow win;
            win.plane = plane;
            if (s.quarterTurn) {
                // Page rows become head positions, counted from the bottom of the page. With H 10,
                // the band h 2 at y 8 covers 0 to 2, and the next one, h 4 at y 4, covers 2 to 6.
                win.x0 = static_cast<std::uint16_t>(H - h - y);
                win.y0 = 0;
                win.x1 = static_cast<std::uint16_t>(H - y);
                win.y1 = static_cast<std::uint16_t>(w);
                // Each page column becomes one line of the window, read from the band's lowest row
                // upwards.
                for (std::uint32_t col = 0; col < w; ++col)
                    for (std::uint32_t r = 0; r < h; ++r)
                        win.data.push_back(PlaneByte(page.Pixel(col, y + h - 1 - r), plane));
            } else if (s.halfTurn) {
                win.x0 = 0;
                win.y0 = static_cast<std::uint16_t>(H - h - y);
                win.x1 = static_cast<std::uint16_t>(w);
                win.y1 = static_cast<std::uint16_t>(H - y);
                for (std::uint32_t r = 0; r < h; ++r)
                    for (std::uint32_t col = 0; col < w; ++col)
                        win.data.push_back(
                            PlaneByte(page.Pixel(w - 1 - col, y + h - 1 - r), plane));
            } else {
                win.x0 = 0;
                // Without a turn the window lies where the band lies in the page. The bands still
                // go from the bottom up, but the rows within one run from the top down.
                win.y0 = static_cast<std::uint16_t>(y);
                win.x1 = static_cast<std::uint16_t>(w);
                win.y1 = static_cast<std::uint16_t>(y + h);
                for (std::uint32_t r = 0; r < h; ++r)
                    for (std::uint32_t col = 0; col < w; ++col)
                        win.data.push_back(PlaneByte(page.Pixel(col, y + r), plane));
            }
            windows.push_back(std::move(win));
        }
    }
    return windows;
}

std::vector<std::uint8_t> ScsiSetupPage20(const JobSettings& s) {
    auto page = EmptyPage(0x20);
    page[3] = 0x0A;
    // The counts go out as set even for a quarter turn, because ScsiWindows has already turned the
    // data. BlockPage20 has to swap them.
    PutBe16(page, 12, s.headDots);
    PutBe16(page, 14, s.feedDots);
    return page;
}

// A negative marginCut, printingMode or cutCount means the option isn't set, and its flag and
// value bytes are left alone.
std::vector<std::uint8_t> ScsiSetupPage21(const JobSettings& s) {
    auto page = EmptyPage(0x21);
    page[5] = 0x20;
    // 0xFF marks continuous printing; otherwise the number of copies is cut to one byte.
    page[26] = s.continuousPrint ? 0xFF : static_cast<std::uint8_t>(s.copies);
    if (s.marginCut >= 0) {
        page[7] |= 0x01;
        page[47] |= static_cast<std::uint8_t>(s.marginCut);
    }
    if (s.printingMode >= 0) {
        page[6] |= 0x08;
        // The comma puts both bytes under the if. Modes other than 1 set just the flag above.
        if (s.printingMode == 1) page[36] = 0x80, page[37] = 0x01;
    }
    if (s.cutCount >= 0) {
        page[5] |= 0x02;
        page[6] |= 0xA0;
        // The top bit marks a position as used: 100 goes out as 0x8064. Positions beyond cutCount
        // stay zero, and a count of 0 or above 3 sets the flags without any position.
        if (s.cutCount == 3) PutBe16(page, 34, s.cutPositions[2] | 0x8000);
        if (s.cutCount == 2 || s.cutCount == 3) PutBe16(page, 32, s.cutPositions[1] | 0x8000);
        if (s.cutCount >= 1 && s.cutCount <= 3) PutBe16(page, 30, s.cutPositions[0] | 0x8000);
    }
    return page;
}

std::vector<std::uint8_t> ScsiSetupPage22(const JobSettings& s) {
    auto page = EmptyPage(0x22);
    page[3] = 0xA0;
    page[8] = static_cast<std::uint8_t>(s.sharpness);
    page[10] = static_cast<std::uint8_t>(s.density);
    return page;
}

// The image command has no field for the plane, so PrintScsiPage sends this page ahead of every
// window. It shares its code with ScsiSetupPage20 but leaves the dot counts at zero and sets byte
// 4 instead of byte 3.
std::vector<std::uint8_t> ScsiPlanePage(std::uint16_t plane) {
    auto page = EmptyPage(0x20);
    page[4] = 0x10;
    page[19] = static_cast<std::uint8_t>(plane);
    return page;
}

ScsiReply Command(devices::ScsiDeviceBackend& device, std::vector<std::uint8_t> cdb,
                  devices::ScsiDataDirection direction, std::vector<std::uint8_t> data) {
    ScsiReply reply;
    // The same buffer serves as outgoing data and as room for the answer, and its size is the
    // transfer length. It moves into the reply first so that Execute writes where the caller will
    // look.
    reply.data = std::move(data);
    reply.outcome = device.Execute(cdb, direction, reply.data);
    return reply;
}

ScsiReply TestUnitReady(devices::ScsiDeviceBackend& device) {
    return Command(device, {0x00, 0, 0, 0, 0, 0}, devices::ScsiDataDirection::None);
}

// The length is both the allocation length in the CDB and the buffer size, so neither limits the
// other.
ScsiReply Inquiry(devices::ScsiDeviceBackend& device, std::uint8_t length) {
    return Command(device, {0x12, 0, 0, 0, length, 0}, devices::ScsiDataDirection::In,
                   std::vector<std::uint8_t>(length, 0));
}

ScsiReply ModeSense20(devices::ScsiDeviceBackend& device) {
    // Asks for all 48 bytes, since the busy flag the tests look at is in the last one.
    return Command(device, {0x1A, 0x08, 0x20, 0, 48, 0}, devices::ScsiDataDirection::In,
                   std::vector<std::uint8_t>(48, 0));
}

ScsiReply ModeSelect(devices::ScsiDeviceBackend& device, std::vector<std::uint8_t> page) {
    // Read before the page is moved into the call. It has to fit the CDB's single length byte, so
    // a page may have at most 255 bytes.
    const auto length = static_cast<std::uint8_t>(page.size());
    return Command(device, {0x15, 0, 0, 0, length, 0}, devices::ScsiDataDirection::Out,
                   std::move(page));
}

ScsiReply WriteImage(devices::ScsiDeviceBackend& device, std::uint16_t x0, std::uint16_t y0,
                     std::uint16_t x1, std::uint16_t y1, std::vector<std::uint8_t> data) {
    std::vector<std::uint8_t> cdb(12, 0);
    cdb[0] = 0xC0;
    WriteBe16(cdb, 2, x0);
    // The caller gives exclusive end corners, but the command carries sizes: y0 4 and y1 10 go out
    // as start 4 and height 6.
    WriteBe16(cdb, 4, static_cast<std::uint16_t>(x1 - x0));
    WriteBe16(cdb, 6, y0);
    WriteBe16(cdb, 8, static_cast<std::uint16_t>(y1 - y0));
    return Command(device, std::move(cdb), devices::ScsiDataDirection::Out, std::move(data));
}

namespace {

// A failed ASSERT leaves only this helper. PrintScsiPage goes on with the remaining commands, so
// one refusal can bring further failures after it.
void ExpectGood(const ScsiReply& reply, const char* what) {
    ASSERT_EQ(reply.outcome.platformError, 0u) << what;
    ASSERT_EQ(reply.outcome.scsiStatus, devices::kScsiStatusGood)
        << what << " sense " << ToHex(reply.outcome.sense);
}

// Maps every value to itself, so the printed dots can be compared with the page directly.
std::vector<std::uint8_t> IdentityTable() {
    std::vector<std::uint8_t> table(256);
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
    return table;
}

}  // namespace

// The order matters to ScsiPrinter: the end of setup needs the dot counts from page 0x20 and
// creates the blank sheet, image data is refused before that, and the print command uses the sheet
// up.
void PrintScsiPage(devices::ScsiDeviceBackend& device, const PageImage& page, const JobSettings& s,
                   const std::vector<std::uint32_t>& bands, std::uint32_t maxTransfer) {
    ExpectGood(ModeSelect(device, ScsiSetupPage20(s)), "page 0x20");
    ExpectGood(ModeSelect(device, ScsiSetupPage21(s)), "page 0x21");
    ExpectGood(ModeSelect(device, ScsiSetupPage22(s)), "page 0x22");
    ExpectGood(Command(device, {0x19, 0, 0, 0, 0, 0}, devices::ScsiDataDirection::None),
               "end setup");
    // Only sharpness 3 sends its own block, 14 bytes long as byte 6 of the CDB says, with the
    // coefficient and offset in the last two.
    if (s.sharpness == 3) {
        std::vector<std::uint8_t> block(14, 0x2A);
        block[12] = static_cast<std::uint8_t>(s.sharpnessCoefficient);
        block[13] = static_cast<std::uint8_t>(s.sharpnessOffset);
        ExpectGood(Command(device, {0xC2, 0, 5, 0, 0, 0, 14, 0, 0, 0, 0, 0},
                           devices::ScsiDataDirection::Out, block),
                   "sharpness");
    }
    for (std::uint8_t index = 0; index < 3; ++index) {
        std::vector<std::uint8_t> table = IdentityTable();
        // Zeroing tables 1 and 2 is what StartPrint recognises as monochrome; table 0 keeps the
        // identity.
        if (s.printMethod == 1 && index > 0) std::fill(table.begin(), table.end(), 0);
        ExpectGood(
            Command(device, {0x11, 0, index, 0x01, 0, 0}, devices::ScsiDataDirection::Out, table),
            "table");
    }
    for (const PlaneWindow& win : ScsiWindows(page, s, bands)) {
        ExpectGood(ModeSelect(device, ScsiPlanePage(win.plane)), "plane page");
        const std::uint32_t width = win.x1 - win.x0;
        std::uint32_t lines = static_cast<std::uint16_t>(win.y1 - win.y0);
        // Cuts the window into whole lines: width 8 and a limit of 20 give 2 lines per command.
        // maxTransfer must be at least the width, since zero lines would never move the loop on.
        if (lines * width > maxTransfer) lines = maxTransfer / width;
        std::size_t at = 0;
        for (std::uint32_t y = win.y0; y < win.y1; y += lines) {
            // The last piece may be shorter, so its size n is worked out again from the clipped
            // end.
            const std::uint32_t end = std::min<std::uint32_t>(y + lines, win.y1);
            const std::size_t n = static_cast<std::size_t>(end - y) * width;
            ExpectGood(WriteImage(device, win.x0, static_cast<std::uint16_t>(y), win.x1,
                                  static_cast<std::uint16_t>(end),
                                  std::vector<std::uint8_t>(
                                      win.data.begin() + static_cast<std::ptrdiff_t>(at),
                                      win.data.begin() + static_cast<std::ptrdiff_t>(at + n))),
                       "write image");
            at += n;
        }
    }
    ExpectGood(Command(device, {0x10, 0, 0, 0, 0, 0}, devices::ScsiDataDirection::None), "print");
}

// Pads a command with zeros to the fixed 64-byte block; head must not be longer than that.
std::vector<std::uint8_t> Block(std::initializer_list<std::uint8_t> head) {
    std::vector<std::uint8_t> block(64, 0);
    std::copy(head.begin(), head.end(), block.begin());
    return block;
}

std::vector<std::uint8_t> StatusRequestBlock() { return Block({0x1B, 0x72}); }

std::vector<std::uint8_t> BlockPage20(const JobSettings& s) {
    std::vector<std::uint8_t> page(64, 0);
    page[0] = 0x20;
    // The page keeps the length of its 48-byte SCSI form; the remaining 16 bytes just fill the
    // block.
    page[1] = 0x2E;
    page[3] = 0x0A;
    page[4] = 0x10;
    // The stream carries the page unturned, so a quarter turn swaps the sheet's sides back to
    // those of the page: head 4 and feed 8 go out as 8 and 4.
    PutBe16(page, 12, s.quarterTurn ? s.feedDots : s.headDots);
    PutBe16(page, 14, s.quarterTurn ? s.headDots : s.feedDots);
    page[19] = 0x51;
    return page;
}

std::vector<std::uint8_t> BlockPage21(const JobSettings& s) {
    std::vector<std::uint8_t> page(64, 0);
    page[0] = 0x21;
    page[1] = 0x2E;
    page[5] = s.cutCount >= 0 ? 0xA2 : 0xA0;
    if (s.printingMode >= 0) page[6] |= 0x08;
    if (s.cutCount >= 0) page[6] |= 0xA0;
    if (s.marginCut >= 0) page[7] |= 0x01;
    // Leaves the quarter turn to the printer, because BlockPageStream turns the data for a half
    // turn only.
    page[25] = s.quarterTurn ? 1 : 0;
    page[26] = s.continuousPrint ? 0xFF : static_cast<std::uint8_t>(s.copies);
    if (s.cutCount >= 1 && s.cutCount <= 3) PutBe16(page, 30, s.cutPositions[0] | 0x8000);
    if (s.cutCount == 2 || s.cutCount == 3) PutBe16(page, 32, s.cutPositions[1] | 0x8000);
    if (s.cutCount == 3) PutBe16(page, 34, s.cutPositions[2] | 0x8000);
    if (s.printingMode == 1) page[36] = 0x80, page[37] = 0x01;
    // The flag in byte 7 is set for any value from 0 up, but the value bit only for 1.
    if (s.marginCut == 1) page[47] |= 0x01;
    return page;
}

std::vector<std::uint8_t> BlockPage22(const JobSettings& s) {
    std::vector<std::uint8_t> page(64, 0);
    page[0] = 0x22;
    page[1] = 0x2E;
    page[3] = 0xA0;
    page[8] = static_cast<std::uint8_t>(s.sharpness);
    page[10] = static_cast<std::uint8_t>(s.density);
    return page;
}

// Every command fills one 64-byte block and its payload follows directly, so all parts must keep
// to multiples of 64 or the next command would start inside a block.
std::vector<std::uint8_t> BlockPageStream(const PageImage& page, const JobSettings& s,
                                          const std::vector<std::uint32_t>& bands) {
    std::vector<std::uint8_t> out(64, 0);
    auto append = [&out](const std::vector<std::uint8_t>& bytes) {
        out.insert(out.end(), bytes.begin(), bytes.end());
    };
    append(Block({0x1B, 0x5A, 0x43}));
    append(Block({0x1B, 0x57}));
    append(BlockPage20(s));
    append(Block({0x1B, 0x57}));
    append(BlockPage21(s));
    append(Block({0x1B, 0x57}));
    append(BlockPage22(s));
    if (s.sharpness == 3) {
        append(Block({0x1B, 0x63, 0x05, 0x00, 0x0E}));
        std::vector<std::uint8_t> data(64, 0);
        data[12] = static_cast<std::uint8_t>(s.sharpnessCoefficient);
        data[13] = static_cast<std::uint8_t>(s.sharpnessOffset);
        append(data);
    }
    append(Block({0x1B, 0x47}));
    // Three tables of 256 bytes make 768, exactly 12 blocks, so no padding is needed.
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < 256; ++i) out.push_back(static_cast<std::uint8_t>(i));
    const std::uint32_t H = page.height;
    const std::uint32_t w = page.width;
    std::uint32_t y = H;
    for (std::uint32_t h : bands) {
        y -= h;
        auto block = Block({0x1B, 0x5A, 0x54});
        PutBe16(block, 3, 0);
        PutBe16(block, 5, static_cast<int>(s.halfTurn ? H - h - y : y));
        PutBe16(block, 7, static_cast<int>(w));
        PutBe16(block, 9, static_cast<int>(h));
        append(block);
        for (std::uint32_t r = 0; r < h; ++r) {
            if (s.halfTurn) {
                for (std::uint32_t col = 0; col < w; ++col) {
                    // Pixels are taken backwards but their three bytes stay in BGR order, so the
                    // turn leaves the colours alone.
                    const std::uint8_t* p = page.Pixel(w - 1 - col, y + h - 1 - r);
                    out.insert(out.end(), p, p + 3);
                }
            } else {
                const std::uint8_t* p = page.Pixel(0, y + r);
                out.insert(out.end(), p, p + 3 * w);
            }
        }
        const std::size_t length = static_cast<std::size_t>(w) * h * 3;
        // A band of 8 by 4 dots has 96 bytes and gets 32 more. One that already ends on a block
        // boundary gets none.
        if (length % 64 != 0) out.insert(out.end(), 64 - length % 64, 0);
    }
    append(Block({0x1B, 0x50}));
    out.insert(out.end(), 512, 0);
    return out;
}

void Deliver(devices::ParallelDeviceBackend& device, std::span<const std::uint8_t> stream,
             std::size_t chunk, int stallLimit) {
    int stalls = 0;
    while (!stream.empty()) {
        const std::size_t n = std::min(chunk, stream.size());
        const std::size_t taken = device.Write(stream.first(n));
        // The device may take less than it was offered, but a larger count would push subspan past
        // the end.
        ASSERT_LE(taken, n);
        if (taken == 0) {
            // Only refusals in a row count, as any progress resets the counter. The limit turns a
            // printer that never accepts data into a failure instead of an endless loop.
            ASSERT_LT(++stalls, stallLimit) << "the printer stopped taking data";
            continue;
        }
        stalls = 0;
        stream = stream.subspan(taken);
    }
}

Sheet ExpectedSheet(const PageImage& page, const JobSettings& s) {
    const std::uint32_t W = page.width;
    const std::uint32_t H = page.height;
    Sheet sheet(s.headDots, s.feedDots);
    for (std::uint32_t fy = 0; fy < s.feedDots; ++fy) {
        for (std::uint32_t hx = 0; hx < s.headDots; ++hx) {
            // With a quarter turn, feed runs along the page's columns and head from its bottom row
            // upwards: on a page 8 wide and 4 high, head 0 and feed 5 show pixel (5, 3). This is
            // the same mapping that ScsiWindows uses.
            const std::uint8_t* p = s.quarterTurn ? page.Pixel(fy, H - 1 - hx)
                                    : s.halfTurn  ? page.Pixel(W - 1 - hx, H - 1 - fy)
                                                  : page.Pixel(hx, fy);
            // The page stores blue first and Rgb takes red first.
            sheet.Set(hx, fy, Rgb{p[2], p[1], p[0]});
        }
    }
    return sheet;
}

}  // namespace luma::sim::testing
