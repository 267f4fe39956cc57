/*
 * Turns a whole job stream into a list of pages or a single error. DecodeJobStream picks the
 * command set from the first bytes, then runs the matching page decoder until the stream ends;
 * both decoders call back to CheckPrintable and NewSheet before they lay out dots. Failures travel
 * as exceptions and are caught here, so one malformed page means the result has no job at all.
 */
#include "render/inspect/job_inspect.h"

#include <new>

#include "render/inspect/decoders.h"
#include "wire/block_records.h"
#include "wire/scsi_records.h"

namespace luma::render::inspect {

Sheet NewSheet(long width, long height, const DecodeOptions& options, std::size_t offset) {
    if (width <= 0 || height <= 0)
        throw MalformedStream(offset, "the page has no dots (" + std::to_string(width) + " x " +
                                          std::to_string(height) + ")");
    // Multiplied in a wide type: 65535 x 65535 is 4294836225 dots, more than a signed 32-bit long
    // holds. The test above has ruled out negative sizes, which the casts would make huge.
    const auto dots =
        static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height);
    if (dots > options.maxSheetDots)
        throw MalformedStream(offset, "a sheet of " + std::to_string(width) + " x " +
                                          std::to_string(height) +
                                          " dots is larger than this inspector lays out");
    Sheet sheet;
    sheet.width = width;
    sheet.height = height;
    sheet.rgb.assign(static_cast<std::size_t>(dots) * 3, 0xFF);
    return sheet;
}

void CheckPrintable(long head, long feed, const DecodeOptions& options, std::size_t offset) {
    // Without a bound every size passes; with one, a sheet exactly as large as the bound still
    // passes.
    if (!options.printable) return;
    if (head > options.printable->headDots || feed > options.printable->feedDots)
        throw MalformedStream(offset, "a sheet of " + std::to_string(head) + " x " +
                                          std::to_string(feed) +
                                          " dots is larger than the printer prints (at most " +
                                          std::to_string(options.printable->headDots) + " x " +
                                          std::to_string(options.printable->feedDots) + ")");
}

DecodeResult DecodeJobStream(std::span<const std::uint8_t> stream, const DecodeOptions& options) {
    DecodeResult result;
    StreamReader reader(stream);
    try {
        if (stream.empty()) throw MalformedStream(0, "the job stream is empty");
        Job job;
        // Peek does not move the reader, so the page decoder still sees the page from its first
        // byte. The stream is not empty here, so head[0] exists.
        const auto head = reader.Peek(wire::block::kBlockBytes);
        // A stream cut short is still recognised by what it has, so that the
        // report says where it ends rather than that it is unknown.
        if (head[0] == wire::kEscape &&
            (head.size() == 1 || head[1] == wire::scsi::kPageSetupLetter))
            job.form = CommandSetForm::Scsi;
        else if (AllZero(head))
            job.form = CommandSetForm::Block;
        else
            throw MalformedStream(
                0,
                "neither command set: a stream starts with ESC H (SCSI) or 64 zero bytes "
                "(block), found " +
                    Hex(head));
        // The form is settled once for the job, so a later page in the other command set fails in
        // its decoder. A decoder either consumes bytes or throws, which ends the loop.
        while (!reader.AtEnd()) {
            job.pages.push_back(job.form == CommandSetForm::Scsi
                                    ? DecodeScsiPage(reader, options)
                                    : DecodeBlockPage(reader, options));
            Page& page = job.pages.back();
            page.end = reader.Offset();
            if (!options.onPage) continue;
            options.onPage(job.pages.size() - 1, page);
            // Swapping with an empty vector gives the memory back, where clear() would keep the
            // capacity.
            if (page.sheet) std::vector<std::uint8_t>().swap(page.sheet->rgb);
        }
        // Reached only after the last page. When a later page fails, onPage has already been
        // called for the pages before it.
        result.job = std::move(job);
    } catch (const MalformedStream& e) {
        result.error = DecodeError{e.offset, e.what()};
    } catch (const std::bad_alloc&) {
        result.error = DecodeError{reader.Offset(), "out of memory while laying out the page"};
    }
    return result;
}

}  // namespace luma::render::inspect
