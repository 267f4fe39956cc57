/*
 * Plays a SCSI printer one command at a time: `Execute` takes a command block and a data buffer,
 * lets the fault queue step in, and otherwise passes the command to its handler. Setup commands
 * collect parameter pages, lookup tables and a sharpness block; ending the setup sizes the sheet,
 * image commands fill it plane by plane, and a print hands it to the output. Commands out of order
 * are answered with a sequence error in the outcome. One mutex guards all state; the handlers run
 * with it held and must not call the public methods, which lock it again.
 */
#include "sim/scsi_printer.h"

#include <algorithm>
#include <cstring>

#include "platform/error.h"
#include "sim/bytes.h"
#include "sim/scsi_commands.h"

namespace luma::sim {
namespace {

using devices::ScsiDataDirection;
using devices::ScsiOutcome;

ScsiOutcome Good(std::uint32_t transferred = 0) {
    ScsiOutcome outcome;
    outcome.bytesTransferred = transferred;
    return outcome;
}

ScsiOutcome Check(std::uint8_t key, std::uint16_t code) {
    ScsiOutcome outcome;
    outcome.scsiStatus = devices::kScsiStatusCheckCondition;
    outcome.sense = scsi::Sense(key, code);
    return outcome;
}

// The handlers refuse a command through this, so a host tells their refusals apart by the
// additional code and not by the sense key.
ScsiOutcome Illegal(std::uint16_t code) { return Check(scsi::kSenseKeyIllegalRequest, code); }

const char* DirectionName(ScsiDataDirection direction) {
    switch (direction) {
        case ScsiDataDirection::In:
            return "in";
        case ScsiDataDirection::Out:
            return "out";
        default:
            return "none";
    }
}

}  // namespace

// `faults_` is built from the member `scenario_`, because the parameter has been moved from by
// then; `scenario_` must therefore stay declared before it. A null output is replaced by a plain
// one, so printing needs no check, while a null trace stays null and is tested in `TraceCommand`.
ScsiPrinter::ScsiPrinter(ScsiScenario scenario, std::shared_ptr<PrintOutput> output,
                         std::shared_ptr<Trace> trace)
    : scenario_(std::move(scenario)),
      output_(output ? std::move(output) : std::make_shared<PrintOutput>()),
      trace_(std::move(trace)),
      faults_(scenario_.faults) {}

bool ScsiPrinter::Present() const {
    std::lock_guard lock(mutex_);
    return present_;
}

devices::ScsiAddress ScsiPrinter::Address() const {
    std::lock_guard lock(mutex_);
    return scenario_.address;
}

devices::ScsiAdapterCapabilities ScsiPrinter::Capabilities() const {
    std::lock_guard lock(mutex_);
    return scenario_.capabilities;
}

// Restores presence only. Counters, pages, the sheet and any remaining busy polls stay as they
// were when the device vanished.
void ScsiPrinter::Reconnect() {
    std::lock_guard lock(mutex_);
    present_ = true;
}

void ScsiPrinter::SetFreeMemory(std::uint32_t bytes) {
    std::lock_guard lock(mutex_);
    scenario_.freeMemory = bytes;
}

void ScsiPrinter::SetImageDataIgnored(bool ignored) {
    std::lock_guard lock(mutex_);
    imageDataIgnored_ = ignored;
}

// Counts commands that reached a present device with at least 6 bytes, including those a fault
// answered.
std::uint64_t ScsiPrinter::Commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

std::uint64_t ScsiPrinter::Prints() const {
    std::lock_guard lock(mutex_);
    return prints_;
}

// Returns a copy. After a print the sheet is empty until the next setup ends.
Sheet ScsiPrinter::CurrentSheet() const {
    std::lock_guard lock(mutex_);
    return sheet_;
}

ParameterPages ScsiPrinter::Pages() const {
    std::lock_guard lock(mutex_);
    return pages_;
}

ScsiOutcome ScsiPrinter::Execute(std::span<const std::uint8_t> cdb, ScsiDataDirection direction,
                                 std::span<std::uint8_t> data) {
    std::lock_guard lock(mutex_);
    ScsiOutcome outcome;
    // An absent device and a short command block are answered before the counter moves, so neither
    // shifts the numbering that faults are matched against.
    if (!present_) {
        outcome.platformError = ERROR_DEVICE_NOT_CONNECTED;
    } else if (cdb.size() < 6) {
        outcome = Illegal(scsi::kInvalidFieldInCdb);
    } else {
        const std::uint8_t opcode = cdb[0];
        // Incremented before the fault lookup, so the first command has number 1. `prints_` at
        // that point holds the prints finished before this command.
        ++commands_;
        const auto fault = faults_.Next(commands_, opcode, prints_);
        bool busyFault = false;
        if (!fault) {
            outcome = Dispatch(opcode, cdb, data, false);
        } else {
            // Apart from a busy fault, these cases skip the handler and leave the page under
            // construction alone: a start-print answered with a sense fault can be sent again with
            // the sheet intact.
            switch (fault->kind) {
                case ScsiFaultKind::Sense:
                    outcome = Check(fault->senseKey, fault->senseCode);
                    break;
                case ScsiFaultKind::UnitAttention:
                    outcome = Check(scsi::kSenseKeyUnitAttention, scsi::kPowerOnReset);
                    break;
                case ScsiFaultKind::BusyStatus:
                    outcome.scsiStatus = devices::kScsiStatusBusy;
                    break;
                case ScsiFaultKind::NotReady:
                    outcome.platformError = ERROR_NOT_READY;
                    break;
                case ScsiFaultKind::Vanish:
                    present_ = false;
                    outcome.platformError = ERROR_DEVICE_NOT_CONNECTED;
                    break;
                case ScsiFaultKind::Busy:
                    busyFault = true;
                    break;
            }
            // A busy fault lets the command run. Only the image size page of `ModeSense` looks at
            // the flag; other commands behave as usual.
            if (busyFault) outcome = Dispatch(opcode, cdb, data, true);
        }
    }
    // Traced under the lock, so records appear in the order the commands ran, including those
    // refused before dispatch.
    TraceCommand(cdb, direction, data, outcome);
    return outcome;
}

// Relies on `Execute` for at least 6 command bytes. The image and sharpness commands read beyond
// that and get their own length check here.
ScsiOutcome ScsiPrinter::Dispatch(std::uint8_t opcode, std::span<const std::uint8_t> cdb,
                                  std::span<std::uint8_t> data, bool busyFault) {
    switch (opcode) {
        case scsi::kTestUnitReady:
            return Good();
        case scsi::kInquiry:
            return Inquiry(cdb, data);
        case scsi::kModeSense:
            return ModeSense(cdb, data, busyFault);
        case scsi::kModeSelect:
            return ModeSelect(cdb, data);
        case scsi::kEndSetup:
            return EndSetup();
        case scsi::kWriteLookupTable:
            return WriteLookupTable(cdb, data);
        case scsi::kStartPrint:
            return StartPrint();
        case scsi::kWriteImage:
            if (cdb.size() < 12) return Illegal(scsi::kInvalidFieldInCdb);
            return WriteImage(cdb, data);
        case scsi::kWriteSharpnessBlock:
            if (cdb.size() < 12) return Illegal(scsi::kInvalidFieldInCdb);
            return WriteSharpnessBlock(cdb, data);
        default:
            return Illegal(scsi::kInvalidOpcode);
    }
}

ScsiOutcome ScsiPrinter::Inquiry(std::span<const std::uint8_t> cdb, std::span<std::uint8_t> data) {
    std::uint8_t reply[scsi::kInquiryLength] = {};
    reply[0] = 0x02;  // printer device
    reply[2] = 0x02;
    reply[3] = 0x02;
    // The length byte counts only what follows it, hence the total minus the first five bytes.
    reply[4] = static_cast<std::uint8_t>(scsi::kInquiryLength - 5);
    // The copies read 8, 16 and 4 bytes whatever the strings hold, so each must have at least that
    // size.
    std::memcpy(reply + 8, scenario_.vendor.data(), 8);
    std::memcpy(reply + 16, scenario_.product.data(), 16);
    std::memcpy(reply + 32, scenario_.revision.data(), 4);
    // The reply is cut to the smallest of the host's buffer, the length asked for in byte 4 and
    // the reply itself. A length of 0 succeeds with nothing transferred.
    const std::size_t n =
        std::min({data.size(), static_cast<std::size_t>(cdb[4]), scsi::kInquiryLength});
    std::copy_n(reply, n, data.begin());  // data may be empty and have no address
    return Good(static_cast<std::uint32_t>(n));
}

ScsiOutcome ScsiPrinter::ModeSense(std::span<const std::uint8_t> cdb, std::span<std::uint8_t> data,
                                   bool busyFault) {
    // Drops the two upper bits, which in this SCSI command select the kind of values wanted: 0x63
    // and 0x23 ask for the same page and get the same answer.
    const std::uint8_t code = cdb[2] & 0x3F;
    if (code < kPageImageSize || code > kPageImageQuality) return Illegal(scsi::kInvalidFieldInCdb);
    auto page = pages_.Current(code);
    if (code == kPageImageSize) {
        WriteBe32(page, scsi::kFreeMemoryOffset, scenario_.freeMemory);
        // While a fault or the timer already reports busy, the poll counter is not used up. With 2
        // polls left and the timer over, two queries answer busy and the third ready. A query
        // counts even if its reply is cut before the busy byte.
        bool busy = busyFault || printing_.Busy();
        if (!busy && busyRemaining_ > 0) {
            --busyRemaining_;
            busy = true;
        }
        if (busy) page[scsi::kBusyByte] |= scsi::kBusyBit;
    }
    const std::size_t n = std::min({data.size(), static_cast<std::size_t>(cdb[4]), page.size()});
    std::copy_n(page.begin(), n, data.begin());
    return Good(static_cast<std::uint32_t>(n));
}

// Clears the last page's settings only when the next page's setup begins, not at the print itself.
// Until then they stay readable, and `EndSetup` can lay out another sheet with them.
void ScsiPrinter::StartNewPageIfPrinted() {
    if (!pageDone_) return;
    pageDone_ = false;
    pages_.Reset();
    lookupTables_ = {};
    sharpnessBlock_.reset();
}

ScsiOutcome ScsiPrinter::ModeSelect(std::span<const std::uint8_t> cdb,
                                    std::span<const std::uint8_t> data) {
    const std::size_t length = cdb[4];
    // The list must hold at least one parameter page, and the buffer must cover the announced
    // length; bytes beyond it are ignored.
    if (length < kParameterPageSize || data.size() < length)
        return Illegal(scsi::kParameterListLengthError);
    // Runs after the length check but before the pages are applied, so a list refused for its
    // length keeps the printed page's settings, while one refused for its content has already
    // cleared them.
    StartNewPageIfPrinted();
    switch (pages_.Apply(data.first(length))) {
        case PageResult::Applied:
            return Good(static_cast<std::uint32_t>(length));
        case PageResult::BadLength:
            return Illegal(scsi::kParameterListLengthError);
        default:
            return Illegal(scsi::kInvalidFieldInParameterList);
    }
}

ScsiOutcome ScsiPrinter::EndSetup() {
    const auto head = pages_.Field16(kPageImageSize, field::kHeadDots);
    const auto feed = pages_.Field16(kPageImageSize, field::kFeedDots);
    // A refusal returns before `sheet_` is touched, so an earlier layout stays. The tests for
    // missing fields must come first, as the last one dereferences both.
    if (!head || !feed || !Sheet::FitsMechanism(*head, *feed))
        return Illegal(scsi::kCommandSequenceError);
    // A setup again before the print lays the paper out anew on the sheet
    // it has: its memory serves, as the spare's serves after a print.
    if (sheet_.Empty()) sheet_ = std::move(spare_);
    sheet_.Reset(*head, *feed);
    return Good();
}

ScsiOutcome ScsiPrinter::WriteLookupTable(std::span<const std::uint8_t> cdb,
                                          std::span<const std::uint8_t> data) {
    const std::uint8_t index = cdb[2];
    if (index > 2 || cdb[3] != 0x01 || data.size() != scsi::kLookupTableLength)
        return Illegal(scsi::kInvalidFieldInCdb);
    // Called only for a valid table, so a refused one does not wipe the previous page's settings.
    StartNewPageIfPrinted();
    lookupTables_[index].assign(data.begin(), data.end());
    return Good(static_cast<std::uint32_t>(data.size()));
}

// The command block does not name the plane; it comes from the image size page, so the host
// selects a plane with a mode select before sending its data. Planes 1 to 3 become channels 0 to
// 2.
ScsiOutcome ScsiPrinter::WriteImage(std::span<const std::uint8_t> cdb,
                                    std::span<const std::uint8_t> data) {
    if (sheet_.Empty()) return Illegal(scsi::kCommandSequenceError);
    const auto plane = pages_.Field8(kPageImageSize, field::kPlane);
    if (!plane || *plane < 1 || *plane > 3) return Illegal(scsi::kCommandSequenceError);
    // The 16-bit fields are widened to 32 bits, so start plus extent cannot wrap: 65535 + 65535 is
    // 131070 and fails the bounds check.
    const std::uint32_t x0 = ReadBe16(cdb, 2);
    const std::uint32_t width = ReadBe16(cdb, 4);
    const std::uint32_t y0 = ReadBe16(cdb, 6);
    const std::uint32_t height = ReadBe16(cdb, 8);
    // One byte per dot: width 4 and height 2 need exactly 8 bytes, and row 1 then takes bytes 4 to
    // 7.
    if (data.size() != static_cast<std::size_t>(width) * height || x0 + width > sheet_.HeadDots() ||
        y0 + height > sheet_.FeedDots())
        return Illegal(scsi::kInvalidFieldInCdb);
    // Placed after the checks, so a bad window is refused in this mode too; only the writing is
    // skipped.
    if (imageDataIgnored_) return Good(static_cast<std::uint32_t>(data.size()));
    for (std::uint32_t row = 0; row < height; ++row)
        sheet_.WriteChannelRun(*plane - 1, x0, y0 + row,
                               data.subspan(static_cast<std::size_t>(row) * width, width));
    return Good(static_cast<std::uint32_t>(data.size()));
}

ScsiOutcome ScsiPrinter::WriteSharpnessBlock(std::span<const std::uint8_t> cdb,
                                             std::span<const std::uint8_t> data) {
    if (cdb[2] != scsi::kSharpnessBlockCode || ReadBe16(cdb, 5) != scsi::kSharpnessBlockLength ||
        data.size() != scsi::kSharpnessBlockLength)
        return Illegal(scsi::kInvalidFieldInCdb);
    StartNewPageIfPrinted();
    // Both values are taken as unsigned bytes, 0 to 255, and kept until the next page's setup.
    sharpnessBlock_ = std::make_pair(static_cast<int>(data[12]), static_cast<int>(data[13]));
    return Good(static_cast<std::uint32_t>(data.size()));
}

ScsiOutcome ScsiPrinter::StartPrint() {
    // Shares the counter with `ModeSense`, so a refused start uses up a poll too, here even while
    // the timer is running. With one poll left and the timer over, the first start gets busy
    // status and the second prints.
    if (busyRemaining_ > 0 || printing_.Busy()) {
        if (busyRemaining_ > 0) --busyRemaining_;
        ScsiOutcome busy;
        busy.scsiStatus = devices::kScsiStatusBusy;
        return busy;
    }
    // Each print gives its sheet away, so a further print needs a new end of setup first.
    if (sheet_.Empty()) return Illegal(scsi::kCommandSequenceError);
    PrintSettings settings;
    settings.model = PrinterModel::Scsi;
    // Must come first: the assignments below override what the pages say, such as the quarter
    // turn.
    ReadPages(pages_, settings);
    // The SCSI host turns the page itself; the sheet is as the windows laid it.
    settings.quarterTurn = false;
    settings.headDots = sheet_.HeadDots();
    settings.feedDots = sheet_.FeedDots();
    settings.lookupTables = lookupTables_;
    if (sharpnessBlock_) {
        settings.sharpnessCoefficient = sharpnessBlock_->first;
        settings.sharpnessOffset = sharpnessBlock_->second;
    }
    // Tables 1 and 2 at zero keep the second and third planes off: the
    // printer lays plane 1 down as grey.
    settings.monochrome = DescribeLookupTable(lookupTables_[1]) == "zero" &&
                          DescribeLookupTable(lookupTables_[2]) == "zero";
    // Has to happen before the sheet is moved to the output.
    if (settings.monochrome) sheet_.SpreadFirstChannel();
    // The output hands back a sheet whose memory `EndSetup` reuses for the next page.
    spare_ = output_->Print(std::move(sheet_), settings);
    // A moved-from sheet has no dependable content; a fresh one makes `Empty()` true, which the
    // sequence checks rely on.
    sheet_ = Sheet();
    ++prints_;
    pageDone_ = true;
    // The busy state is set last, so this command itself succeeds and the host meets it from the
    // next command on.
    busyRemaining_ = scenario_.busyPollsAfterPrint;
    printing_.Start(scenario_.busyMsAfterPrint);
    return Good();
}

void ScsiPrinter::TraceCommand(std::span<const std::uint8_t> cdb, ScsiDataDirection direction,
                               std::span<const std::uint8_t> data, const ScsiOutcome& outcome) {
    // Leaves before any hex text is built, so a disabled trace costs little.
    if (!trace_ || !trace_->Enabled()) return;
    // `Execute` also traces command blocks that are too short, even empty ones, which are shown as
    // opcode 0.
    const std::uint8_t opcode = cdb.empty() ? 0 : cdb[0];
    const bool bulk = opcode == scsi::kWriteImage;
    // What crossed the wire: all of an outgoing phase, what the device gave back of an incoming
    // one.
    std::span<const std::uint8_t> shown = data;
    // The transferred count is clamped to the buffer, since `first` must not be asked for more
    // than the span holds.
    if (direction == ScsiDataDirection::In)
        shown = data.first(std::min<std::size_t>(outcome.bytesTransferred, data.size()));
    // "length" is the size of the whole buffer, so it can exceed the bytes in "data", which for
    // image commands are also limited by the trace.
    nlohmann::json record{
        {"model", "scsi"},
        {"kind", "command"},
        {"command", scsi::CommandName(opcode)},
        {"cdb", ToHex(cdb)},
        {"direction", DirectionName(direction)},
        {"length", data.size()},
        {"data", ToHex(shown, bulk ? trace_->BulkHexLimit() : SIZE_MAX)},
        {"status", outcome.scsiStatus},
    };
    // These two keys appear only when they apply; a reader of the trace must treat them as
    // optional.
    if (outcome.platformError != 0) record["platformError"] = outcome.platformError;
    if (outcome.scsiStatus == devices::kScsiStatusCheckCondition)
        record["sense"] = ToHex(outcome.sense);
    trace_->Record(std::move(record));
}

}  // namespace luma::sim
