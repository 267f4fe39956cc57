/*
 * Holds a page as three flat colour planes, each with feedDots rows of headDots bytes and 0xFF as
 * the blank value. Dots can be reached singly, as a run within one plane or as whole interleaved
 * RGB rows. Construction and Reset refuse a size outside the mechanism, but the accessors check no
 * bounds, so callers must do so.
 */
#include "sim/sheet.h"

#include <algorithm>
#include <stdexcept>

namespace luma::sim {

Sheet::Sheet(std::uint16_t headDots, std::uint16_t feedDots)
    : headDots_(headDots), feedDots_(feedDots) {
    if (!FitsMechanism(headDots, feedDots))
        throw std::invalid_argument("sheet geometry outside the mechanism");
    for (auto& plane : planes_) plane.assign(static_cast<std::size_t>(headDots) * feedDots, 0xFF);
}

void Sheet::Reset(std::uint16_t headDots, std::uint16_t feedDots) {
    // Tested before anything changes, so a throw leaves the sheet as it was.
    if (!FitsMechanism(headDots, feedDots))
        throw std::invalid_argument("sheet geometry outside the mechanism");
    headDots_ = headDots;
    feedDots_ = feedDots;
    for (auto& plane : planes_) plane.assign(static_cast<std::size_t>(headDots) * feedDots, 0xFF);
}

Rgb Sheet::At(std::uint32_t head, std::uint32_t feed) const {
    // Rows run along the head: on a sheet 8 dots wide, head 3 and feed 2 are at 2 * 8 + 3 = 19.
    const std::size_t at = static_cast<std::size_t>(feed) * headDots_ + head;
    return Rgb{planes_[0][at], planes_[1][at], planes_[2][at]};
}

void Sheet::Set(std::uint32_t head, std::uint32_t feed, Rgb dot) {
    const std::size_t at = static_cast<std::size_t>(feed) * headDots_ + head;
    planes_[0][at] = dot.red;
    planes_[1][at] = dot.green;
    planes_[2][at] = dot.blue;
}

void Sheet::WriteChannelRun(int channel, std::uint32_t head, std::uint32_t feed,
                            std::span<const std::uint8_t> values) {
    // The caller keeps head plus run length within headDots_; a longer run would carry on into the
    // next row.
    std::copy(values.begin(), values.end(),
              planes_[channel].begin() +
                  static_cast<std::ptrdiff_t>(static_cast<std::size_t>(feed) * headDots_ + head));
}

void Sheet::SpreadFirstChannel() {
    planes_[1] = planes_[0];
    planes_[2] = planes_[0];
}

// The span must hold three bytes for each head dot.
void Sheet::ReadRgbRow(std::uint32_t feed, std::span<std::uint8_t> rgb) const {
    const std::size_t row = static_cast<std::size_t>(feed) * headDots_;
    for (std::size_t x = 0; x < headDots_; ++x) {
        rgb[x * 3] = planes_[0][row + x];
        rgb[x * 3 + 1] = planes_[1][row + x];
        rgb[x * 3 + 2] = planes_[2][row + x];
    }
}

void Sheet::WriteRgbRow(std::uint32_t feed, std::span<const std::uint8_t> rgb) {
    const std::size_t row = static_cast<std::size_t>(feed) * headDots_;
    for (std::size_t x = 0; x < headDots_; ++x) {
        planes_[0][row + x] = rgb[x * 3];
        planes_[1][row + x] = rgb[x * 3 + 1];
        planes_[2][row + x] = rgb[x * 3 + 2];
    }
}

}  // namespace luma::sim
