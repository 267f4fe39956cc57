#include "host/web/picture_updates.h"

#include <algorithm>
#include <cstring>

namespace luma::host::web {
namespace {

constexpr std::size_t kMostPages = 8;

// The smallest rectangle outside which `a` and `b` (of one size) are the same;
// false when they are the same everywhere.
bool Differing(const luma::windows::Picture& a, const luma::windows::Picture& b, int& left,
               int& top, int& right, int& bottom) {
    const std::size_t row = static_cast<std::size_t>(a.width) * 3;
    left = a.width, top = a.height, right = 0, bottom = 0;
    for (int y = 0; y < a.height; ++y) {
        const std::uint8_t* p = a.rgb.data() + row * static_cast<std::size_t>(y);
        const std::uint8_t* q = b.rgb.data() + row * static_cast<std::size_t>(y);
        if (std::memcmp(p, q, row) == 0) continue;
        int first = 0;
        while (std::memcmp(p + first * 3, q + first * 3, 3) == 0) ++first;
        int last = a.width - 1;
        while (std::memcmp(p + last * 3, q + last * 3, 3) == 0) --last;
        left = std::min(left, first);
        right = std::max(right, last + 1);
        top = std::min(top, y);
        bottom = y + 1;
    }
    return right > left;
}

luma::windows::Picture Part(const luma::windows::Picture& whole, int left, int top, int right,
                            int bottom) {
    luma::windows::Picture part;
    part.width = right - left;
    part.height = bottom - top;
    part.rgb.resize(static_cast<std::size_t>(part.width) * part.height * 3);
    for (int y = 0; y < part.height; ++y)
        std::memcpy(part.rgb.data() + static_cast<std::size_t>(y) * part.width * 3,
                    whole.rgb.data() + (static_cast<std::size_t>(top + y) * whole.width + left) * 3,
                    static_cast<std::size_t>(part.width) * 3);
    return part;
}

}  // namespace

PictureUpdate PictureUpdates::Next(const std::string& page, std::optional<std::uint64_t> since,
                                   const std::string& window, luma::windows::Picture picture) {
    std::lock_guard lock(mutex_);
    PictureUpdate update;
    update.frame = ++frames_;
    update.width = picture.width;
    update.height = picture.height;
    const auto known = sent_.find(page);
    const bool drawnOver = known != sent_.end() && since && known->second.frame == *since &&
                           known->second.window == window &&
                           known->second.picture.width == picture.width &&
                           known->second.picture.height == picture.height;
    int left = 0, top = 0, right = picture.width, bottom = picture.height;
    if (!drawnOver || Differing(known->second.picture, picture, left, top, right, bottom)) {
        update.left = left;
        update.top = top;
        update.part = drawnOver ? Part(picture, left, top, right, bottom) : picture;
    }
    if (known == sent_.end() && sent_.size() >= kMostPages) sent_.clear();
    sent_[page] = Sent{update.frame, window, std::move(picture)};
    return update;
}

}  // namespace luma::host::web
