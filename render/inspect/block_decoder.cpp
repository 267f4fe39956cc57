// Pages of the block command set: a zero block, ZC, the parameter pages 0x20,
// 0x21, 0x22 after W blocks, optional sharpness data, the G block with the
// lookup tables, ZT/Zt bands padded to 64 bytes, P and 512 zero bytes.
#include <cstring>

#include "render/inspect/decoders.h"

namespace luma::inspect {
namespace {

constexpr std::size_t kBlock = 64;

bool Starts(std::span<const std::uint8_t> block, std::initializer_list<std::uint8_t> letters) {
    std::size_t i = 0;
    for (std::uint8_t b : letters)
        if (block[i++] != b) return false;
    return true;
}

// A command block: its letters, then zeros from `from` on.
void ExpectCommand(std::span<const std::uint8_t> block, std::initializer_list<std::uint8_t> letters,
                   std::size_t from, std::size_t at, const char* what) {
    if (!Starts(block, letters)) throw MalformedStream(at, std::string("expected the ") + what + ", found " + Hex(block));
    if (!AllZero(block.subspan(from)))
        throw MalformedStream(at, std::string("the ") + what + " carries non-zero bytes after its command");
}

void AddField(Page& page, const char* name, long value) { page.setup.push_back({name, value}); }

void ParameterPage(Page& page, std::span<const std::uint8_t> p) {
    switch (p[0]) {
        case 0x20:
            AddField(page, "imageWidth", Be16(p, 12));
            AddField(page, "imageHeight", Be16(p, 14));
            break;
        case 0x21:
            AddField(page, "cutFlags", p[5]);
            AddField(page, "optionFlags", p[6]);
            AddField(page, "marginCutOffered", p[7] & 1);
            AddField(page, "quarterTurn", p[25]);
            AddField(page, "copies", p[26]);  // 255: continuous print
            for (int i = 0; i < 3; ++i) {
                const auto v = Be16(p, 30 + 2 * static_cast<std::size_t>(i));
                static const char* const names[3] = {"cutPosition1", "cutPosition2", "cutPosition3"};
                if (v & 0x8000) AddField(page, names[i], v & 0x7FFF);
            }
            AddField(page, "printingMode", Be16(p, 36) == 0x8001 ? 1 : 0);
            AddField(page, "marginCut", p[47] & 1);
            break;
        default:
            AddField(page, "sharpness", p[8]);
            AddField(page, "density", p[10]);
            break;
    }
}

}  // namespace

Page DecodeBlockPage(StreamReader& reader, const DecodeOptions& options) {
    Page page;
    page.offset = reader.Offset();
    if (!AllZero(reader.Take(kBlock, "leading zero block")))
        throw MalformedStream(page.offset, "a block-form page starts with 64 zero bytes");
    std::size_t at = reader.Offset();
    ExpectCommand(reader.Take(kBlock, "start-of-page block"), {0x1B, 'Z', 'C'}, 3, at, "start-of-page block (ZC)");

    long pageWidth = 0, pageHeight = 0;
    bool quarterTurn = false;
    std::size_t sizeAt = 0;
    for (std::uint8_t code : {0x20, 0x21, 0x22}) {
        at = reader.Offset();
        ExpectCommand(reader.Take(kBlock, "parameter-page block"), {0x1B, 'W'}, 2, at, "parameter-page block (W)");
        at = reader.Offset();
        const auto p = reader.Take(kBlock, "parameter page");
        if (p[0] != code || p[1] != 0x2E)
            throw MalformedStream(at, "expected parameter page " + Hex(std::span(&code, 1)) + " of length 2E, found " +
                                          Hex(p, 2));
        ParameterPage(page, p);
        if (code == 0x20) pageWidth = Be16(p, 12), pageHeight = Be16(p, 14), sizeAt = at + 12;
        if (code == 0x21) quarterTurn = p[25] == 1;
    }

    at = reader.Offset();
    auto block = reader.Take(kBlock, "block after the parameter pages");
    if (Starts(block, {0x1B, 'c', 0x05, 0x00, 0x0E})) {
        ExpectCommand(block, {0x1B, 'c', 0x05, 0x00, 0x0E}, 5, at, "sharpness block (c)");
        const auto data = reader.Take(kBlock, "sharpness data");
        AddField(page, "sharpnessCoefficient", data[12]);
        AddField(page, "sharpnessOffset", data[13]);
        at = reader.Offset();
        block = reader.Take(kBlock, "lookup-table block");
    }
    ExpectCommand(block, {0x1B, 'G'}, 2, at, "lookup-table block (G)");
    const auto tables = reader.Take(768, "lookup tables");
    page.lookupTablesIdentity = true;
    for (std::size_t i = 0; i < tables.size(); ++i) page.lookupTablesIdentity &= tables[i] == (i & 0xFF);

    // The printer turns a page a quarter when page 0x21 says so: page row y
    // then runs along the head from its far end, page column x along the feed.
    const long sheetHead = quarterTurn ? pageHeight : pageWidth, sheetFeed = quarterTurn ? pageWidth : pageHeight;
    CheckPrintable(sheetHead, sheetFeed, options, sizeAt);
    // Bands are laid straight onto the sheet, so a page holds one sheet.
    std::optional<Sheet> image;
    if (options.buildSheets) image = NewSheet(sheetHead, sheetFeed, options, page.offset);
    auto dot = [&](long px, long py) {
        const long head = quarterTurn ? pageHeight - 1 - py : px, feed = quarterTurn ? px : py;
        return image->rgb.data() + (static_cast<std::size_t>(feed) * static_cast<std::size_t>(sheetHead) +
                                    static_cast<std::size_t>(head)) * 3;
    };
    for (;;) {
        at = reader.Offset();
        block = reader.Take(kBlock, "band or print block");
        if (Starts(block, {0x1B, 'Z', 'T'}) || Starts(block, {0x1B, 'Z', 't'})) {
            const bool grey = block[2] == 't';
            if (!AllZero(block.subspan(11)))
                throw MalformedStream(at, "the band block carries non-zero bytes after its size");
            const long x = Be16(block, 3), y = Be16(block, 5), w = Be16(block, 7), h = Be16(block, 9);
            if (w == 0 || h == 0) throw MalformedStream(at, "empty band");
            if (x + w > pageWidth || y + h > pageHeight)
                throw MalformedStream(at, "band (" + std::to_string(x) + ", " + std::to_string(y) + ") of " +
                                              std::to_string(w) + " x " + std::to_string(h) + " lies outside the " +
                                              std::to_string(pageWidth) + " x " + std::to_string(pageHeight) +
                                              " page");
            const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * (grey ? 1 : 3);
            const auto data = reader.Take(bytes, "band data");
            const std::size_t padding = (kBlock - bytes % kBlock) % kBlock;
            const std::size_t padAt = reader.Offset();
            if (!AllZero(reader.Take(padding, "band padding")))
                throw MalformedStream(padAt, "the band's padding is not zero");
            page.bands.push_back(BandEntry{at, 0, grey, x, y, w, h, bytes, padding});
            if (image)
                for (long r = 0; r < h; ++r) {
                    const std::uint8_t* line = data.data() + static_cast<std::size_t>(r * w) * (grey ? 1 : 3);
                    for (long j = 0; j < w; ++j) {
                        std::uint8_t* out = dot(x + j, y + r);
                        if (grey) out[0] = out[1] = out[2] = line[j];
                        else out[0] = line[3 * j + 2], out[1] = line[3 * j + 1], out[2] = line[3 * j];
                    }
                }
        } else if (Starts(block, {0x1B, 'P'})) {
            ExpectCommand(block, {0x1B, 'P'}, 2, at, "print block (P)");
            for (int i = 0; i < 8; ++i) {
                at = reader.Offset();
                if (!AllZero(reader.Take(kBlock, "zero blocks after the print block")))
                    throw MalformedStream(at, "512 zero bytes follow the print block");
            }
            break;
        } else {
            throw MalformedStream(at, "unexpected block " + Hex(block) + " where a band or the print block belongs");
        }
    }

    page.sheet = std::move(image);
    return page;
}

}  // namespace luma::inspect
