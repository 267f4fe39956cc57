// Pages of the SCSI command set: ESC H with the 76-byte page setup, planes
// after ESC W with their windows, ESC T, ESC P.
#include <array>
#include <cstring>

#include "render/inspect/decoders.h"
#include "wire/bytes.h"
#include "wire/scsi_records.h"

namespace luma::render::inspect {
namespace {

namespace scsi = wire::scsi;
namespace setup = wire::scsi::page_setup;
namespace band_window = wire::scsi::band_window;

// Reads two bytes without a length check, so callers pass what a two-byte Take returned.
bool Is(std::span<const std::uint8_t> b, std::uint8_t letter) {
    return b[0] == wire::kEscape && b[1] == letter;
}

// A plane's number and its rectangle. SameRect leaves the plane out, so that planes 2 and 3 can be
// compared with plane 1.
struct Window {
    long plane, x0, y0, x1, y1;
    bool SameRect(const Window& o) const {
        return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1;
    }
};

}  // namespace

// Reads the page setup, then plane after plane until ESC T and ESC P, and returns from inside the
// loop. A colour band is three windows in the order 1, 2, 3 over one rectangle; a grey band is a
// single plane 1. The first departure from this throws.
Page DecodeScsiPage(StreamReader& reader, const DecodeOptions& options) {
    Page page;
    page.offset = reader.Offset();
    if (const auto command = reader.Take(2, "page-setup command");
        !Is(command, scsi::kPageSetupLetter))
        throw MalformedStream(page.offset, "expected ESC H (page setup), found " + Hex(command));
    const std::size_t lengthAt = reader.Offset();
    const auto length = wire::ReadLe16(reader.Take(2, "page-setup length").data());
    if (length != scsi::kPageSetupRecordBytes)
        throw MalformedStream(lengthAt, "page-setup length is " + std::to_string(length) +
                                            ", not " + std::to_string(scsi::kPageSetupRecordBytes));
    const auto record = reader.Take(scsi::kPageSetupRecordBytes, "page-setup record");
    const char* name = reinterpret_cast<const char*>(record.data() + setup::kModelName);
    // The terminator must lie within the field, because the assignment below reads the name as a C
    // string and would otherwise run on into the rest of the record.
    if (std::memchr(name, 0, scsi::kModelNameBytes) == nullptr)
        throw MalformedStream(page.offset + 4, "the model name is not terminated");
    page.modelName = name;
    // The fields are listed as signed values, so FFFF shows as -1; the head and feed sizes below
    // are taken without a sign.
    for (const auto& field : scsi::kPageSetupFields)
        page.setup.push_back(
            {field.name, static_cast<std::int16_t>(wire::ReadLe16(record.data() + field.offset))});
    const long head = wire::ReadLe16(record.data() + setup::kHeadWidthDots),
               feed = wire::ReadLe16(record.data() + setup::kFeedLengthDots);
    const bool grey =
        static_cast<std::int16_t>(wire::ReadLe16(record.data() + setup::kPrintMethod)) == 1;
    // The 4 skips the command and the length, two bytes each, so the error points at the width
    // field inside the record.
    CheckPrintable(head, feed, options, page.offset + 4 + setup::kHeadWidthDots);
    if (options.buildSheets) page.sheet = NewSheet(head, feed, options, page.offset);

    long expectedPlane = 1;
    // Keeps the window of the latest plane 1, which the other planes of the band must match.
    Window bandWindow{};
    for (;;) {
        const std::size_t at = reader.Offset();
        const auto command = reader.Take(2, "command after the page setup");
        if (Is(command, scsi::kBandWindowLetter)) {
            const auto w = reader.Take(scsi::kBandWindowBytes, "plane window");
            const Window window{wire::ReadLe16(w.data() + band_window::kPlane),
                                wire::ReadLe16(w.data() + band_window::kX0),
                                wire::ReadLe16(w.data() + band_window::kY0),
                                wire::ReadLe16(w.data() + band_window::kX1),
                                wire::ReadLe16(w.data() + band_window::kY1)};
            // Besides keeping the order, this holds the plane to 1 to 3, on which the byte offset
            // within a dot relies further down.
            if (window.plane != expectedPlane)
                throw MalformedStream(at, "plane " + std::to_string(window.plane) +
                                              " where plane " + std::to_string(expectedPlane) +
                                              " belongs");
            // The end coordinates are exclusive, so equal ones mean no dots. Past this test the
            // width and line count are positive.
            if (window.x0 >= window.x1 || window.y0 >= window.y1)
                throw MalformedStream(at, "empty plane window");
            // Testing the ends is enough, as the starts are known to be smaller.
            if (window.x1 > head || window.y1 > feed)
                throw MalformedStream(
                    at, "plane window (" + std::to_string(window.x0) + ", " +
                            std::to_string(window.y0) + ") - (" + std::to_string(window.x1) + ", " +
                            std::to_string(window.y1) + ") lies outside the " +
                            std::to_string(head) + " x " + std::to_string(feed) + " sheet");
            if (window.plane == 1)
                bandWindow = window;
            else if (!window.SameRect(bandWindow))
                throw MalformedStream(at, "plane " + std::to_string(window.plane) +
                                              " has another window than plane 1");
            // A plane has one byte per dot and no padding, so the width in dots is also the line
            // length in bytes: a window from (10, 20) to (110, 70) has 50 lines of 100 bytes, 5000
            // in all.
            const long lineBytes = window.x1 - window.x0, lines = window.y1 - window.y0;
            const auto data =
                reader.Take(static_cast<std::size_t>(lineBytes * lines), "plane data");
            page.bands.push_back(BandEntry{at, static_cast<int>(window.plane), grey, window.x0,
                                           window.y0, lineBytes, lines, data.size(), 0});
            if (page.sheet) {
                // Each line starts at its first dot on the sheet: with a head of 1000 dots, y0 20
                // and x0 10, the first line begins at byte (20 * 1000 + 10) * 3 = 60030.
                for (long k = 0; k < lines; ++k) {
                    std::uint8_t* row =
                        page.sheet->rgb.data() +
                        (static_cast<std::size_t>(window.y0 + k) * head + window.x0) * 3;
                    const std::uint8_t* line =
                        data.data() + static_cast<std::size_t>(k * lineBytes);
                    for (long j = 0; j < lineBytes; ++j) {
                        // A colour plane writes only its own byte of each dot, red for plane 1,
                        // green for 2 and blue for 3, so the three planes add up to the colour. A
                        // grey byte fills all three at once.
                        if (grey)
                            row[3 * j] = row[3 * j + 1] = row[3 * j + 2] = line[j];
                        else
                            row[3 * j + (window.plane - 1)] = line[j];
                    }
                }
            }
            // Colour goes 1, 2, 3 and back to 1, since 3 % 3 + 1 is 1; grey expects plane 1 every
            // time.
            expectedPlane = grey ? 1 : expectedPlane % 3 + 1;
        } else if (Is(command, scsi::kEndOfBandsLetter)) {
            // Plane 1 is expected only between whole bands. If plane 3 is still expected, the band
            // stopped after plane 2.
            if (expectedPlane != 1)
                throw MalformedStream(at, "the bands end after plane " +
                                              std::to_string(expectedPlane - 1) +
                                              " of a colour band");
            const std::size_t printAt = reader.Offset();
            if (!Is(reader.Take(2, "print command"), scsi::kPrintLetter))
                throw MalformedStream(printAt, "expected ESC P (print) after ESC T");
            // The reader now stands at the next page's first byte, or at the end; the caller fills
            // in page.end from it.
            return page;
        } else {
            throw MalformedStream(
                at, "unexpected bytes " + Hex(command) + " where ESC W or ESC T belongs");
        }
    }
}

}  // namespace luma::render::inspect
