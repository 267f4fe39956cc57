// One sheet as the printer lays it down: head × feed dots of red, green and
// blue. Each colour is a plane of rows along the feed (a row is one line
// across the head), the way the print head lays one colour after the other.
// Dots that nothing was printed on stay paper white.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

namespace luma::sim {

// The largest sheet the mechanism can take; larger geometry from a host is
// refused rather than allocated.
inline constexpr std::uint16_t kMaxHeadDots = 2048;
inline constexpr std::uint16_t kMaxFeedDots = 4096;

struct Rgb {
    std::uint8_t red = 0xFF;
    std::uint8_t green = 0xFF;
    std::uint8_t blue = 0xFF;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

class Sheet {
  public:
    Sheet() = default;
    // Dimensions must be within the limits above and non-zero.
    Sheet(std::uint16_t headDots, std::uint16_t feedDots);

    static bool FitsMechanism(std::uint32_t headDots, std::uint32_t feedDots) {
        return headDots > 0 && feedDots > 0 && headDots <= kMaxHeadDots && feedDots <= kMaxFeedDots;
    }

    bool Empty() const { return headDots_ == 0; }
    // Back to blank paper of the given geometry, reusing the planes' memory;
    // paper that nothing was laid on since it was blank is taken as it is.
    void Reset(std::uint16_t headDots, std::uint16_t feedDots);
    std::uint16_t HeadDots() const { return headDots_; }
    std::uint16_t FeedDots() const { return feedDots_; }

    Rgb At(std::uint32_t head, std::uint32_t feed) const;
    void Set(std::uint32_t head, std::uint32_t feed, Rgb dot);

    // One colour channel (0 red, 1 green, 2 blue) of values.size() dots along
    // the head from (head, feed); the caller keeps the run on the sheet.
    void WriteChannelRun(int channel, std::uint32_t head, std::uint32_t feed,
                         std::span<const std::uint8_t> values);

    // Copies channel 0 into the other two (a grey print).
    void SpreadFirstChannel();

    // A channel's plane: FeedDots() rows of HeadDots() dots.
    std::span<const std::uint8_t> Plane(int channel) const { return planes_[channel]; }
    std::span<std::uint8_t> MutablePlane(int channel) {
        blank_ = false;
        return planes_[channel];
    }

    // One row as red, green, blue triples (3 × HeadDots() bytes), for image files.
    void ReadRgbRow(std::uint32_t feed, std::span<std::uint8_t> rgb) const;
    void WriteRgbRow(std::uint32_t feed, std::span<const std::uint8_t> rgb);

    friend bool operator==(const Sheet& a, const Sheet& b) {
        return a.headDots_ == b.headDots_ && a.feedDots_ == b.feedDots_ &&
               std::equal(std::begin(a.planes_), std::end(a.planes_), std::begin(b.planes_));
    }

  private:
    std::uint16_t headDots_ = 0;
    std::uint16_t feedDots_ = 0;
    std::vector<std::uint8_t> planes_[3];
    bool blank_ = false;  // every dot paper white since the last Reset
};

}  // namespace luma::sim
