// Writes a test page twice: as a PWG raster document of one or more pages
// (sRGB or grey, 8 bits, 304 dpi, on a named PWG media size) and as a PNG of
// the same pixels, so that a job sent as raster can be compared with
// `lumetra print` of the picture.
//   make_test_raster MEDIA srgb_8|sgray_8 PAGES OUT.pwg OUT.png
#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/core/image_io.h"

int main(int argc, char* argv[]) {
    if (argc != 6) {
        std::fprintf(stderr,
                     "usage: make_test_raster MEDIA srgb_8|sgray_8 PAGES OUT.pwg OUT.png\n");
        return 2;
    }
    pwg_media_t* media = pwgMediaForPWG(argv[1]);
    const std::string type = argv[2];
    const int pages = std::atoi(argv[3]);
    if (!media || (type != "srgb_8" && type != "sgray_8") || pages < 1 || pages > 4) {
        std::fprintf(stderr, "make_test_raster: bad media, type or page count\n");
        return 2;
    }
    cups_page_header2_t header;
    if (!cupsRasterInitPWGHeader(&header, media, type.c_str(), 304, 304, "one-sided", "normal")) {
        std::fprintf(stderr, "make_test_raster: %s\n", cupsLastErrorString());
        return 1;
    }
    header.cupsInteger[0] = static_cast<unsigned>(pages);  // total page count
    const unsigned w = header.cupsWidth, h = header.cupsHeight, channels = type == "srgb_8" ? 3 : 1;
    // A picture with detail everywhere: gradients crossed with a grid.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
            const bool grid = (x / 37 + y / 53) % 2;
            p[0] = static_cast<std::uint8_t>(255 * x / w);
            p[1] = static_cast<std::uint8_t>(255 * y / h);
            p[2] = grid ? 200 : 40;
            if (channels == 1)
                p[0] = p[1] = p[2] = static_cast<std::uint8_t>((p[0] + p[1] + p[2]) / 3);
        }
    int fd = open(argv[4], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    cups_raster_t* raster = fd < 0 ? nullptr : cupsRasterOpen(fd, CUPS_RASTER_WRITE_PWG);
    if (!raster) {
        std::fprintf(stderr, "make_test_raster: cannot write %s\n", argv[4]);
        return 1;
    }
    std::vector<std::uint8_t> line(header.cupsBytesPerLine);
    bool ok = true;
    for (int page = 0; ok && page < pages; ++page) {
        ok = cupsRasterWriteHeader2(raster, &header);
        for (unsigned y = 0; ok && y < h; ++y) {
            for (unsigned x = 0; x < w; ++x)
                for (unsigned c = 0; c < channels; ++c)
                    line[x * channels + c] = rgb[(static_cast<std::size_t>(y) * w + x) * 3 + c];
            ok = cupsRasterWritePixels(raster, line.data(), header.cupsBytesPerLine) ==
                 header.cupsBytesPerLine;
        }
    }
    cupsRasterClose(raster);
    if (close(fd) != 0 || !ok) {
        std::fprintf(stderr, "make_test_raster: cannot write %s\n", argv[4]);
        return 1;
    }
    luma::host::WritePng(argv[5], static_cast<long>(w), static_cast<long>(h), rgb.data());
    return 0;
}
