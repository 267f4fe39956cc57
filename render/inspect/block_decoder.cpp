// Pages of the block command set: a zero block, ZC, the parameter pages 0x20,
// 0x21, 0x22 after W blocks, optional sharpness data, the G block with the
// lookup tables, ZT/Zt bands padded to 64 bytes, P and 512 zero bytes.
#include <algorithm>
#include <cstring>

#include "render/inspect/decoders.h"
#include "wire/block_records.h"
#include "wire/bytes.h"
#include "wire/lookup_tables.h"

namespace luma::render::inspect {
namespace {

namespace block = wire::block;
constexpr std::size_t kBlock = block::kBlockBytes;

// Compares only as many bytes as there are letters, so `bytes` must be at least that long; the
// callers pass whole blocks.
bool Starts(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> letters) {
    return std::equal(letters.begin(), letters.end(), bytes.begin());
}

// A command block: its letters, then zeros to the end.
void ExpectCommand(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> letters,
                   std::size_t at, const char* what) {
    if (!Starts(bytes, letters))
        throw MalformedStream(at, std::string("expected the ") + what + ", found " + Hex(bytes));
    // Both errors carry the offset of the block's start, not that of the stray byte.
    if (!AllZero(bytes.subspan(letters.size())))
        throw MalformedStream(
            at, std::string("the ") + what + " carries non-zero bytes after its command");
}

void AddField(Page& page, const char* name, long value) { page.setup.push_back({name, value}); }

// Lists the values of one parameter page as named fields. DecodeBlockPage has already matched p[0]
// to one of the three codes, so the default branch can only be the image quality page.
void ParameterPage(Page& page, std::span<const std::uint8_t> p) {
    switch (p[0]) {
        case block::kImageSizePage:
            AddField(page, "imageWidth", wire::ReadBe16(p.data() + block::image_size_page::kWidth));
            AddField(page, "imageHeight",
                     wire::ReadBe16(p.data() + block::image_size_page::kHeight));
            break;
        case block::kPrintOptionsPage: {
            namespace at = block::print_options_page;
            AddField(page, "cutFlags", p[at::kCutFlags]);
            AddField(page, "optionFlags", p[at::kOptionFlags]);
            // Only bit 0 counts; the other bits do not reach the listing.
            AddField(page, "marginCutOffered", p[at::kMarginCutOffered] & 1);
            AddField(page, "quarterTurn", p[at::kQuarterTurn]);
            AddField(page, "copies", p[at::kCopies]);  // 255: continuous print
            for (int i = 0; i < 3; ++i) {
                const auto v =
                    wire::ReadBe16(p.data() + at::kCutPositions + 2 * static_cast<std::size_t>(i));
                static const char* const names[3] = {"cutPosition1", "cutPosition2",
                                                     "cutPosition3"};
                // The word holds both the position and a flag that it is present. Without the flag
                // no field is added, so the listing can hold cutPosition2 without cutPosition1;
                // with it, the flag is masked out of the value.
                if (v & at::kCutPositionPresent)
                    AddField(page, names[i], v & ~at::kCutPositionPresent & 0xFFFF);
            }
            // Exactly 0x8001 is listed as 1, and every other value as 0.
            AddField(page, "printingMode",
                     wire::ReadBe16(p.data() + at::kPrintingMode) == 0x8001 ? 1 : 0);
            AddField(page, "marginCut", p[at::kMarginCut] & 1);
            break;
        }
        default:
            AddField(page, "sharpness", p[block::image_quality_page::kSharpness]);
            AddField(page, "density", p[block::image_quality_page::kDensity]);
            break;
    }
}

}  // namespace

// Reads one page in its fixed order and throws at the first departure from it. On return the
// reader stands just after the zero blocks that follow the print block, which is where
// DecodeJobStream starts the next page.
Page DecodeBlockPage(StreamReader& reader, const DecodeOptions& options) {
    Page page;
    page.offset = reader.Offset();
    if (!AllZero(reader.Take(kBlock, "leading zero block")))
        throw MalformedStream(page.offset, "a block-form page starts with 64 zero bytes");
    std::size_t at = reader.Offset();
    ExpectCommand(reader.Take(kBlock, "start-of-page block"), block::kStartOfPage, at,
                  "start-of-page block (ZC)");

    long pageWidth = 0, pageHeight = 0;
    bool quarterTurn = false;
    std::size_t sizeAt = 0;
    // The three pages must come in this order, each behind its own W block. The size and the turn
    // are kept aside, because the sheet can be laid out only when both are known.
    for (std::uint8_t code :
         {block::kImageSizePage, block::kPrintOptionsPage, block::kImageQualityPage}) {
        at = reader.Offset();
        ExpectCommand(reader.Take(kBlock, "parameter-page block"), block::kParameterPageCommand, at,
                      "parameter-page block (W)");
        at = reader.Offset();
        const auto p = reader.Take(kBlock, "parameter page");
        if (p[0] != code || p[1] != block::kParameterPageLength)
            throw MalformedStream(at, "expected parameter page " + Hex(std::span(&code, 1)) +
                                          " of length 2E, found " + Hex(p, 2));
        ParameterPage(page, p);
        if (code == block::kImageSizePage) {
            pageWidth = wire::ReadBe16(p.data() + block::image_size_page::kWidth),
            pageHeight = wire::ReadBe16(p.data() + block::image_size_page::kHeight);
            // The size is checked after the loop, once the turn is known, so the place of the
            // width field is kept for that error to point at.
            sizeAt = at + block::image_size_page::kWidth;
        }
        // Only the value 1 turns the page; any other value is listed but leaves the page unturned.
        if (code == block::kPrintOptionsPage)
            quarterTurn = p[block::print_options_page::kQuarterTurn] == 1;
    }

    at = reader.Offset();
    auto next = reader.Take(kBlock, "block after the parameter pages");
    // The sharpness pair is optional, so this block is either its command or already the G block.
    // When the pair is there, `next` and `at` move on to the block behind it, and the G check
    // below serves both cases.
    if (Starts(next, block::kSharpnessCommand)) {
        ExpectCommand(next, block::kSharpnessCommand, at, "sharpness block (c)");
        const auto data = reader.Take(kBlock, "sharpness data");
        AddField(page, "sharpnessCoefficient", data[block::sharpness_data::kCoefficient]);
        AddField(page, "sharpnessOffset", data[block::sharpness_data::kOffset]);
        at = reader.Offset();
        next = reader.Take(kBlock, "lookup-table block");
    }
    ExpectCommand(next, block::kLookupTablesCommand, at, "lookup-table block (G)");
    const auto tables = reader.Take(wire::kLookupTablesBytes, "lookup tables");
    page.lookupTablesIdentity = true;
    // The low byte of the index restarts every 256 bytes, so byte 255 must be 255 and byte 256
    // must be 0 again. Tables that differ only clear the flag; they are not an error.
    for (std::size_t i = 0; i < tables.size(); ++i)
        page.lookupTablesIdentity &= tables[i] == (i & 0xFF);

    // The printer turns a page a quarter when page 0x21 says so: page row y
    // then runs along the head from its far end, page column x along the feed.
    const long sheetHead = quarterTurn ? pageHeight : pageWidth,
               sheetFeed = quarterTurn ? pageWidth : pageHeight;
    // This holds for the turned sheet: a 1200 x 1800 page with a quarter turn is checked as 1800
    // across the head and 1200 along the feed. It also runs when no sheet is built.
    CheckPrintable(sheetHead, sheetFeed, options, sizeAt);
    // Bands are laid straight onto the sheet, so a page holds one sheet.
    std::optional<Sheet> image;
    if (options.buildSheets) image = NewSheet(sheetHead, sheetFeed, options, page.offset);
    // Finds the three bytes of a page dot on the sheet; it may be called only when `image` is set.
    // On a turned page 4 wide and 3 high the sheet is 3 across, so page dot (1, 0) has head 2 and
    // feed 1, which is dot 5, at byte 15.
    auto dot = [&](long px, long py) {
        const long head = quarterTurn ? pageHeight - 1 - py : px, feed = quarterTurn ? px : py;
        return image->rgb.data() +
               (static_cast<std::size_t>(feed) * static_cast<std::size_t>(sheetHead) +
                static_cast<std::size_t>(head)) *
                   3;
    };
    // Takes bands until the print block. Their number and order are free: a page without bands
    // passes, and a later band paints over an earlier one.
    for (;;) {
        at = reader.Offset();
        next = reader.Take(kBlock, "band or print block");
        if (Starts(next, block::kColorBand) || Starts(next, block::kGreyBand)) {
            const bool grey = Starts(next, block::kGreyBand);
            if (!AllZero(next.subspan(block::band::kUsedBytes)))
                throw MalformedStream(at, "the band block carries non-zero bytes after its size");
            const long x = wire::ReadBe16(next.data() + block::band::kX),
                       y = wire::ReadBe16(next.data() + block::band::kY),
                       w = wire::ReadBe16(next.data() + block::band::kWidth),
                       h = wire::ReadBe16(next.data() + block::band::kHeight);
            if (w == 0 || h == 0) throw MalformedStream(at, "empty band");
            // x and y are page coordinates, so the test uses the page's size before the turn. It
            // also keeps every dot written below within the sheet.
            if (x + w > pageWidth || y + h > pageHeight)
                throw MalformedStream(at, "band (" + std::to_string(x) + ", " + std::to_string(y) +
                                              ") of " + std::to_string(w) + " x " +
                                              std::to_string(h) + " lies outside the " +
                                              std::to_string(pageWidth) + " x " +
                                              std::to_string(pageHeight) + " page");
            // A grey dot takes one byte and a colour dot three. A colour band of 100 x 10 has 3000
            // bytes and needs 8 bytes of padding to reach 3008, the next multiple of 64.
            const std::size_t bytes =
                static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * (grey ? 1 : 3);
            const auto data = reader.Take(bytes, "band data");
            const auto padding = static_cast<std::size_t>(block::PaddingAfter(bytes));
            const std::size_t padAt = reader.Offset();
            // A band that already ends on a block boundary has no padding; the empty read then
            // counts as all zero.
            if (!AllZero(reader.Take(padding, "band padding")))
                throw MalformedStream(padAt, "the band's padding is not zero");
            page.bands.push_back(BandEntry{at, 0, grey, x, y, w, h, bytes, padding});
            if (image)
                for (long r = 0; r < h; ++r) {
                    const std::uint8_t* line =
                        data.data() + static_cast<std::size_t>(r * w) * (grey ? 1 : 3);
                    for (long j = 0; j < w; ++j) {
                        // Colour data has blue first and the sheet has red first, so the bytes 10,
                        // 20, 30 are stored as 30, 20, 10. A grey byte fills all three.
                        std::uint8_t* out = dot(x + j, y + r);
                        if (grey)
                            out[0] = out[1] = out[2] = line[j];
                        else
                            out[0] = line[3 * j + 2], out[1] = line[3 * j + 1],
                            out[2] = line[3 * j];
                    }
                }
        } else if (Starts(next, block::kPrint)) {
            ExpectCommand(next, block::kPrint, at, "print block (P)");
            // These blocks must be consumed here, or the first of them would be taken for the next
            // page's leading zero block. Reading them one at a time lets an error name the block
            // that is not zero.
            for (std::size_t i = 0; i < block::kTrailingZeroBlocks; ++i) {
                at = reader.Offset();
                if (!AllZero(reader.Take(kBlock, "zero blocks after the print block")))
                    throw MalformedStream(at, "512 zero bytes follow the print block");
            }
            break;
        } else {
            throw MalformedStream(
                at, "unexpected block " + Hex(next) + " where a band or the print block belongs");
        }
    }

    // Without buildSheets `image` was never set, and the page goes out with its listing but no
    // sheet.
    page.sheet = std::move(image);
    return page;
}

}  // namespace luma::render::inspect
