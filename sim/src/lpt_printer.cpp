/*
 * Plays the parallel-port or USB printer at the level of bytes. Write asks the fault schedule how
 * much to take and feeds that to the block reader, which calls back into OnBlock, OnPayload,
 * OnPayloadEnd and OnStrayBytes before Write returns. These gather parameter pages, tables and
 * image bands into one sheet, which a print command hands to the output. Status replies wait in a
 * queue until Read fetches them. The public calls take the mutex, while the callbacks and private
 * helpers run with it already held and must not lock it again.
 */
#include "sim/lpt_printer.h"

#include <algorithm>

#include "render/plane_kernels.h"
#include "sim/bytes.h"

namespace luma::sim {
namespace {

// Replies nobody has read are kept up to this many bytes; a host that asks
// without ever reading cannot make the printer's memory grow.
constexpr std::size_t kReplyQueueLimit = 4096;

// Supported IEEE 1284 modes.
constexpr std::uint16_t kReadModes = devices::kIeee1284Nibble;
constexpr std::uint16_t kWriteModes = devices::kIeee1284Centronics;

const char* BlockName(std::span<const std::uint8_t, kBlockSize> b) {
    switch (b[1]) {
        case 0x72:
            return "status request";
        case 0x50:
            return "print";
        case 0x57:
            return "parameter page";
        case 0x63:
            return "sharpness";
        case 0x47:
            return "lookup tables";
        case 0x5A:
            if (b[2] == 0x43) return "start of page";
            if (b[2] == 0x54) return "colour band";
            if (b[2] == 0x74) return "grey band";
            return "unknown";
        case 0x74:
            if (b[3] == 0x50 && b[2] == 0x01) return "status print";
            if (b[3] == 0x50 && b[2] == 0x00) return "print end";
            return "unknown";
        default:
            return "unknown";
    }
}

const char* PageResultName(PageResult r) {
    switch (r) {
        case PageResult::Applied:
            return "applied";
        case PageResult::UnknownPage:
            return "unknown page";
        case PageResult::BadLength:
            return "bad length";
        default:
            return "unknown field";
    }
}

}  // namespace

// The fault schedule is built from the stored scenario, since the parameter has been moved from by
// then; scenario_ must therefore be declared before faults_. A missing output is replaced by one
// that keeps sheets in memory, so Print needs no null check, whereas trace_ may stay null.
LptPrinter::LptPrinter(LptScenario scenario, std::shared_ptr<PrintOutput> output,
                       std::shared_ptr<Trace> trace)
    : scenario_(std::move(scenario)),
      output_(output ? std::move(output) : std::make_shared<PrintOutput>()),
      trace_(std::move(trace)),
      faults_(scenario_.faults) {}

bool LptPrinter::Present() const {
    std::lock_guard lock(mutex_);
    return present_;
}

void LptPrinter::SetPresent(bool present) {
    std::lock_guard lock(mutex_);
    // Only the flag changes. Queued replies, a half-received block and the page being built are
    // still there when the printer is present again.
    present_ = present;
}

void LptPrinter::SetImageDataIgnored(bool ignored) {
    std::lock_guard lock(mutex_);
    // Takes effect with the next piece of band data, even in the middle of a band.
    imageDataIgnored_ = ignored;
}

std::uint64_t LptPrinter::Prints() const {
    std::lock_guard lock(mutex_);
    return counters_.prints;
}

std::uint64_t LptPrinter::StatusRequests() const {
    std::lock_guard lock(mutex_);
    return counters_.requests;
}

std::uint64_t LptPrinter::BytesTaken() const {
    std::lock_guard lock(mutex_);
    return counters_.bytes;
}

std::uint64_t LptPrinter::Blocks() const {
    std::lock_guard lock(mutex_);
    return counters_.blocks;
}

std::size_t LptPrinter::PendingReplyBytes() const {
    std::lock_guard lock(mutex_);
    return replies_.size();
}

Sheet LptPrinter::CurrentSheet() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock. Rows of a turned band that are still gathered in the
    // strip are not on it yet.
    return sheet_;
}

ParameterPages LptPrinter::Pages() const {
    std::lock_guard lock(mutex_);
    return pages_;
}

