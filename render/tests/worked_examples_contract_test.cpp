// The two example pages of the job stream, byte for byte, rendered through
// the plug-in's exports from a page-sized photo that lands dot for dot.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/render_fixture.h"

namespace luma::render::testing {
namespace {

// Builds the wanted stream by appending, so the calls must come in the order in which the bytes
// travel.
class Expected {
  public:
    // The list holds ints so that computed values need no casts at the call; just the low eight
    // bits are kept.
    void Bytes(std::initializer_list<int> bytes) {
        for (int b : bytes) data.push_back(static_cast<std::uint8_t>(b));
    }
    // Low byte first: 1592 is 0x0638 and goes in as 38 06, and -1 as FF FF.
    void Le16(int v) { Bytes({v & 0xFF, (v >> 8) & 0xFF}); }
    void Zeros(std::size_t n) { data.insert(data.end(), n, 0); }
    // A 64-byte block starting with `bytes`.
    void Block(std::initializer_list<int> bytes) {
        Bytes(bytes);
        // At most 64 bytes may be given, since a longer list would make the unsigned difference
        // wrap to a huge count.
        Zeros(64 - bytes.size());
    }
    void Block64(const std::array<std::uint8_t, 64>& block) {
        data.insert(data.end(), block.begin(), block.end());
    }
    std::vector<std::uint8_t> data;
};

// Compares long streams and names the first differing offset instead of dumping them.
void ExpectSameStream(const std::vector<std::uint8_t>& actual,
                      const std::vector<std::uint8_t>& expected) {
    // Equal sizes must be settled first, because the comparison below reads as many bytes from
    // expected as actual has.
    ASSERT_EQ(actual.size(), expected.size());
    const auto mismatch = std::mismatch(actual.begin(), actual.end(), expected.begin());
    EXPECT_TRUE(mismatch.first == actual.end())
        << "first difference at byte " << (mismatch.first - actual.begin());
}

TEST(WorkedExamples, ScsiModelPageOnPaperMPortrait) {
    TestPrinter printer(kScsiModel);
    const DriverDevMode record = JobRecord(printer.Handle(), 292, 1);
    const luma::host::Image page = SyntheticImage(1112, 1592, 11);
    const auto stream = RenderPage(kScsiModel, record, &page);

    Expected e;
    e.Bytes({0x1B, 0x48, 0x4C, 0x00});
    for (char c : std::string("LUMETRA         ")) e.Bytes({c});
    e.Zeros(16);
    // These 22 words fill the record up to 76 bytes after the name and its zeros.
    for (int v :
         {1, 1112, 1592, 1592, 1112, 1, 1000, 1, 0, 0, 0, 1, -1, -1, 0, 1, 0, 0, 0, 0, 0, 0})
        e.Le16(v);
    const int H = 1592, w = 1112;
    // Bands come from the bottom of the page upwards. 1592 is five bands of 312 and a rest of 32,
    // and the rest is the lowest band and so the first.
    for (int y : {1560, 1248, 936, 624, 312, 0}) {
        const int h = y == 1560 ? 32 : 312;
        for (int plane = 1; plane <= 3; ++plane) {
            e.Bytes({0x1B, 0x57});
            // The page is turned, so the band's place runs along x from the far edge: the first
            // band, y = 1560 and h = 32, covers 0 to 32, the next 32 to 344.
            for (int v : {plane, H - h - y, 0, H - y, w}) e.Le16(v);
            // Each line is one page column, read from the band's bottom row up; 3 - plane picks
            // red, then green, then blue.
            for (int x = 0; x < w; ++x)
                for (int j = 0; j < h; ++j) e.Bytes({page.Pixel(x, y + h - 1 - j)[3 - plane]});
        }
    }
    e.Bytes({0x1B, 0x54, 0x1B, 0x50});
    ExpectSameStream(stream, e.data);
}

TEST(WorkedExamples, BlockModelPageOnPaperWPortrait) {
    TestPrinter printer(kBlockModel);
    DriverDevMode record = JobRecord(printer.Handle(), 294, 1);
    record.dmPublic.dmCopies = 3;
    const luma::host::Image page = SyntheticImage(1892, 2788, 12);
    const auto stream = RenderPage(kBlockModel, record, &page);

    Expected e;
    e.Zeros(64);
    e.Block({0x1B, 0x5A, 0x43});
    std::array<std::uint8_t, 64> size{}, options{}, quality{};
    size[0] = 0x20, size[1] = 0x2E, size[3] = 0x0A, size[4] = 0x10;
    size[12] = 1892 >> 8, size[13] = 1892 & 0xFF, size[14] = 2788 >> 8, size[15] = 2788 & 0xFF,
    size[19] = 0x51;
    options[0] = 0x21, options[1] = 0x2E, options[5] = 0xA2, options[6] = 0xA8, options[7] = 0x01;
    options[25] = 0, options[26] = 3, options[47] = 0x01;
    quality[0] = 0x22, quality[1] = 0x2E, quality[3] = 0xA0, quality[8] = 1, quality[10] = 0;
    // Each page is announced by its own command block, and the order size, options, quality is
    // part of the stream.
    for (const auto& p : {size, options, quality}) {
        e.Block({0x1B, 0x57});
        e.Block64(p);
    }
    e.Block({0x1B, 0x47});
    for (int table = 0; table < 3; ++table)
        for (int i = 0; i < 256; ++i) e.Bytes({i});
    int bands = 0;
    // 2788 is fifteen bands of 184 and a rest of 28, sixteen in all, again with the lowest and
    // shortest first.
    for (int y = 2760; y >= 0; y -= 184, ++bands) {
        const int h = y == 2760 ? 28 : 184;
        e.Block(
            {0x1B, 0x5A, 0x54, 0, 0, y >> 8, y & 0xFF, 1892 >> 8, 1892 & 0xFF, h >> 8, h & 0xFF});
        for (int r = 0; r < h; ++r) {
            const std::uint8_t* row = page.Pixel(0, y + r);
            e.data.insert(e.data.end(), row, row + 1892 * 3);
        }
        // A full band leaves 32 bytes to add and the short one 48. The outer remainder turns 64
        // into 0 for a band that already fits.
        e.Zeros((64 - (1892 * 3 * h) % 64) % 64);
    }
    EXPECT_EQ(bands, 16);
    e.Block({0x1B, 0x50});
    e.Zeros(512);
    ExpectSameStream(stream, e.data);
}

}  // namespace
}  // namespace luma::render::testing
