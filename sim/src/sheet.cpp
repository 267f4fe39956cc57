#include "sim/sheet.h"

#include <stdexcept>

namespace luma::sim {

Sheet::Sheet(std::uint16_t headDots, std::uint16_t feedDots) : headDots_(headDots), feedDots_(feedDots) {
    if (!FitsMechanism(headDots, feedDots)) throw std::invalid_argument("sheet geometry outside the mechanism");
    pixels_.assign(static_cast<std::size_t>(headDots) * feedDots * 3, 0xFF);
}

Rgb Sheet::At(std::uint32_t head, std::uint32_t feed) const {
    const std::size_t at = (static_cast<std::size_t>(feed) * headDots_ + head) * 3;
    return Rgb{pixels_[at], pixels_[at + 1], pixels_[at + 2]};
}

void Sheet::Set(std::uint32_t head, std::uint32_t feed, Rgb dot) {
    const std::size_t at = (static_cast<std::size_t>(feed) * headDots_ + head) * 3;
    pixels_[at] = dot.red;
    pixels_[at + 1] = dot.green;
    pixels_[at + 2] = dot.blue;
}

void Sheet::WriteChannelRun(int channel, std::uint32_t head, std::uint32_t feed,
                            std::span<const std::uint8_t> values) {
    std::uint8_t* out = pixels_.data() + (static_cast<std::size_t>(feed) * headDots_ + head) * 3 + channel;
    for (std::uint8_t v : values) {
        *out = v;
        out += 3;
    }
}

void Sheet::SpreadFirstChannel() {
    for (std::size_t i = 0; i + 2 < pixels_.size(); i += 3) {
        pixels_[i + 1] = pixels_[i];
        pixels_[i + 2] = pixels_[i];
    }
}

}  // namespace luma::sim
