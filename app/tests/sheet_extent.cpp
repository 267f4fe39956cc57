// Where the ink is on a sheet: prints "WIDTH HEIGHT LEFT TOP RIGHT BOTTOM",
// the sheet's size and the box around its dark pixels (mean of the three
// channels below 128; with "red", its red ones), in pixels, RIGHT and BOTTOM
// exclusive; "WIDTH HEIGHT none" when there are none. A page cut off touches
// the sheet's edges or loses its proportions; a page fitted keeps both; a
// shape of known size tells the scale.
//   sheet_extent SHEET.png [red]
#include <cstdio>
#include <exception>
#include <string>

#include "host/core/image_io.h"

int main(int argc, char* argv[]) {
    const bool red = argc == 3 && std::string(argv[2]) == "red";
    if (argc != 2 && !red) {
        std::fprintf(stderr, "usage: sheet_extent SHEET.png [red]\n");
        return 2;
    }
    try {
        const luma::host::Image sheet = luma::host::ReadImage(argv[1]);
        long left = sheet.width, top = sheet.height, right = -1, bottom = -1;
        for (long y = 0; y < sheet.height; ++y)
            for (long x = 0; x < sheet.width; ++x) {
                const std::uint8_t* p = sheet.Pixel(x, y);
                const bool counts =
                    red ? p[2] > 192 && p[1] < 96 && p[0] < 96 : p[0] + p[1] + p[2] < 3 * 128;
                if (!counts) continue;
                if (x < left) left = x;
                if (x > right) right = x;
                if (y < top) top = y;
                if (y > bottom) bottom = y;
            }
        if (right < 0)
            std::printf("%ld %ld none\n", sheet.width, sheet.height);
        else
            std::printf("%ld %ld %ld %ld %ld %ld\n", sheet.width, sheet.height, left, top,
                        right + 1, bottom + 1);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sheet_extent: %s\n", e.what());
        return 1;
    }
}
