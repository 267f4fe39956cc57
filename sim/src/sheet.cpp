/*
 * Holds a printed sheet as three byte planes, red, green and blue, which start out white at 0xFF.
 * Dots are laid singly, as a run in one channel or as a whole row, and are read back singly or as
 * interleaved rows. The writing methods clear blank_, and Reset relies on that flag to skip
 * refilling planes that are still white. Head, feed and channel numbers passed in must lie inside
 * the sheet's geometry.
 */
#include "sim/sheet.h"

#include <algorithm>
#include <stdexcept>

namespace luma::sim {

Sheet::Sheet(std::uint16_t headDots, std::uint16_t feedDots)
    : headDots_(headDots), feedDots_(feedDots) {
    if (!FitsMechanism(headDots, feedDots))
        throw std::invalid_argument("sheet geometry outside the mechanism");
    // The cast makes this a size_t product. Two 16-bit values would otherwise multiply as int,
    // which 65535 x 65535 overflows.
    for (auto& plane : planes_) plane.assign(static_cast<std::size_t>(headDots) * feedDots, 0xFF);
    blank_ = true;
}

void Sheet::Reset(std::uint16_t headDots, std::uint16_t feedDots) {
    // The check comes before any member changes, so a refused geometry leaves the sheet as it was.
    if (!FitsMechanism(headDots, feedDots))
        throw std::invalid_argument("sheet geometry outside the mechanism");
    const std::size_t dots = static_cast<std::size_t>(headDots) * feedDots;
    // The plane sizes are compared too, because a sheet whose planes were moved away can still
    // carry its old dimensions and a true blank_.
    const bool same = headDots == headDots_ && feedDots == feedDots_ &&
                      std::all_of(std::begin(planes_), std::end(planes_),
                                  [dots](const auto& plane) { return plane.size() == dots; });
    headDots_ = headDots;
    feedDots_ = feedDots;
    if (blank_ && same) return;
    for (auto& plane : planes_) plane.assign(dots, 0xFF);
    blank_ = true;
}

Rgb Sheet::At(std::uint32_t head, std::uint32_t feed) const {
    // Rows run along the head and follow each other along the feed: with headDots_ 4, head 3 on
    // feed 1 is index 1 * 4 + 3 = 7.
    const std::size_t at = static_cast<std::size_t>(feed) * headDots_ + head;
    return Rgb{planes_[0][at], planes_[1][at], planes_[2][at]};
}

void Sheet::Set(std::uint32_t head, std::uint32_t feed, Rgb dot) {
    blank_ = false;
    const std::size_t at = static_cast<std::size_t>(feed) * headDots_ + head;
    planes_[0][at] = dot.red;
    planes_[1][at] = dot.green;
    planes_[2][at] = dot.blue;
}

void Sheet::WriteChannelRun(int channel, std::uint32_t head, std::uint32_t feed,
                            std::span<const std::uint8_t> values) {
    blank_ = false;
    // The run goes along the head. Values beyond the end of a row would continue on the next one,
    // and the run must end within the plane.
    std::copy(values.begin(), values.end(),
              planes_[channel].begin() +
                  static_cast<std::ptrdiff_t>(static_cast<std::size_t>(feed) * headDots_ + head));
}

void Sheet::SpreadFirstChannel() {
    // blank_ can stay as it is: on blank paper this copies white over white, and on any other the
    // flag is already false.
    planes_[1] = planes_[0];
    planes_[2] = planes_[0];
}

namespace {

// Three planes into red, green, blue triples.
inline __attribute__((always_inline)) void InterleaveLoop(const std::uint8_t* __restrict red,
                                                          const std::uint8_t* __restrict green,
                                                          const std::uint8_t* __restrict blue,
                                                          std::size_t count,
                                                          std::uint8_t* __restrict rgb) {
    for (std::size_t x = 0; x < count; ++x) {
        rgb[x * 3] = red[x];
        rgb[x * 3 + 1] = green[x];
        rgb[x * 3 + 2] = blue[x];
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
// With byte shuffles the compiler makes vector code of the loop, several
// times faster; the plain form stays for other processors.
__attribute__((target("ssse3"))) void InterleaveShuffled(const std::uint8_t* __restrict red,
                                                         const std::uint8_t* __restrict green,
                                                         const std::uint8_t* __restrict blue,
                                                         std::size_t count,
                                                         std::uint8_t* __restrict rgb) {
    // The loop has to be inlined here, since only code inside this function is built for SSSE3.
    InterleaveLoop(red, green, blue, count, rgb);
}
#endif

}  // namespace

void Sheet::ReadRgbRow(std::uint32_t feed, std::span<std::uint8_t> rgb) const {
    const std::size_t row = static_cast<std::size_t>(feed) * headDots_;
    const std::uint8_t* red = planes_[0].data() + row;
    const std::uint8_t* green = planes_[1].data() + row;
    const std::uint8_t* blue = planes_[2].data() + row;
#if defined(__x86_64__) && defined(__GNUC__)
    // The processor is asked once, on the first call, and the answer is kept for later rows.
    static const bool shuffles = __builtin_cpu_supports("ssse3");
    if (shuffles) return InterleaveShuffled(red, green, blue, headDots_, rgb.data());
#endif
    InterleaveLoop(red, green, blue, headDots_, rgb.data());
}

// Splits one row of triples into the planes, the reverse of ReadRgbRow; rgb must hold three bytes
// for each of the headDots_ dots.
void Sheet::WriteRgbRow(std::uint32_t feed, std::span<const std::uint8_t> rgb) {
    blank_ = false;
    const std::size_t row = static_cast<std::size_t>(feed) * headDots_;
    for (std::size_t x = 0; x < headDots_; ++x) {
        planes_[0][row + x] = rgb[x * 3];
        planes_[1][row + x] = rgb[x * 3 + 1];
        planes_[2][row + x] = rgb[x * 3 + 2];
    }
}

}  // namespace luma::sim