// Record uses trace_ without a check, so it may be called only after this has returned true.
bool LptPrinter::Tracing() const { return trace_ && trace_->Enabled(); }

void LptPrinter::Record(nlohmann::json record) {
    record["model"] = "lpt";
    trace_->Record(std::move(record));
}

std::size_t LptPrinter::Write(std::span<const std::uint8_t> data) {
    std::lock_guard lock(mutex_);
    if (!present_) return 0;
    // The schedule decides on the counters as they stood before this write. When it takes less
    // than was offered, the rest is never looked at and the host has to send it again.
    const std::size_t taken = faults_.Accept(counters_, data.size());
    if (taken < data.size())
        TraceRecord([&] {
            return nlohmann::json{{"kind", "write"},
                                  {"direction", "out"},
                                  {"offered", data.size()},
                                  {"taken", taken}};
        });
    // Counted before the bytes are read, so a status request inside this write is answered with a
    // byte count that includes the whole write.
    counters_.bytes += taken;
    reader_.Feed(data.first(taken), *this);
    return taken;
}

std::size_t LptPrinter::Read(std::span<std::uint8_t> data) {
    std::lock_guard lock(mutex_);
    if (!present_) return 0;
    // Replies are queued end to end without boundaries: a host that reads 4 bytes gets half of an
    // 8-byte reply, and its next read begins with the other half. With nothing queued the result
    // is 0.
    const std::size_t n = std::min(data.size(), replies_.size());
    std::copy_n(replies_.begin(), n, data.begin());
    replies_.erase(replies_.begin(), replies_.begin() + static_cast<std::ptrdiff_t>(n));
    TraceRecord([&] {
        return nlohmann::json{
            {"kind", "read"}, {"direction", "in"}, {"length", n}, {"data", ToHex(data.first(n))}};
    });
    return n;
}

std::optional<std::vector<std::uint8_t>> LptPrinter::DeviceId() {
    std::lock_guard lock(mutex_);
    // Set even when there is no ID to give: it is the query itself that marks the next status
    // request for the fault schedule.
    afterDeviceId_ = true;
    std::optional<std::vector<std::uint8_t>> id;
    if (present_ && scenario_.deviceId) {
        const std::string& text = *scenario_.deviceId;
        // The two leading bytes hold the total length, themselves included, high byte first. The
        // default ID has 48 characters, so the length is 50 and the reply starts 00 32.
        const std::size_t length = text.size() + 2;
        id.emplace(length);
        WriteBe16(*id, 0, static_cast<std::uint16_t>(length));
        std::copy(text.begin(), text.end(), id->begin() + 2);
    }
    TraceRecord([&] {
        return nlohmann::json{{"kind", "deviceId"},
                              {"direction", "in"},
                              {"length", id ? id->size() : 0},
                              {"data", id ? ToHex(*id) : std::string()}};
    });
    return id;
}

std::optional<devices::Ieee1284Modes> LptPrinter::Negotiate(devices::Ieee1284Modes requested) {
    std::lock_guard lock(mutex_);
    const std::uint16_t ecp = scenario_.ecp ? devices::kIeee1284EcpMask : 0;
    // What is agreed is the overlap of the requested and the supported modes, with ECP added in
    // both directions when the scenario allows it.
    const devices::Ieee1284Modes agreed{
        static_cast<std::uint16_t>(requested.readMask & (kReadModes | ecp)),
        static_cast<std::uint16_t>(requested.writeMask & (kWriteModes | ecp))};
    // A zero mask asks for nothing in that direction and cannot fail. A non-zero one must keep at
    // least one mode, so a request that fits for writing but not for reading is refused as a
    // whole.
    const bool ok = present_ && (requested.readMask == 0 || agreed.readMask != 0) &&
                    (requested.writeMask == 0 || agreed.writeMask != 0);
    TraceRecord([&] {
        return nlohmann::json{{"kind", "negotiate"},
                              {"requested", {requested.readMask, requested.writeMask}},
                              {"agreed", ok ? nlohmann::json{agreed.readMask, agreed.writeMask}
                                            : nlohmann::json(nullptr)}};
    });
    if (!ok) return std::nullopt;
    return agreed;
}

