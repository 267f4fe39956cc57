// Documents, pages and bands through the hooks: the band order, the white
// surface, the page start and end, and the write latch.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/error.h"
#include "platform/services/spooler_service.h"
#include "render/inspect/job_inspect.h"
#include "tests/support/render_fixture.h"

namespace luma::render::testing {
namespace {

// Runs documents through the rendering hooks and checks the band origins, the surface and the
// bytes that reach the spooler. Some tests print whole pages through the device context; others
// call the hooks one by one on its surface, so that they can leave steps out or go on after a
// failure. Both ways work on the state kept behind that one surface. A job must be started on the
// printer first; then a document is opened, bands are asked for until the origin comes back as -1,
// and the document is ended.
struct Session {
    explicit Session(int model, SHORT paper = 292, SHORT orientation = 1)
        : printer(model),
          record(JobRecord(printer.Handle(), paper, orientation)),
          dc(Plugin(), printer.Handle(), &record.dmPublic) {}
    // Proc must be the function type that belongs to the index. The wrappers below pair the two by
    // hand, and the compiler cannot check the pairing.
    template <typename Proc>
    Proc Hook(ULONG index) {
        return Plugin().Hook<Proc>(index);
    }
    BOOL StartDoc() { return Hook<DrvStartDocProc>(INDEX_DrvStartDoc)(dc.Surface(), nullptr, 0); }
    BOOL StartPage() { return Hook<DrvStartPageProc>(INDEX_DrvStartPage)(dc.Surface()); }
    BOOL StartBanding(POINTL& o) {
        return Hook<DrvStartBandingProc>(INDEX_DrvStartBanding)(dc.Surface(), &o);
    }
    BOOL NextBand(POINTL& o) { return Hook<DrvNextBandProc>(INDEX_DrvNextBand)(dc.Surface(), &o); }
    BOOL SendPage() { return Hook<DrvSendPageProc>(INDEX_DrvSendPage)(dc.Surface()); }
    BOOL EndDoc() { return Hook<DrvEndDocProc>(INDEX_DrvEndDoc)(dc.Surface(), 0); }
    // Reads the newest job of the process-wide spooler, so the count belongs to this session only
    // while no later job has been started. Without a job it is 0.
    std::size_t Written() {
        auto job = luma::spooler::Spooler::Instance().LastJob();
        return job ? job->data.size() : 0;
    }

