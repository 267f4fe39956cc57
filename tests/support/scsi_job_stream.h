// Job streams of the SCSI command set, built by hand for the tests.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "wire/scsi_records.h"

namespace luma::portmon::testing {

// The page-setup record with the fields a test sets; the rest as the SCSI
// model's defaults for "M" portrait.
struct HeaderRecord {
    std::array<std::uint8_t, wire::scsi::kPageSetupRecordBytes> bytes{};

    // Each field not set here stays zero.
    HeaderRecord() {
        namespace at = wire::scsi::page_setup;
        // The name fills its 16 bytes with trailing spaces and has no terminator.
        std::memcpy(bytes.data() + at::kModelName, "LUMETRA         ", 16);
        Set(at::kCopies, 1);
        Set(at::kPageWidth, 1112);
        Set(at::kPageHeight, 1592);
        // Head width and feed length are the page's height and width exchanged, to agree with the
        // quarter turn set below.
        Set(at::kHeadWidthDots, 1592);
        Set(at::kFeedLengthDots, 1112);
        Set(at::kQuarterTurn, 1);
        Set(at::kResolutionCode, 1000);
        Set(at::kSharpness, 1);
        Set(at::kDensity, 0);
        Set(at::kMarginCut, 1);
        Set(at::kPrintMethod, 0);
        Set(at::kCutCount, -1);
        Set(at::kPrintingMode, 0);
    }
    HeaderRecord& Set(std::size_t offset, std::int16_t value) {
        // Low byte first: 1592 is 0x0638 and is stored as 38 06; -1 becomes FF FF.
        bytes[offset] = static_cast<std::uint8_t>(value);
        bytes[offset + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8);
        return *this;
    }
};

// Each call appends to one byte vector and returns the stream, so a test chains the commands in
// the order they are to be sent.
class JobStream {
  public:
    JobStream& Raw(std::initializer_list<std::uint8_t> b) {
        bytes_.insert(bytes_.end(), b);
        return *this;
    }
    JobStream& U16(std::int16_t v) {
        bytes_.push_back(static_cast<std::uint8_t>(v));
        bytes_.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
        return *this;
    }
    JobStream& Header(const HeaderRecord& header,
                      std::size_t length = wire::scsi::kPageSetupRecordBytes) {
        // The length is both declared and sent, so a test can make a record shorter or longer than
        // the real one. A shorter one is cut off; bytes past the record are 0xAB.
        Raw({wire::kEscape, wire::scsi::kPageSetupLetter}).U16(static_cast<std::int16_t>(length));
        for (std::size_t i = 0; i < length; ++i)
            bytes_.push_back(i < header.bytes.size() ? header.bytes[i] : 0xAB);
        return *this;
    }
    // Rows filled with a value derived from plane, row and column.
    JobStream& Window(std::int16_t plane, std::int16_t x0, std::int16_t y0, std::int16_t x1,
                      std::int16_t y1, int seed = 0) {
        // The end column and row are exclusive: a window from 0,0 to 4,2 is 12 command bytes
        // followed by 8 dots, row by row.
        Raw({0x1B, 'W'}).U16(plane).U16(x0).U16(y0).U16(x1).U16(y1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) bytes_.push_back(Pixel(plane + seed, x, y));
        return *this;
    }
    JobStream& Copies(std::int16_t n) { return Raw({0x1B, 0x43}).U16(n); }
    JobStream& EndOfPage() { return Raw({0x1B, 'T'}); }
    JobStream& Print() { return Raw({0x1B, 'P'}); }

    // Public so that a test can compute the dots it expects. Plane 1, x 2, y 3 gives 61 + 14 + 39
    // = 114; larger sums wrap at 256. Window adds its seed to the plane, so seed 1 on plane 0
    // equals plane 1 unseeded.
    static std::uint8_t Pixel(int plane, int x, int y) {
        return static_cast<std::uint8_t>(plane * 61 + x * 7 + y * 13);
    }

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace luma::portmon::testing
