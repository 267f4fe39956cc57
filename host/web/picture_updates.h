// What of the top window's picture a page has not seen yet. The page keeps
// the last picture it was sent and draws the next one over it; the server
// remembers that picture for each page and sends only the rectangle that
// changed (a click or a slider step changes a small part of a window), or
// the whole picture when the page has another window's or none.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/ui_automation.h"

namespace luma::host::web {

struct PictureUpdate {
    std::uint64_t frame = 0;  // the new picture's number: the page's `since` next time
    int width = 0;            // the whole picture
    int height = 0;
    int left = 0, top = 0;        // where the part sent lies in it
    luma::windows::Picture part;  // the part that changed (empty: nothing did)
};

class PictureUpdates {
  public:
    // The update of `page` from its picture `since` to `picture` of `window`,
    // which is remembered as the page's picture from now on.
    PictureUpdate Next(const std::string& page, std::optional<std::uint64_t> since,
                       const std::string& window, luma::windows::Picture picture);

  private:
    struct Sent {
        std::uint64_t frame = 0;
        std::string window;
        luma::windows::Picture picture;
    };
    std::mutex mutex_;
    std::map<std::string, Sent> sent_;  // a few pages: a page opened again is a new one
    std::uint64_t frames_ = 0;
};

}  // namespace luma::host::web
