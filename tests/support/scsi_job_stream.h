// Job streams of the SCSI command set, built by hand for the tests.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace luma::portmon::testing {

// The page-setup record with the fields a test sets; the rest as the SCSI
// model's defaults for "M" portrait.
struct HeaderRecord {
    std::array<std::uint8_t, 76> bytes{};

    HeaderRecord() {
        std::memcpy(bytes.data(), "LUMETRA         ", 16);
        Set(32, 1);       // copies
        Set(34, 1112);    // horzRes
        Set(36, 1592);    // vertRes
        Set(38, 1592);    // head width
        Set(40, 1112);    // feed length
        Set(42, 1);       // quarter turn
        Set(44, 1000);
        Set(46, 1);       // sharpness
        Set(52, 0);       // density
        Set(54, 1);       // margin cut
        Set(56, 0);       // print method
        Set(64, -1);      // cut count
        Set(72, 0);       // printing mode
    }
    HeaderRecord& Set(std::size_t offset, std::int16_t value) {
        bytes[offset] = static_cast<std::uint8_t>(value);
        bytes[offset + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8);
        return *this;
    }
};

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
    JobStream& Header(const HeaderRecord& header, std::size_t length = 76) {
        Raw({0x1B, 'H'}).U16(static_cast<std::int16_t>(length));
        for (std::size_t i = 0; i < length; ++i) bytes_.push_back(i < 76 ? header.bytes[i] : 0xAB);
        return *this;
    }
    // Rows filled with a value derived from plane, row and column.
    JobStream& Window(std::int16_t plane, std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1,
                      int seed = 0) {
        Raw({0x1B, 'W'}).U16(plane).U16(x0).U16(y0).U16(x1).U16(y1);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) bytes_.push_back(Pixel(plane + seed, x, y));
        return *this;
    }
    JobStream& Copies(std::int16_t n) { return Raw({0x1B, 0x43}).U16(n); }
    JobStream& EndOfPage() { return Raw({0x1B, 'T'}); }
    JobStream& Print() { return Raw({0x1B, 'P'}); }

    static std::uint8_t Pixel(int plane, int x, int y) { return static_cast<std::uint8_t>(plane * 61 + x * 7 + y * 13); }

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace luma::portmon::testing
