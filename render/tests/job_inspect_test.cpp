// The inspector on good and damaged streams: it names the byte where a
// stream goes wrong and never reads past what it was given.
#include "render/inspect/job_inspect.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/render_fixture.h"

namespace luma::render::testing {
namespace {

// Feeds the stream decoder good, cut and altered command streams and checks the pages it lists or
// the offset and message of its error. The streams come from one small photo rendered once for
// each command set and kept for the whole run. Tests share them by reference, so a test that
// alters bytes works on its own copy. Decoding gives either a job or an error, and the options
// decide whether sheets are laid out, how large they may be and who is handed each page.
const std::vector<std::uint8_t>& SmallStream(int model) {
    static std::vector<std::uint8_t> streams[2];
    // Model numbers start at 1 and the array at 0. Only models 1 and 2 have a slot, so another
    // number would index outside the array.
    auto& s = streams[model - 1];
    if (s.empty()) {
        TestPrinter printer(model);
        const DriverDevMode record = JobRecord(printer.Handle(), 292, 1);
        const luma::host::Image photo = SyntheticImage(111, 159, 4);
        s = RenderPage(model, record, &photo);
    }
    return s;
}

TEST(JobInspect, ListsTheSetupAndTheBandsOfEitherForm) {
    const auto scsi = luma::render::inspect::DecodeJobStream(SmallStream(kScsiModel));
    ASSERT_TRUE(scsi.job);
    EXPECT_EQ(scsi.job->form, luma::render::inspect::CommandSetForm::Scsi);
    const auto& page = scsi.job->pages.at(0);
    EXPECT_EQ(page.modelName, "LUMETRA         ");
    EXPECT_EQ(page.bands.size(), 18u) << "six bands of three planes";
    EXPECT_EQ(page.bands[0].x, 0);
    // The first band holds page rows 1560 to 1591. After the quarter turn row 1591 becomes sheet
    // column 0 and row 1560 column 31, which makes the band 32 wide at x = 0 and as high as the
    // page is wide.
    EXPECT_EQ(page.bands[0].width, 32);
    EXPECT_EQ(page.bands[0].height, 1112);
    auto field = [&](const char* name) {
        for (const auto& f : page.setup)
            if (f.name == name) return f.value;
        // Stands for a name that was not found, and differs from the -1 that a real field can
        // hold. The L keeps both returns of the lambda at the same type.
        return -999L;
    };
    EXPECT_EQ(field("pageWidth"), 1112);
    EXPECT_EQ(field("marginCut"), 1);
    EXPECT_EQ(field("printMethod"), -1);

    const auto block =
        luma::render::inspect::DecodeJobStream(SmallStream(kBlockModel), {.buildSheets = false});
    ASSERT_TRUE(block.job);
    EXPECT_EQ(block.job->form, luma::render::inspect::CommandSetForm::Block);
    EXPECT_TRUE(block.job->pages[0].lookupTablesIdentity);
    EXPECT_FALSE(block.job->pages[0].sheet);
    EXPECT_EQ(block.job->pages[0].bands.size(), 6u);
    EXPECT_EQ(block.job->pages[0].bands[0].y, 1560);
    // Band data is filled up to whole blocks of 64 bytes. Here 1112 * 32 * 3 = 106752 is exactly
    // 1668 blocks; the outer % 64 turns the 64 that is left into 0.
    EXPECT_EQ(block.job->pages[0].bands[0].paddingBytes, (64 - (1112 * 32 * 3) % 64) % 64);
}

// A job of many pages holds one laid-out sheet at a time: each is handed
// over as its page ends and let go afterwards.
TEST(JobInspect, EachSheetIsHandedOverAsItsPageEndsAndThenLetGo) {
    for (int model : {kScsiModel, kBlockModel}) {
        // A copy, while page refers to the kept stream: a vector must not be given a range of
        // itself to insert.
        std::vector<std::uint8_t> stream = SmallStream(model);
        const std::vector<std::uint8_t>& page = SmallStream(model);
        for (int i = 0; i < 2; ++i) stream.insert(stream.end(), page.begin(), page.end());
        std::vector<std::size_t> handed;
        luma::render::inspect::DecodeOptions options;
        options.onPage = [&](std::size_t index, const luma::render::inspect::Page& p) {
            // A failure here leaves only the callback, before the index is noted, so the list of
            // indices checked below would come out short.
            ASSERT_TRUE(p.sheet);
            EXPECT_EQ(p.sheet->rgb.size(),
                      static_cast<std::size_t>(p.sheet->width * p.sheet->height * 3));
            handed.push_back(index);
        };
        const auto result = luma::render::inspect::DecodeJobStream(stream, options);
        ASSERT_TRUE(result.job) << result.error->message;
        EXPECT_EQ(handed, (std::vector<std::size_t>{0, 1, 2}));
        for (std::size_t i = 0; i < result.job->pages.size(); ++i) {
            const auto& p = result.job->pages[i];
            ASSERT_TRUE(p.sheet);
            EXPECT_TRUE(p.sheet->rgb.empty());
            EXPECT_GT(p.sheet->width, 0);
            // Where the page's bytes end, so that a reader can let them go.
            EXPECT_EQ(p.end, i + 1 < result.job->pages.size() ? result.job->pages[i + 1].offset
                                                              : stream.size());
        }
    }
}

// The printer's largest sheet bounds every page where its size is read,
// whether sheets are laid out or not: the page setup's head dots (SCSI) or
// page 0x20's width (block form).
TEST(JobInspect, APageLargerThanThePrinterPrintsIsRefusedAtItsSize) {
    const luma::render::inspect::SheetBound bound{
        1592, 1112};  // "M": 1592 dots across the head, 1112 along the feed
    const struct {
        int model;
        std::size_t sizeAt;
    } cases[] = {{kScsiModel, 4 + 38}, {kBlockModel, 3 * 64 + 12}};
    for (const auto& c : cases)
        for (bool build : {false, true}) {
            SCOPED_TRACE(c.model);
            const auto fits = luma::render::inspect::DecodeJobStream(
                SmallStream(c.model), {.buildSheets = build, .printable = bound});
            ASSERT_TRUE(fits.job) << fits.error->message;
            // One dot less across the head than the page has. The bound itself is still allowed,
            // as the decode above with exactly 1592 x 1112 shows.
            const auto refused = luma::render::inspect::DecodeJobStream(
                SmallStream(c.model),
                {.buildSheets = build, .printable = luma::render::inspect::SheetBound{1591, 1112}});
            ASSERT_TRUE(refused.error);
            EXPECT_EQ(refused.error->offset, c.sizeAt);
            EXPECT_NE(
                refused.error->message.find("larger than the printer prints (at most 1591 x 1112)"),
                std::string::npos)
                << refused.error->message;
        }
}

TEST(JobInspect, TruncationIsReportedAtTheByteWhereTheStreamEnds) {
    for (int model : {kScsiModel, kBlockModel}) {
        const auto& stream = SmallStream(model);
        // The cuts fall at the edges of the formats: inside the first command, inside its length,
        // one byte short of a 64-byte block, one short of the 80-byte page start, and 8 bytes into
        // the first SCSI plane's data, which begins at 80 + 12 = 92. The last leaves out a single
        // byte.
        for (std::size_t cut : {std::size_t{1}, std::size_t{3}, std::size_t{63}, std::size_t{79},
                                std::size_t{100}, stream.size() / 2, stream.size() - 1}) {
            std::vector<std::uint8_t> part(stream.begin(),
                                           stream.begin() + static_cast<std::ptrdiff_t>(cut));
            const auto result = luma::render::inspect::DecodeJobStream(part);
            ASSERT_FALSE(result.job) << model << " cut at " << cut;
            ASSERT_TRUE(result.error);
            EXPECT_LE(result.error->offset, cut);
            EXPECT_NE(result.error->message.find("truncated"), std::string::npos)
                << cut << ": " << result.error->message;
        }
    }
}

TEST(JobInspect, DamageIsNamedWithItsOffset) {
    struct Case {
        int model;
        std::size_t at;
        std::uint8_t value;
        // Mostly the start of the plane or block that holds the damaged byte, not the byte itself:
        // a change at 89 is reported at 80.
        std::size_t errorAt;
        const char* words;
    };
    // The first band block follows 9 blocks of 64 bytes and 768 further bytes, so it starts at
    // 1344.
    const std::size_t firstPlane = 80, firstBandBlock = 64 * 9 + 768;
    for (const Case& c :
         {Case{kScsiModel, 2, 0x4D, 2, "length"},
          Case{kScsiModel, firstPlane + 2, 2, firstPlane, "plane 2"},
          Case{kScsiModel, firstPlane + 9, 0x07, firstPlane, "outside"},
          Case{kScsiModel, 0, 0x20, 0, "neither"}, Case{kBlockModel, 5, 1, 0, "64 zero bytes"},
          Case{kBlockModel, 64 * 3, 0x23, 64 * 3, "parameter page"},
          Case{kBlockModel, firstBandBlock + 2, 0x55, firstBandBlock, "unexpected block"},
          Case{kBlockModel, firstBandBlock + 20, 0x01, firstBandBlock, "non-zero"},
          Case{kBlockModel, firstBandBlock + 5, 0x7F, firstBandBlock, "outside"}}) {
        std::vector<std::uint8_t> damaged = SmallStream(c.model);
        damaged[c.at] = c.value;
        const auto result = luma::render::inspect::DecodeJobStream(damaged);
        ASSERT_FALSE(result.job) << c.words;
        EXPECT_EQ(result.error->offset, c.errorAt) << result.error->message;
        EXPECT_NE(result.error->message.find(c.words), std::string::npos) << result.error->message;
    }
    const auto empty = luma::render::inspect::DecodeJobStream({});
    ASSERT_TRUE(empty.error);
    EXPECT_EQ(empty.error->offset, 0u);
}

TEST(JobInspect, RandomDamageNeverCrashesAndHugeSheetsAreRefused) {
    // A fixed seed, so that a failing round can be repeated.
    std::mt19937 rng(99);
    for (int model : {kScsiModel, kBlockModel})
        for (int round = 0; round < 120; ++round) {
            std::vector<std::uint8_t> damaged = SmallStream(model);
            const int flips = 1 + static_cast<int>(rng() % 4);
            for (int i = 0; i < flips; ++i)
                damaged[rng() % std::min<std::size_t>(damaged.size(), 4096)] = BYTE(rng());
            damaged.resize(damaged.size() - rng() % 64);
            // The undamaged sheet has 1592 * 1112 = 1770304 dots and fits the limit, so larger
            // sizes made by the damage are what it stops. Sheets are laid out in one round of
            // four.
            const auto result = luma::render::inspect::DecodeJobStream(
                damaged, {.buildSheets = round % 4 == 0, .maxSheetDots = 4000000});
            // Either outcome will do, since a changed dot still leaves a valid stream.
            EXPECT_TRUE(result.job || result.error);
        }
    // A page setup that claims a 65535 x 65535 sheet.
    std::vector<std::uint8_t> huge = SmallStream(kScsiModel);
    // Two 16-bit sizes lie side by side from byte 42 on. No printable bound is passed below, so
    // the refusal has to come from the decoder's default limit.
    huge[4 + 38] = huge[4 + 39] = huge[4 + 40] = huge[4 + 41] = 0xFF;
    const auto result = luma::render::inspect::DecodeJobStream(huge);
    ASSERT_TRUE(result.error);
    EXPECT_NE(result.error->message.find("larger"), std::string::npos);
}

}  // namespace
}  // namespace luma::render::testing
