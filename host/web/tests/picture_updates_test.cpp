/*
 * Checks that PictureUpdates sends a page just the rectangle that holds the changes, or the whole
 * picture when the page's frame cannot be built on. The tests feed small plain pictures to Next
 * and hand back the frame number of an earlier answer, as a page would. That number, together with
 * the page name, the window and the size, decides between a part and the whole.
 */
#include "host/web/picture_updates.h"

#include <gtest/gtest.h>

namespace luma::host::web {
namespace {

luma::windows::Picture Plain(int width, int height, std::uint8_t shade) {
    luma::windows::Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.assign(static_cast<std::size_t>(width) * height * 3, shade);
    return picture;
}

void Paint(luma::windows::Picture& picture, int x, int y, std::uint8_t shade) {
    // Changes the middle one of the pixel's three bytes, so a difference in a single channel must
    // be enough to count. In a picture 40 wide, pixel (5, 7) has that byte at (7 * 40 + 5) * 3 + 1
    // = 856.
    picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3 + 1] = shade;
}

TEST(PictureUpdates, APageIsSentWhatChangedSinceThePictureItHas) {
    PictureUpdates updates;
    const auto first = updates.Next("page", std::nullopt, "0x1", Plain(40, 30, 200));
    EXPECT_EQ(first.part.width, 40) << "a page that has nothing gets all of it";
    EXPECT_EQ(first.part.height, 30);

    auto changed = Plain(40, 30, 200);
    Paint(changed, 5, 7, 0);
    Paint(changed, 12, 9, 0);
    const auto second = updates.Next("page", first.frame, "0x1", changed);
    EXPECT_EQ(second.width, 40);
    EXPECT_EQ(second.height, 30);
    // The box runs from the smallest to the largest changed position, both included: x 5 to 12
    // gives 8 columns, y 7 to 9 gives 3 rows.
    EXPECT_EQ(std::make_pair(second.left, second.top), std::make_pair(5, 7));
    EXPECT_EQ(std::make_pair(second.part.width, second.part.height), std::make_pair(8, 3));
    EXPECT_EQ(second.part.rgb[1], 0) << "the part holds the new pixels";
    EXPECT_EQ(second.part.rgb[4], 200);

    const auto same = updates.Next("page", second.frame, "0x1", changed);
    EXPECT_EQ(same.part.width, 0) << "nothing changed, nothing sent";
    EXPECT_GT(same.frame, second.frame);
}

TEST(PictureUpdates, AnythingButThePictureThePageHasGetsItAll) {
    const struct {
        const char* what;
        bool stale;
        const char* window;
        int width;
        const char* page;
    } cases[] = {
        {"an older picture", true, "0x1", 40, "page"},
        {"another window", false, "0x2", 40, "page"},
        {"another size", false, "0x1", 41, "page"},
        {"another page", false, "0x1", 40, "other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PictureUpdates updates;
        const auto first = updates.Next("page", std::nullopt, "0x1", Plain(40, 30, 200));
        const auto second = updates.Next("page", first.frame, "0x1", Plain(40, 30, 100));
        auto next = Plain(c.width, 30, 100);
        // If everything matched, this pixel would come back as a 1 by 1 part at (1, 1), so a full
        // picture at (0, 0) shows that the difference was noticed.
        Paint(next, 1, 1, 0);
        const auto update =
            updates.Next(c.page, c.stale ? first.frame : second.frame, c.window, next);
        EXPECT_EQ(update.part.width, c.width);
        EXPECT_EQ(update.part.height, 30);
        EXPECT_EQ(update.left, 0);
        EXPECT_EQ(update.top, 0);
    }
}

TEST(PictureUpdates, OnlyAFewPagesAreRemembered) {
    PictureUpdates updates;
    const auto first = updates.Next("page 0", std::nullopt, "0x1", Plain(4, 4, 1));
    for (int page = 1; page <= 8; ++page)
        updates.Next("page " + std::to_string(page), std::nullopt, "0x1", Plain(4, 4, 1));
    // Eight further pages have pushed out page 0. The picture is the same as before, so a page
    // still remembered would get a part of width 0.
    EXPECT_EQ(updates.Next("page 0", first.frame, "0x1", Plain(4, 4, 1)).part.width, 4)
        << "a page forgotten gets all of it again";
}

}  // namespace
}  // namespace luma::host::web
