// Draws the pictures the user interface carries as resources:
//   ramp_red.bmp, ramp_green.bmp, ramp_blue.bmp, ramp_grey.bmp
//       preview strips of the colour pages: 24-bit bottom-up bitmap files
//       (14-byte file header, BITMAPINFOHEADER, pixels), 256 pixels wide,
//       column x of intensity x; 20 rows, the blue one 16;
//   cut2.dib, cut3.dib, cut4.dib
//       diagrams of the Custom cut dialog: a 128 x 128 sheet divided into
//       two, three and four parts labelled a to d, in 16 colours
//       (BITMAPINFOHEADER, a table of 16 colours and 4-bit pixels, no file
//       header).
// Usage: picture_gen OUTPUT_DIR. Each file appears under its name only when
// it was written completely.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Image = std::vector<std::vector<std::uint32_t>>;  // top-down rows of 0xRRGGBB

void Put(std::vector<std::uint8_t>& out, std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A BITMAPINFOHEADER of a bottom-up picture, its rows `stride` bytes long.
std::vector<std::uint8_t> Header(const Image& image, std::uint16_t bitCount, std::uint32_t stride,
                                 std::uint32_t colorsUsed) {
    const auto height = static_cast<std::uint32_t>(image.size());
    const auto width = static_cast<std::uint32_t>(image[0].size());
    std::vector<std::uint8_t> out;
    Put(out, 40, 4);
    Put(out, width, 4);
    Put(out, height, 4);
    Put(out, 1, 2);
    Put(out, bitCount, 2);
    for (std::uint32_t v : {0u, stride * height, 0u, 0u, colorsUsed, 0u}) Put(out, v, 4);
    return out;
}

std::vector<std::uint8_t> Dib(const Image& image) {
    const auto width = static_cast<std::uint32_t>(image[0].size());
    const std::uint32_t stride = (width * 3 + 3) & ~3u;
    std::vector<std::uint8_t> out = Header(image, 24, stride, 0);
    for (auto row = image.rbegin(); row != image.rend(); ++row) {
        for (std::uint32_t rgb : *row) {
            out.push_back(static_cast<std::uint8_t>(rgb));
            out.push_back(static_cast<std::uint8_t>(rgb >> 8));
            out.push_back(static_cast<std::uint8_t>(rgb >> 16));
        }
        for (std::uint32_t pad = width * 3; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

// The picture with 4 bits a pixel: a table of 16 colours (its own, the rest
// black) after the header. Empty when the picture has more colours.
std::vector<std::uint8_t> Dib16(const Image& image) {
    constexpr std::size_t kColors = 16;
    std::vector<std::uint32_t> table;
    for (const auto& row : image)
        for (std::uint32_t rgb : row)
            if (std::find(table.begin(), table.end(), rgb) == table.end()) table.push_back(rgb);
    if (table.size() > kColors) return {};
    table.resize(kColors, 0);
    const auto width = static_cast<std::uint32_t>(image[0].size());
    const std::uint32_t stride = ((width * 4 + 31) / 32) * 4;
    std::vector<std::uint8_t> out = Header(image, 4, stride, kColors);
    for (std::uint32_t rgb : table) Put(out, rgb, 4);  // blue, green, red, 0
    for (auto row = image.rbegin(); row != image.rend(); ++row) {
        std::vector<std::uint8_t> line(stride, 0);
        for (std::uint32_t x = 0; x < width; ++x) {
            const auto index = static_cast<std::uint8_t>(
                std::find(table.begin(), table.end(), (*row)[x]) - table.begin());
            line[x / 2] |= static_cast<std::uint8_t>(x % 2 ? index : index << 4);
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

std::vector<std::uint8_t> BitmapFile(const Image& image) {
    std::vector<std::uint8_t> dib = Dib(image);
    std::vector<std::uint8_t> out{'B', 'M'};
    Put(out, static_cast<std::uint32_t>(14 + dib.size()), 4);
    Put(out, 0, 4);
    Put(out, 14 + 40, 4);
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

Image Ramp(std::uint32_t mask, int rows) {
    std::vector<std::uint32_t> row(256);
    for (std::uint32_t x = 0; x < 256; ++x) row[x] = (x << 16 | x << 8 | x) & mask;
    return Image(static_cast<std::size_t>(rows), row);
}

// 5 x 7 glyphs of the part letters.
const std::array<std::array<const char*, 7>, 4> kLetters{{
    {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"},
    {"#....", "#....", "####.", "#...#", "#...#", "#...#", "####."},
    {".....", ".....", ".###.", "#....", "#....", "#...#", ".###."},
    {"....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"},
}};

void Fill(Image& image, int left, int top, int right, int bottom, std::uint32_t color) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            image[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = color;
}

// A sheet standing upright, cut across into `parts` equal parts.
Image CutDiagram(int parts) {
    constexpr std::uint32_t kBackground = 0xFFFFFF, kSheet = 0xE8F0FF, kEdge = 0x000000,
                            kCut = 0xC00000, kText = 0x000080;
    Image image(128, std::vector<std::uint32_t>(128, kBackground));
    const int left = 28, right = 100, top = 4, bottom = 124;
    Fill(image, left, top, right, bottom, kSheet);
    Fill(image, left, top, right, top + 1, kEdge);
    Fill(image, left, bottom - 1, right, bottom, kEdge);
    Fill(image, left, top, left + 1, bottom, kEdge);
    Fill(image, right - 1, top, right, bottom, kEdge);
    const int length = bottom - top;
    for (int k = 0; k < parts; ++k) {
        const int partTop = top + length * k / parts, partBottom = top + length * (k + 1) / parts;
        if (k > 0)  // a dashed cut line
            for (int x = left - 6; x < right + 6; ++x)
                if ((x / 3) % 2 == 0) Fill(image, x, partTop - 1, x + 1, partTop + 1, kCut);
        const int glyphTop = (partTop + partBottom) / 2 - 7, glyphLeft = (left + right) / 2 - 5;
        for (int gy = 0; gy < 7; ++gy)
            for (int gx = 0; gx < 5; ++gx)
                if (kLetters[static_cast<std::size_t>(k)][static_cast<std::size_t>(gy)][gx] == '#')
                    Fill(image, glyphLeft + 2 * gx, glyphTop + 2 * gy, glyphLeft + 2 * gx + 2,
                         glyphTop + 2 * gy + 2, kText);
    }
    return image;
}

bool Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "picture_gen: cannot write %s\n", temporary.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::fprintf(stderr, "picture_gen: cannot rename %s: %s\n", temporary.c_str(),
                     ec.message().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: picture_gen OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    bool ok = Write(dir / "ramp_red.bmp", BitmapFile(Ramp(0xFF0000, 20))) &&
              Write(dir / "ramp_green.bmp", BitmapFile(Ramp(0x00FF00, 20))) &&
              Write(dir / "ramp_blue.bmp", BitmapFile(Ramp(0x0000FF, 16))) &&
              Write(dir / "ramp_grey.bmp", BitmapFile(Ramp(0xFFFFFF, 20)));
    for (int parts = 2; ok && parts <= 4; ++parts) {
        const std::vector<std::uint8_t> diagram = Dib16(CutDiagram(parts));
        if (diagram.empty()) {
            std::fprintf(stderr, "picture_gen: the diagram of %d parts has more than 16 colours\n",
                         parts);
            return 1;
        }
        ok = Write(dir / ("cut" + std::to_string(parts) + ".dib"), diagram);
    }
    return ok ? 0 : 1;
}