    // The order of these members matters: the record is made from the printer's handle, and the
    // device context from both. Destruction runs the other way, so the context goes first.
    TestPrinter printer;
    DriverDevMode record;
    luma::host::DeviceContext dc;
};

TEST(DocumentFlow, BandsRunFromTheBottomOfThePageUpForEveryPaper) {
    for (const PaperCase& c : AllPaperCases()) {
        SCOPED_TRACE(std::string(c.name) + (c.orientation == 1 ? " portrait" : " landscape"));
        Session s(kBlockModel, c.code, c.orientation);
        s.printer.StartJob();
        ASSERT_TRUE(s.dc.StartDoc(u"bands", 0));
        std::vector<LONG> ys;
        ASSERT_TRUE(s.dc.PrintPage(nullptr, [&](POINTL o) {
            EXPECT_EQ(o.x, 0);
            ys.push_back(o.y);
        }));
        ASSERT_TRUE(s.dc.EndDoc());
        // Rounds up, so that rows left over after the full bands get a band too. For 1592 rows and
        // bands of 312, (1592 + 311) / 312 = 6; the first origin is then 312 * 5 = 1560, and only
        // 32 rows of that band lie on the page.
        const LONG count = (c.vertRes + c.bandHeight - 1) / c.bandHeight;
        ASSERT_EQ(ys.size(), std::size_t(count));
        for (LONG i = 0; i < count; ++i)
            EXPECT_EQ(ys[std::size_t(i)], c.bandHeight * (count - 1 - i));
    }
    // The listed sequences, as a second opinion on the rule above.
    Session m(kScsiModel, 292, 1);
    std::vector<LONG> ys;
    m.printer.StartJob();
    m.dc.StartDoc(u"M", 0);
    m.dc.PrintPage(nullptr, [&](POINTL o) { ys.push_back(o.y); });
    EXPECT_EQ(ys, (std::vector<LONG>{1560, 1248, 936, 624, 312, 0}));
}

TEST(DocumentFlow, TheSurfaceIsWhiteWheneverTheEngineStartsABand) {
    Session s(kScsiModel, 293, 2);
    s.printer.StartJob();
    ASSERT_TRUE(s.dc.StartDoc(u"white", 0));
    // A black picture leaves dark dots in the surface after each band it touches. A band handed
    // out without being wiped first would therefore fail the check in the callback.
    luma::host::Image black = luma::host::MakeImage(40, 30);
    std::fill(black.bgr.begin(), black.bgr.end(), 0);
    int bands = 0;
    for (int page = 0; page < 2; ++page)
        ASSERT_TRUE(s.dc.PrintPage(&black, [&](POINTL) {
            const auto* bits = static_cast<const BYTE*>(s.dc.Surface()->pvBits);
            EXPECT_TRUE(
                std::all_of(bits, bits + s.dc.Surface()->cjBits, [](BYTE b) { return b == 0xFF; }));
            ++bands;
        }));
    EXPECT_EQ(bands, 14);
    ASSERT_TRUE(s.dc.EndDoc());
}

TEST(DocumentFlow, HooksOutsideADocumentFail) {
    Session s(kScsiModel);
    s.printer.StartJob();
    POINTL o{5, 5};
    // Run once before the first document and once after one has ended, so EndDoc has to undo what
    // StartDoc set up.
    auto outside = [&] {
        EXPECT_FALSE(s.StartPage());
        EXPECT_FALSE(s.StartBanding(o));
        EXPECT_FALSE(s.NextBand(o));
        EXPECT_FALSE(s.SendPage());
        EXPECT_FALSE(s.EndDoc());
    };
    outside();
    EXPECT_EQ(o.x, 5) << "nothing was handed out";
    EXPECT_EQ(s.Written(), 0u);
    ASSERT_TRUE(s.StartDoc());
    ASSERT_TRUE(s.EndDoc());
    outside();
    EXPECT_EQ(s.Written(), 0u) << "a document without pages writes nothing";
}

TEST(DocumentFlow, NextBandBeforeBandingWritesNothing) {
    for (int model : {kScsiModel, kBlockModel}) {
        SCOPED_TRACE(model == kScsiModel ? "SCSI" : "block");
        Session s(model);
        s.printer.StartJob();
        ASSERT_TRUE(s.StartDoc());
        ASSERT_TRUE(s.StartPage());
        POINTL o{5, 5};
        EXPECT_TRUE(s.NextBand(o));
        EXPECT_EQ(o.x, -1);
        EXPECT_EQ(o.y, -1);
        EXPECT_TRUE(s.SendPage());
        EXPECT_TRUE(s.EndDoc());
        EXPECT_EQ(s.Written(), 0u) << "no band, no page end";
        // After a complete page the surface holds no band either.
        ASSERT_TRUE(s.StartDoc());
        // StartPage is left out here, as StartBanding alone can open a page. It must also replace
        // the -1 still held in o, or the loop would stop before the first band.
        ASSERT_TRUE(s.StartBanding(o));
        while (o.y != -1) ASSERT_TRUE(s.NextBand(o));
        const std::size_t page = s.Written();
        EXPECT_TRUE(s.NextBand(o));
        EXPECT_TRUE(s.EndDoc());
        EXPECT_EQ(s.Written(), page);
    }
}

TEST(DocumentFlow, PageStartWithoutBandsHasNoPageEnd) {
    Session s(kScsiModel);
    s.printer.StartJob();
    POINTL o{};
    ASSERT_TRUE(s.StartDoc());
    ASSERT_TRUE(s.StartPage());
    // The page start is written here and not by StartPage, which the test above shows to write
    // nothing by itself. No NextBand follows, so no plane is sent and EndDoc adds no page end.
    ASSERT_TRUE(s.StartBanding(o));
    EXPECT_EQ(o.y, 1560);
    EXPECT_EQ(s.Written(), 80u) << "ESC H, the length and the 76-byte record";
    ASSERT_TRUE(s.EndDoc());
    EXPECT_EQ(s.Written(), 80u);
}

TEST(DocumentFlow, AnAbortedPageGetsItsEndAtSendPageOrEndDoc) {
    for (bool viaSendPage : {true, false}) {
        Session s(kScsiModel);
        s.printer.StartJob();
        POINTL o{};
        ASSERT_TRUE(s.StartDoc());
        ASSERT_TRUE(s.StartBanding(o));
        ASSERT_TRUE(s.NextBand(o));
        const std::size_t afterBand = s.Written();
        // The bottom band has 1592 - 1560 = 32 rows of 1112 dots, sent as three planes with 12
        // bytes before each: 3 * (12 + 35584) = 106788, or 106868 with the page start.
        EXPECT_EQ(afterBand, 80u + 3 * (12 + 1112 * 32));
        ASSERT_TRUE(viaSendPage ? s.SendPage() : s.EndDoc());
        EXPECT_EQ(s.Written(), afterBand + 4) << "ESC T, ESC P";
        if (viaSendPage) {
            ASSERT_TRUE(s.EndDoc());
            EXPECT_EQ(s.Written(), afterBand + 4) << "the page end is written once";
        }
    }
}

TEST(DocumentFlow, SendPageAfterTheTopBandWritesNothing) {
    Session s(kBlockModel, 294, 2);
    s.printer.StartJob();
    ASSERT_TRUE(s.StartDoc());
    POINTL o{};
    ASSERT_TRUE(s.StartBanding(o));
    while (o.y != -1) ASSERT_TRUE(s.NextBand(o));
    EXPECT_EQ(o.x, -1);
    const std::size_t written = s.Written();
    ASSERT_TRUE(s.SendPage());
    ASSERT_TRUE(s.EndDoc());
    EXPECT_EQ(s.Written(), written);
}

TEST(DocumentFlow, AShortWriteStopsTheDocumentAndTheNextDocumentResumes) {
    struct Case {
        std::uint64_t at;
        // True lets the failing write take the bytes up to the offset; false makes it take none.
        bool shortWrite;
    };
    // In the page start, in the middle of the third band's lines, at the page end.
    for (const Case& c : {Case{30, true}, Case{80 + 2 * 3 * (12 + 1112 * 32) + 5000, true},
                          Case{80 + 18 * 12 + 1112 * 1592 * 3 + 3, false}}) {
        SCOPED_TRACE(c.at);
        Session s(kScsiModel);
        const luma::host::Image photo = SyntheticImage(300, 200);
        luma::spooler::Spooler::Instance().FailWriteAt(c.at, c.shortWrite);
        const DWORD job = s.printer.StartJob();
        ASSERT_TRUE(s.StartDoc());
        bool ok = s.StartPage();
        POINTL o{};
        ok = ok && s.StartBanding(o);
        std::size_t bandsAfterFailure = 0;
        // After a failure the hooks are called up to three more times, to show that the latch
        // stays closed. The limit also ends the loop if a failing NextBand never sets the origin
        // to -1.
        while (o.y != -1 && (ok || bandsAfterFailure < 3)) {
            if (!ok) ++bandsAfterFailure;
            // NextBand stands left of the && so that it still runs once ok is false.
            ok = s.NextBand(o) && ok;
        }
        EXPECT_FALSE(ok);
        EXPECT_FALSE(s.SendPage());
        EXPECT_FALSE(s.EndDoc());
        const auto failed = s.printer.EndJob();
        if (c.shortWrite) {
            EXPECT_EQ(failed.size(), c.at) << "the bytes before the chosen one, nothing after";
        } else {
            EXPECT_LE(failed.size(), c.at) << "the failed write took nothing";
            // Before the page end lie 80 + 216 + 5310912 = 5311208 bytes. The offset is 3 further
            // on, inside the second of two 2-byte commands; that write takes nothing, so 5311210
            // bytes remain.
            EXPECT_EQ(failed.size(), c.at - 1) << "only the failed print command is missing";
        }
        (void)job;

        // The next document on the same device context starts afresh.
        luma::spooler::Spooler::Instance().FailWriteAt(std::nullopt, false);
        s.printer.StartJob();
        ASSERT_TRUE(s.dc.StartDoc(u"again", 0));
        ASSERT_TRUE(s.dc.PrintPage(&photo));
        ASSERT_TRUE(s.dc.EndDoc());
        const auto again = s.printer.EndJob();
        EXPECT_EQ(again, RenderPage(kScsiModel, s.record, &photo));
        const auto blank = RenderPage(kScsiModel, s.record, nullptr);
        // std::equal gets only the start of the second range, so blank must be at least as long as
        // failed.
        ASSERT_LE(failed.size(), blank.size());
        EXPECT_TRUE(std::equal(failed.begin(), failed.end(), blank.begin()))
            << "what was written before the failure is the page as it should be";
    }
}

TEST(DocumentFlow, SeveralPagesEachSelfContained) {
    TestPrinter printer(kBlockModel);
    const DriverDevMode record = JobRecord(printer.Handle(), 296, 2);
    luma::host::DeviceContext dc(Plugin(), printer.Handle(), &record.dmPublic);
    printer.StartJob();
    const luma::host::Image a = SyntheticImage(500, 400, 1), b = SyntheticImage(300, 700, 2);
    ASSERT_TRUE(dc.StartDoc(u"two", 0));
    ASSERT_TRUE(dc.PrintPage(&a));
    ASSERT_TRUE(dc.PrintPage(&b));
    ASSERT_TRUE(dc.EndDoc());
    const auto both = printer.EndJob();
    auto first = RenderPage(kBlockModel, record, &a);
    const auto second = RenderPage(kBlockModel, record, &b);
    first.insert(first.end(), second.begin(), second.end());
    // Equal to two separate jobs joined together, so the second page takes nothing over from the
    // first.
    EXPECT_EQ(both, first);
    const auto decoded = luma::render::inspect::DecodeJobStream(both, {.buildSheets = false});
    ASSERT_TRUE(decoded.job) << decoded.error->message;
    EXPECT_EQ(decoded.job->pages.size(), 2u);
}

}  // namespace
}  // namespace luma::render::testing
