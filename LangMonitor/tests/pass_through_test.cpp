// How many data bytes each block command carries.
#include "LangMonitor/pass_through.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "block_job_stream.h"

namespace {

using luma::langmon::testing::BandBlock;
using luma::langmon::testing::Block;
using luma::langmon::testing::Bytes;

// Checks the number of data bytes that PassThroughLength reads out of a 64-byte command block.
// Each case pairs a block with its expected length, and one parameterised test compares them; a
// separate test covers the largest bands. Band lengths are width times height, times three for
// colour, rounded up to a multiple of 64.
struct LengthCase {
    Bytes command;
    std::uint64_t length;
};

class PassThrough : public ::testing::TestWithParam<LengthCase> {};

TEST_P(PassThrough, GivesTheDataLengthOfEachCommand) {
    EXPECT_EQ(luma::langmon::PassThroughLength(GetParam().command.data()), GetParam().length);
}

// Sets the size bytes by hand, so the expected positions and the high-byte-first order don't
// depend on BandBlock.
Bytes ColorBandWithSizeBytes(std::uint8_t w0, std::uint8_t w1, std::uint8_t h0, std::uint8_t h1) {
    Bytes block = Block({0x1B, 0x5A, 0x54});
    block[7] = w0;
    block[8] = w1;
    block[9] = h0;
    block[10] = h1;
    return block;
}

// Small bands show the rounding: 10 x 10 in one colour is 100 bytes and gives 128, a single colour
// dot is 3 bytes and gives 64. A width of 0 gives 0, not a padding block.
INSTANTIATE_TEST_SUITE_P(
    Commands, PassThrough,
    ::testing::Values(
        // w = 1800, h = 2400: 12960000 bytes, already a multiple of 64
        LengthCase{ColorBandWithSizeBytes(0x07, 0x08, 0x09, 0x60), 12960000},
        LengthCase{BandBlock(false, 0, 0, 10, 10), 128},
        LengthCase{BandBlock(true, 0, 0, 1892, 184),
                   luma::langmon::testing::Padded(1892ull * 184 * 3)},
        LengthCase{BandBlock(true, 0, 0, 1, 1), 64}, LengthCase{BandBlock(true, 0, 0, 0, 100), 0},
        LengthCase{Block({0x1B, 0x47}), 768}, LengthCase{Block({0x1B, 0x57}), 64},
        LengthCase{Block({0x1B, 0x63, 0x05, 0x00, 0x0E}), 64},
        LengthCase{Block({0x1B, 0x5A, 0x43}), 0}, LengthCase{Block({0x1B, 0x50}), 0},
        LengthCase{Block({0x1B, 0x72}), 0},
        // a band block of another third letter carries nothing
        LengthCase{Block({0x1B, 0x5A, 0x55, 0, 0, 0, 0, 0x07, 0x08, 0x09, 0x60}), 0}));

TEST(PassThroughLength, CountsBandsThatDoNotFitIn32Bits) {
    // The largest band a block can claim: 3 x 65535 x 65535 bytes, rounded up.
    std::uint64_t largest = (3ull * 65535 * 65535 + 63) / 64 * 64;
    EXPECT_GT(largest, 0xFFFFFFFFull);
    EXPECT_EQ(luma::langmon::PassThroughLength(BandBlock(true, 0, 0, 65535, 65535).data()),
              largest);
    EXPECT_EQ(luma::langmon::PassThroughLength(BandBlock(false, 0, 0, 65535, 65535).data()),
              (65535ull * 65535 + 63) / 64 * 64);
}

}  // namespace