void LptPrinter::OnBlock(std::span<const std::uint8_t, kBlockSize> block) {
    // Raised before the block is acted on, so a status request that is the fifth block is answered
    // with a block count of 5.
    ++counters_.blocks;
    TraceRecord([&] {
        return nlohmann::json{{"kind", "block"},
                              {"direction", "out"},
                              {"command", BlockName(block)},
                              {"length", kBlockSize},
                              {"data", ToHex(block)}};
    });
    switch (block[1]) {
        case 0x72:
            AnswerStatusRequest(block);
            break;
        case 0x50:
            Print("print");
            // A plain print is over at once, so faults waiting for finished prints may answer the
            // very next status request. This counter goes up even if there was no sheet, unlike
            // counters_.prints, which Print raises only for a real one.
            ++counters_.printsDone;
            break;
        case 0x5A:
            if (block[2] == 0x43)
                StartPage();
            else if (block[2] == 0x54 || block[2] == 0x74)
                StartBand(block, block[2] == 0x74);
            break;
        case 0x74:
            if (block[2] == 0x01 && block[3] == 0x50) {
                // Print runs first, so the unasked reply already sees the busy state it set: with
                // busyRepliesAfterPrint at 2, this reply uses up one of the two. It also counts as
                // a status request, which matters when choosing a fault's atRequest. The print is
                // not yet counted as done at this point.
                Print("status print");
                // --- langmon: after a status print the printer reports its status
                // unasked; the language monitor's print phase waits for that reply.
                AnswerStatusRequest(block);
                // --- end of the langmon block ---
                printPhaseOpen_ = true;
            } else if (block[2] == 0x00 && block[3] == 0x50 && printPhaseOpen_) {
                // Closing the phase here makes a repeated end command harmless: only the first one
                // after a status print counts.
                printPhaseOpen_ = false;
                ++counters_.printsDone;
            }
            break;
        case 0x47:
            // The block arrives before its table bytes, so the collection starts empty.
            tables_.clear();
            break;
        // Parameter page and sharpness blocks also end up here, as their content comes as payload
        // and is taken in OnPayloadEnd.
        default:
            break;
    }
}

void LptPrinter::StartPage() {
    // All that the previous page set is dropped here and not after printing, so further bands and
    // prints without a new start of page go on with the same settings.
    pages_.Reset();
    lookupTables_ = {};
    sharpness_.reset();
    monochrome_ = false;
    // A page begun and never printed gives its memory to the next one.
    if (!sheet_.Empty()) spare_ = std::move(sheet_);
    // Moving from a sheet empties its planes but leaves its dimensions, so Empty() would still say
    // false. A fresh Sheet makes the next band choose the geometry anew.
    sheet_ = Sheet();
}

void LptPrinter::StartBand(std::span<const std::uint8_t, kBlockSize> block, bool grey) {
    band_ = ReadBandGeometry(block);
    bandGrey_ = grey;
    bandClipped_ = 0;
    stagedRows_ = 0;
    // One grey band marks the page as monochrome, and later colour bands do not take that back;
    // only StartPage does.
    if (grey) monochrome_ = true;
    // Only a page's first band fixes size and turning. Parameter pages that come later still reach
    // the print settings but no longer reshape the sheet.
    if (sheet_.Empty()) {
        // The sheet takes its shape from the page's own size and whether the
        // printer is to turn it.
        const auto width = pages_.Field16(kPageImageSize, field::kHeadDots);
        const auto height = pages_.Field16(kPageImageSize, field::kFeedDots);
        const auto turn = pages_.Field16(kPagePrintOptions, field::kTurn);
        // Only the low byte counts, and only the value 1 turns the image.
        turn_ = turn && (*turn & 0xFF) == 1;
        // A size that was never sent becomes 0, which FitsMechanism refuses, so the page gets no
        // sheet.
        imageWidth_ = width.value_or(0);
        imageHeight_ = height.value_or(0);
        // Turning swaps the sides before the limits are checked. An image 3000 wide and 2000 high
        // is too wide for the head as it is, but turned it needs 2000 head and 3000 feed dots and
        // fits.
        const std::uint32_t head = turn_ ? imageHeight_ : imageWidth_;
        const std::uint32_t feed = turn_ ? imageWidth_ : imageHeight_;
        if (Sheet::FitsMechanism(head, feed)) {
            // Both places that empty sheet_, StartPage and Print, see to spare_ first, so what is
            // moved here is real memory or an empty sheet and not the remains of an earlier move.
            sheet_ = std::move(spare_);
            sheet_.Reset(static_cast<std::uint16_t>(head), static_cast<std::uint16_t>(feed));
        }
    }
    // Without a sheet the band's bytes are still read to their end, which keeps the stream in
    // step, but they are dropped.
    bandOnSheet_ = !sheet_.Empty();
}

