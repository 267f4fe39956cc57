// The job stream's writer thread: the file holds every byte in order,
// however the pieces and the reservation fall, and a file that cannot take
// them is named.
#include "host/core/output_thread.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "error/error.h"
#include "tests/support/photo_files.h"

namespace luma::host::testing {
namespace {

Bytes Pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

Bytes Contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Pieces from one byte to several blocks, the room expected short of the
// stream, past it, and not at all.
TEST(OutputThread, TheFileHoldsEveryByteInOrderWhateverIsReserved) {
    TestFolder folder;
    const Bytes stream = Pattern(5'000'000);
    const std::size_t pieces[] = {1, 3, 4096, 100'000, 262'144, 700'001, 31};
    for (const std::uint64_t expected : {std::uint64_t{0}, std::uint64_t{1'000'000},
                                         std::uint64_t{stream.size()}, std::uint64_t{9'000'000}}) {
        SCOPED_TRACE(expected);
        const auto file = folder.path / ("job-" + std::to_string(expected) + ".bin");
        OutputThread out(file);
        out.Expect(expected);
        std::size_t at = 0;
        for (std::size_t i = 0; at < stream.size(); ++i) {
            const std::size_t n = std::min(pieces[i % std::size(pieces)], stream.size() - at);
            ASSERT_TRUE(out.Write(stream.data() + at, n));
            at += n;
        }
        EXPECT_FALSE(std::filesystem::exists(file)) << "the name shows nothing until Commit";
        out.Commit();
        EXPECT_EQ(out.Bytes(), stream.size());
        EXPECT_EQ(Contents(file), stream);
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_LT(static_cast<std::uint64_t>(st.st_blocks) * 512, stream.size() + (1u << 20))
            << "room reserved past the stream is given back";
    }
}

TEST(OutputThread, AnAbandonedFileLeavesTheOldOneAndNoPart) {
    TestFolder folder;
    const auto file = folder.path / "job.bin";
    WriteFile(file, Bytes{1, 2, 3});
    {
        OutputThread out(file);
        out.Expect(4'000'000);
        const Bytes stream = Pattern(3'000'000);
        ASSERT_TRUE(out.Write(stream.data(), stream.size()));
    }
    EXPECT_EQ(Contents(file), (Bytes{1, 2, 3}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path),
                            std::filesystem::directory_iterator()),
              1);
}

// A device that takes nothing: the writes start failing, the failure names
// the file, and Commit reports it.
TEST(OutputThread, AFileThatCannotTakeTheStreamIsNamed) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    OutputThread out("/dev/full");
    out.Expect(4'000'000);
    const Bytes stream = Pattern(4'000'000);
    bool failed = false;
    for (int i = 0; i < 8 && !failed; ++i) failed = !out.Write(stream.data(), stream.size());
    EXPECT_TRUE(failed);
    EXPECT_NE(out.Error().find("/dev/full"), std::string::npos) << out.Error();
    EXPECT_THROW(out.Commit(), Error);
}

}  // namespace
}  // namespace luma::host::testing