void LptPrinter::OnPayload(PayloadKind kind, std::uint64_t offset,
                           std::span<const std::uint8_t> bytes) {
    switch (kind) {
        case PayloadKind::ParameterPage:
        case PayloadKind::SharpnessData:
            // A payload may come in several pieces when the host splits its writes; the offset
            // puts each in its place, and the content is used only in OnPayloadEnd.
            std::copy(bytes.begin(), bytes.end(),
                      payloadBlock_.begin() + static_cast<std::ptrdiff_t>(offset));
            break;
        case PayloadKind::LookupTables:
            tables_.insert(tables_.end(), bytes.begin(), bytes.end());
            break;
        case PayloadKind::ColorBand:
        case PayloadKind::GreyBand:
            // With image data ignored the sheet still exists and prints as blank paper, and no
            // clipped dots are counted.
            if (bandOnSheet_ && !imageDataIgnored_) PlaceBandBytes(offset, bytes);
            break;
        case PayloadKind::None:
            break;
    }
}

void LptPrinter::OnPayloadEnd(PayloadKind kind) {
    switch (kind) {
        case PayloadKind::ParameterPage: {
            // Only the first kParameterPageSize bytes of the block belong to the page. The result
            // goes into the trace alone; the host is not told of a page that was not applied.
            const PageResult result =
                pages_.Apply(std::span(payloadBlock_).first(kParameterPageSize));
            TraceRecord([&] {
                return nlohmann::json{{"kind", "parameterPage"},
                                      {"direction", "out"},
                                      {"length", kBlockSize},
                                      {"data", ToHex(payloadBlock_)},
                                      {"result", PageResultName(result)}};
            });
            break;
        }
        case PayloadKind::SharpnessData:
            // Print reports byte 12 as the coefficient and byte 13 as the offset. They hold for
            // all prints until the next start of page.
            sharpness_ = std::make_pair(static_cast<int>(payloadBlock_[12]),
                                        static_cast<int>(payloadBlock_[13]));
            TraceRecord([&] {
                return nlohmann::json{{"kind", "sharpnessData"},
                                      {"direction", "out"},
                                      {"length", kBlockSize},
                                      {"data", ToHex(payloadBlock_)}};
            });
            break;
        case PayloadKind::LookupTables:
            // The tables lie one behind the other in the payload, starting at bytes 0, 256 and
            // 512.
            for (std::size_t i = 0; i < 3; ++i)
                lookupTables_[i].assign(
                    tables_.begin() + static_cast<std::ptrdiff_t>(i * 256),
                    tables_.begin() + static_cast<std::ptrdiff_t>((i + 1) * 256));
            TraceRecord([&] {
                return nlohmann::json{{"kind", "lookupTables"},
                                      {"direction", "out"},
                                      {"length", tables_.size()},
                                      {"data", ToHex(tables_)}};
            });
            tables_.clear();
            break;
        case PayloadKind::ColorBand:
        case PayloadKind::GreyBand: {
            TraceRecord([&] {
                nlohmann::json record{{"kind", "bandData"},
                                      {"direction", "out"},
                                      {"length", band_.PaddedLength(bandGrey_)},
                                      {"imageBytes", band_.DataLength(bandGrey_)}};
                if (!bandOnSheet_) record["dropped"] = "no page geometry";
                if (bandClipped_ != 0) record["clippedDots"] = bandClipped_;
                return record;
            });
            break;
        }
        case PayloadKind::None:
            break;
    }
}

void LptPrinter::OnStrayBytes(std::size_t count, bool allZero) {
    TraceRecord([&] {
        return nlohmann::json{
            {"kind", "bytes"}, {"direction", "out"}, {"length", count}, {"zero", allZero}};
    });
}

void LptPrinter::PlaceBandBytes(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    const std::uint64_t dataLength = band_.DataLength(bandGrey_);
    // An empty band also leaves here, because its data length is 0; the divisions by rowBytes
    // below rely on that.
    if (offset >= dataLength) return;  // the zero padding after the image bytes
    bytes = bytes.first(
        static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), dataLength - offset)));
    const std::uint32_t bpp = bandGrey_ ? 1 : 3;
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(band_.width) * bpp;
    while (!bytes.empty()) {
        // Cuts the piece at row ends. In a colour band 100 dots wide a row has 300 bytes, so
        // offset 650 is byte 50 of row 2 and at most 250 bytes go to that row.
        const std::uint64_t row = offset / rowBytes;
        const std::uint64_t inRow = offset % rowBytes;
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(rowBytes - inRow, bytes.size()));
        if (turn_) {
            StageRowBytes(static_cast<std::uint32_t>(row), static_cast<std::size_t>(inRow),
                          bytes.first(n));
        } else {
            PlacePixels(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(inRow),
                        bytes.first(n));
        }
        offset += n;
        bytes = bytes.subspan(n);
    }
}

// A turned band row runs along the feed, one sheet row per dot. Rows are
// gathered into a strip first, so that the dots of the strip land as short
// runs across the head instead of one scattered byte per sheet row.
void LptPrinter::StageRowBytes(std::uint32_t row, std::size_t rowByte,
                               std::span<const std::uint8_t> bytes) {
    const std::size_t bpp = bandGrey_ ? 1 : 3;
    const std::size_t rowBytes = static_cast<std::size_t>(band_.width) * bpp;
    // Only the columns that land on the page are kept, so a band that claims
    // a huge width costs no more memory than the page has.
    const std::size_t keptBytes = StagedColumns() * bpp;
    // Rows come in stream order, so the first one after a flush gives the strip's position within
    // the band.
    if (stagedRows_ == 0) stripFirstRow_ = row;
    // The size can change only from one band to the next, and the last row of a band flushes the
    // strip, so no gathered row is ever moved by it.
    staging_.resize(static_cast<std::size_t>(kStripRows) * keptBytes);
    // Bytes right of the page are skipped, yet they still count towards the end of the row. With
    // 300 bytes to a row and 240 kept, a piece of 100 from byte 200 stores 40 and completes the
    // row.
    if (rowByte < keptBytes) {
        const std::size_t n = std::min(bytes.size(), keptBytes - rowByte);
        std::copy_n(bytes.begin(), n,
                    staging_.begin() +
                        static_cast<std::ptrdiff_t>((row - stripFirstRow_) * keptBytes + rowByte));
    }
    if (rowByte + bytes.size() < rowBytes) return;
    ++stagedRows_;
    // The band's last row flushes a strip that is not full, so nothing is left waiting when the
    // band ends.
    if (stagedRows_ == kStripRows || row + 1 == band_.height) FlushStrip();
}

std::uint32_t LptPrinter::StagedColumns() const {
    // A band that starts beyond the page is caught first, as the unsigned subtraction would wrap.
    // At 1700 on a page 1800 wide, a band of 200 keeps 100 columns.
    return band_.x >= imageWidth_ ? 0 : std::min<std::uint32_t>(band_.width, imageWidth_ - band_.x);
}

void LptPrinter::TransposeColor(const std::uint8_t* staged, std::size_t rowBytes,
                                std::uint32_t columns, std::uint32_t rows, std::size_t head,
                                std::size_t topHead) {
    // MutablePlane also clears the sheet's blank mark; without that a later Reset could take
    // printed paper for white.
    std::uint8_t* const planes[3] = {sheet_.MutablePlane(0).data(), sheet_.MutablePlane(1).data(),
                                     sheet_.MutablePlane(2).data()};
    // Blocks of 16 x 16 dots turn with byte shuffles (the rendering plug-in's
    // kernel): rows r0 .. r0 + 15 of column c land at sheet row band_.x + c,
    // head positions topHead - r0 - 15 .. topHead - r0, the last row first.
    // The columns and rows no block covers go one dot at a time.
    const bool blocks = luma::render::PlaneKernelsAvailable();
    const std::uint32_t blockColumns = blocks ? columns / 16 * 16 : 0;
    const std::uint32_t blockRows = blocks ? rows / 16 * 16 : 0;
    for (std::uint32_t r0 = 0; r0 < blockRows; r0 += 16) {
        const std::uint8_t* from[16];
        // Head positions fall as image rows rise, so the block's last row comes first. With
        // topHead 1199 and r0 0, from[0] is row 15 and lands at head position 1184.
        for (std::uint32_t i = 0; i < 16; ++i) from[i] = staged + (r0 + 15 - i) * rowBytes;
        for (std::uint32_t c0 = 0; c0 < blockColumns; c0 += 16) {
            const std::size_t at =
                static_cast<std::size_t>(band_.x + c0) * head + topHead - r0 - 15;
            // Staged dots are blue, green, red, so red, plane 0, is byte 2 of each dot.
            for (int channel = 0; channel < 3; ++channel)
                luma::render::TurnBlock16(from, 2 - channel, planes[channel] + at, head);
            // On to the next 16 dots of 3 bytes each.
            for (const std::uint8_t*& row : from) row += 48;
        }
    }
    for (std::uint32_t c = 0; c < columns; ++c) {
        const std::size_t line = static_cast<std::size_t>(band_.x + c) * head + topHead;
        // Columns the blocks covered need only the rows below them, the others need all. With 40
        // columns and 20 rows, columns 0 to 31 do rows 16 to 19 here and columns 32 to 39 do all
        // 20.
        const std::uint32_t first = c < blockColumns ? blockRows : 0;
        const std::uint8_t* src = staged + first * rowBytes + static_cast<std::size_t>(c) * 3;
        for (std::uint32_t r = first; r < rows; ++r, src += rowBytes) {
            planes[0][line - r] = src[2];
            planes[1][line - r] = src[1];
            planes[2][line - r] = src[0];
        }
    }
}

void LptPrinter::TransposeGrey(const std::uint8_t* staged, std::size_t rowBytes,
                               std::uint32_t columns, std::uint32_t rows, std::size_t head,
                               std::size_t topHead) {
    // Same turn as for colour, with the one grey value going to all three planes. The __restrict
    // promises hold because the planes and the strip are separate vectors.
    std::uint8_t* __restrict red = sheet_.MutablePlane(0).data();
    std::uint8_t* __restrict green = sheet_.MutablePlane(1).data();
    std::uint8_t* __restrict blue = sheet_.MutablePlane(2).data();
    for (std::uint32_t c = 0; c < columns; ++c) {
        const std::size_t line = static_cast<std::size_t>(band_.x + c) * head + topHead;
        const std::uint8_t* __restrict src = staged + c;
        for (std::uint32_t r = 0; r < rows; ++r, src += rowBytes)
            red[line - r] = green[line - r] = blue[line - r] = *src;
    }
}

void LptPrinter::FlushStrip() {
    const std::uint32_t bpp = bandGrey_ ? 1 : 3;
    const std::uint32_t columns = StagedColumns();
    const std::size_t keptBytes = static_cast<std::size_t>(columns) * bpp;
    // Dots cut off at the side are counted over all staged rows, those cut off at the end over the
    // kept columns only, so the corner is not counted twice. A band 200 wide with 100 columns kept
    // and 6 of 10 rows on the page gives 1000 + 400 = 1400.
    bandClipped_ += static_cast<std::uint64_t>(band_.width - columns) * stagedRows_;
    const std::uint32_t firstY = band_.y + stripFirstRow_;
    const std::uint32_t rows =
        firstY >= imageHeight_ ? 0 : std::min(stagedRows_, imageHeight_ - firstY);
    bandClipped_ += static_cast<std::uint64_t>(stagedRows_ - rows) * columns;
    if (rows != 0 && columns != 0) {
        // Image row y lands at head position imageHeight_ - 1 - y.
        const std::size_t topHead = imageHeight_ - 1 - firstY;
        const std::size_t head = sheet_.HeadDots();
        if (bandGrey_) {
            TransposeGrey(staging_.data(), keptBytes, columns, rows, head, topHead);
        } else {
            TransposeColor(staging_.data(), keptBytes, columns, rows, head, topHead);
        }
    }
    stagedRows_ = 0;
}

namespace {

// Blue, green, red pixels into the three planes.
inline __attribute__((always_inline)) void DeinterleaveLoop(const std::uint8_t* __restrict src,
                                                            std::size_t count,
                                                            std::uint8_t* __restrict red,
                                                            std::uint8_t* __restrict green,
                                                            std::uint8_t* __restrict blue) {
    for (std::size_t n = 0; n < count; ++n) {
        red[n] = src[3 * n + 2];
        green[n] = src[3 * n + 1];
        blue[n] = src[3 * n];
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// With byte shuffles the compiler turns the loop into vector code that lays
// a band about five times faster; the plain form stays for other processors.
__attribute__((target("ssse3"))) void DeinterleaveShuffled(const std::uint8_t* __restrict src,
                                                           std::size_t count,
                                                           std::uint8_t* __restrict red,
                                                           std::uint8_t* __restrict green,
                                                           std::uint8_t* __restrict blue) {
    // The loop is forced inline so that it is built with this function's instruction set.
    DeinterleaveLoop(src, count, red, green, blue);
}
#endif

void Deinterleave(const std::uint8_t* __restrict src, std::size_t count,
                  std::uint8_t* __restrict red, std::uint8_t* __restrict green,
                  std::uint8_t* __restrict blue) {
#if defined(__x86_64__) && defined(__GNUC__)
    // Asked once and remembered. The shuffled form must not run on a processor without SSSE3,
    // where its instructions are illegal.
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles) return DeinterleaveShuffled(src, count, red, green, blue);
#endif
    DeinterleaveLoop(src, count, red, green, blue);
}

}  // namespace

// Bytes of one row of an unturned band, from byte `rowByte` of the row on.
// Colour pixels come as blue, green, red; a piece may begin or end inside a
// pixel.
void LptPrinter::PlacePixels(std::uint32_t row, std::uint32_t rowByte,
                             std::span<const std::uint8_t> bytes) {
    const std::uint32_t bpp = bandGrey_ ? 1 : 3;
    const std::uint32_t y = band_.y + row;
    if (y >= imageHeight_) {
        // A row below the page may come in several pieces; counting it only with the piece that
        // holds its first byte counts it once.
        if (rowByte == 0) bandClipped_ += band_.width;
        return;
    }
    // Worked out only after the check above, so the row is known to lie on the sheet.
    const std::size_t rowOrigin = static_cast<std::size_t>(y) * sheet_.HeadDots();
    std::uint8_t* const planes[3] = {sheet_.MutablePlane(0).data() + rowOrigin,
                                     sheet_.MutablePlane(1).data() + rowOrigin,
                                     sheet_.MutablePlane(2).data() + rowOrigin};
    auto put = [&](std::uint32_t x, std::uint32_t channel, std::uint8_t value) {
        if (bandGrey_) {
            planes[0][x] = planes[1][x] = planes[2][x] = value;
        } else {
            // Channel 0 of a dot is blue and belongs in plane 2; green stays in the middle.
            planes[2 - channel][x] = value;
        }
    };

    std::size_t i = 0;
    // A piece that starts at byte 100 of a colour row is in dot 33 at channel 1: its first two
    // bytes finish that dot's green and red, and whole dots begin at column 34.
    std::uint32_t column = rowByte / bpp;
    std::uint32_t channel = rowByte % bpp;
    // The rest of a pixel that began in an earlier piece.
    for (; channel != 0 && i < bytes.size(); ++i) {
        const std::uint32_t x = band_.x + column;
        if (x < imageWidth_) put(x, channel, bytes[i]);
        if (++channel == bpp) channel = 0, ++column;
    }
    // Whole pixels inside the page.
    const std::uint32_t firstX = band_.x + column;
    const std::size_t whole = (bytes.size() - i) / bpp;
    // A start beyond the page is ruled out before the subtraction, which would otherwise wrap to a
    // huge count.
    const std::size_t inside =
        firstX >= imageWidth_ ? 0 : std::min<std::size_t>(whole, imageWidth_ - firstX);
    if (bandGrey_) {
        for (std::uint8_t* plane : planes) std::copy_n(bytes.data() + i, inside, plane + firstX);
    } else {
        Deinterleave(bytes.data() + i, inside, planes[0] + firstX, planes[1] + firstX,
                     planes[2] + firstX);
    }
    bandClipped_ += whole - inside;
    column += static_cast<std::uint32_t>(whole);
    i += whole * bpp;
    // The start of a pixel that ends in a later piece.
    for (; i < bytes.size(); ++i) {
        // At most two bytes are left for colour and none for grey. The next piece finds its
        // channel again from its own rowByte, so no state is kept between pieces.
        const std::uint32_t x = band_.x + column;
        if (x < imageWidth_) put(x, channel, bytes[i]);
        if (++channel == bpp) channel = 0, ++column;
    }
}

void LptPrinter::AnswerStatusRequest(std::span<const std::uint8_t, kBlockSize>) {
    // Raised first, so the schedule sees this request's own number, counting from 1.
    ++counters_.requests;
    const bool afterDeviceId = afterDeviceId_;
    // Cleared at once, so only the first request after a device-ID query is marked.
    afterDeviceId_ = false;
    std::vector<std::uint8_t> reply;
    bool silent = false;
    // A fault goes before busy and ready. It uses up no busy reply, so those still follow once the
    // fault is over.
    if (auto fault = faults_.NextReply(counters_, afterDeviceId)) {
        silent = fault->silent;
        reply = std::move(fault->bytes);
    } else if (busyRemaining_ > 0 || printing_.Busy()) {
        // Replies and time run side by side: the count goes down even while the timer is busy, and
        // the printer is ready only when both have run out.
        if (busyRemaining_ > 0) --busyRemaining_;
        reply = StatusReply(kStatusBusy);
    } else {
        reply = StatusReply(kStatusReady);
    }
    // A reply that does not fit is dropped whole, so the queue never holds part of one. With
    // 8-byte replies, 512 fill it.
    if (!silent && replies_.size() + reply.size() <= kReplyQueueLimit)
        replies_.insert(replies_.end(), reply.begin(), reply.end());
    TraceRecord([&] {
        return nlohmann::json{{"kind", "statusReply"},
                              {"direction", "in"},
                              {"request", counters_.requests},
                              {"length", silent ? 0 : reply.size()},
                              {"data", silent ? std::string() : ToHex(reply)}};
    });
}

void LptPrinter::Print(const char* command) {
    // A print command without a sheet prints nothing, counts no print and leaves the busy state
    // alone.
    if (sheet_.Empty()) {
        TraceRecord([&] {
            return nlohmann::json{{"kind", "print"}, {"command", command}, {"printed", false}};
        });
        return;
    }
    PrintSettings settings;
    settings.model = PrinterModel::Lpt;
    ReadPages(pages_, settings);
    // Set after ReadPages and taken from the sheet, so for a turned page these are the sides as
    // printed and not as the host sent them.
    settings.headDots = sheet_.HeadDots();
    settings.feedDots = sheet_.FeedDots();
    // Copied, since another print of the same page may need the tables again.
    settings.lookupTables = lookupTables_;
    if (sharpness_) {
        settings.sharpnessCoefficient = sharpness_->first;
        settings.sharpnessOffset = sharpness_->second;
    }
    settings.monochrome = monochrome_;
    // The output keeps the sheet and hands back one whose memory the next page can use, or an
    // empty one.
    spare_ = output_->Print(std::move(sheet_), settings);
    // The moved-from sheet still has its dimensions; without this a second print command would
    // pass the check at the top and print a sheet without dots.
    sheet_ = Sheet();
    ++counters_.prints;
    // Replaces whatever was left over from the print before, it does not add to it.
    busyRemaining_ = scenario_.busyRepliesAfterPrint;
    printing_.Start(scenario_.busyMsAfterPrint);
    TraceRecord([&] {
        return nlohmann::json{{"kind", "print"},
                              {"command", command},
                              {"printed", true},
                              {"sheet", counters_.prints}};
    });
}

}  // namespace luma::sim
