// `lumetra print` end to end, on the virtual clock: the job's record through
// lumaui, its pages through lumarender, its stream through lumaport or
// lumalangmon to a simulated printer, and the sheets it leaves.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "error/error.h"
#include "host/core/engine_driver.h"
#include "host/core/image_io.h"
#include "host/core/lumaui_client.h"
#include "host/core/photo_job.h"
#include "host/core/print_job.h"
#include "host/core/printer_lookup.h"
#include "host/core/record_file.h"
#include "host/simulated/simulated_printers.h"
#include "platform/parallel_backend.h"
#include "platform/scsi_backend.h"
#include "platform/services/clock_service.h"
#include "platform/services/message_box_service.h"
#include "platform/services/registry_service.h"
#include "platform/services/spooler_service.h"
#include "platform/services/text.h"
#include "platform/spooler.h"
#include "settings/driver_devmode.h"
#include "sim/scenario.h"
#include "tests/print/print_fixture.h"
#include "tests/support/photo_files.h"

namespace luma::host {
namespace {

namespace fs = std::filesystem;
using namespace print_testing;

// One request goes to each model in turn. Each sheet is checked dot by dot against the picture it
// came from, and at the end the two models' sheets are compared with each other, so a fault that
// both models share still shows up in the first check.
TEST_F(PrintEndToEnd, TwoPagesWithCopiesAndAPresetCutOnPaperWPrintTheSameSheetsOnBothModels) {
    // Paper W portrait: the page is 1892 x 2788 dots and is printed unturned.
    const Image first = Pattern(1892, 2788, 0);
    const Image second = Pattern(1892, 2788, 101);
    PrintRequest request;
    request.images = {WritePicture(first, "first.png"), WritePicture(second, "second.png")};
    request.options.paper = "W";
    request.options.copies = 3;
    request.options.cut = "2";

    // Declared outside the loop because each model's Printed ends with its pass, while the
    // comparison at the end needs the sheets of both.
    std::vector<luma::sim::Sheet> sheetsOfModel[2];
    for (int model = 0; model < 2; ++model) {
        SCOPED_TRACE(kPrinters[model]);
        request.printer = kPrinters[model];
        Printed printed = Print(request);
        // An ASSERT leaves the test at once. The checks below index the sheets by page, so a job
        // that did not complete must not get that far.
        ASSERT_TRUE(printed.summary.Completed()) << printed.summary.FailureText();
        EXPECT_EQ(printed.summary.pages, 2);
        EXPECT_EQ(printed.summary.copies, 3);
        EXPECT_EQ(printed.summary.deliveredBytes, printed.summary.spoolBytes);
        // Three copies of two pages still give two sheets here: the copy count is carried in each
        // sheet's settings, which the loop below checks for 3.
        ASSERT_EQ(printed.summary.sheets.size(), 2u);
        ASSERT_EQ(printed.sheets.size(), 2u);
        for (int page = 0; page < 2; ++page) {
            const auto& sheet = printed.sheets[page];
            EXPECT_TRUE(fs::exists(printed.summary.sheets[page])) << printed.summary.sheets[page];
            // A copy of the path, since replace_extension changes the path it is called on. Each
            // sheet's picture must have a .json file of the same name beside it.
            fs::path side = printed.summary.sheets[page];
            EXPECT_TRUE(fs::exists(side.replace_extension(".json")));
            EXPECT_EQ(sheet.settings.copies, 3);
            EXPECT_EQ(sheet.settings.cuts, (std::vector<std::uint16_t>{1020, 1270}));
            EXPECT_EQ(sheet.settings.marginCut, std::optional<int>(1));
            ASSERT_EQ(sheet.sheet.HeadDots(), 1892);
            ASSERT_EQ(sheet.sheet.FeedDots(), 2788);
            const Image& picture = page == 0 ? first : second;
            // Limits the output when a whole sheet is wrong. The count is tested by the outer loop
            // once a row, so the row in which it reaches 5 is still read to its end, but just the
            // first four differences are reported.
            long mismatches = 0;
            for (long y = 0; y < 2788 && mismatches < 5; ++y)
                for (long x = 0; x < 1892; ++x) {
                    const std::uint8_t* p = picture.Pixel(x, y);
                    luma::sim::Rgb dot = sheet.sheet.At(static_cast<std::uint32_t>(x),
                                                        static_cast<std::uint32_t>(y));
                    // A picture's pixel holds blue, green, red and Rgb takes red first, hence
                    // p[2], p[1], p[0]. The count goes up only for a dot that differs, because &&
                    // skips the increment when the dots are equal.
                    if (dot != luma::sim::Rgb{p[2], p[1], p[0]} && ++mismatches < 5)
                        ADD_FAILURE() << "page " << page << " differs at " << x << "," << y;
                }
            sheetsOfModel[model].push_back(sheet.sheet);
        }
    }
    // The size checks above have made sure that each model left two sheets, so this cannot pass by
    // comparing two empty lists.
    EXPECT_TRUE(sheetsOfModel[0] == sheetsOfModel[1]) << "both models print the same sheets";
}

TEST_F(PrintEndToEnd, TheSamplePhotoLandsTurnedByAQuarterOnPaperM) {
    // Paper M portrait: the page goes out turned a quarter (TurnedMismatches).
    fs::path sample = fs::path(LUMA_SOURCE_DIR) / "samples" / "photo.jpg";
    const Image photo = ReadImage(sample);
    // The sample has exactly the size of paper M's portrait page, so it can be compared dot for
    // dot with no scaling in between.
    ASSERT_EQ(photo.width, 1112);
    ASSERT_EQ(photo.height, 1592);
    luma::sim::Sheet sheets[2];
    for (int model = 0; model < 2; ++model) {
        SCOPED_TRACE(kPrinters[model]);
        PrintRequest request;
        request.images = {sample};
        request.printer = kPrinters[model];
        Printed printed = Print(request);
        ASSERT_TRUE(printed.summary.Completed()) << printed.summary.FailureText();
        ASSERT_EQ(printed.sheets.size(), 1u);
        const auto& sheet = printed.sheets[0].sheet;
        // The sides are swapped against the photo: its 1592 rows lie along the head and its 1112
        // columns along the feed.
        ASSERT_EQ(sheet.HeadDots(), 1592);
        ASSERT_EQ(sheet.FeedDots(), 1112);
        EXPECT_EQ(TurnedMismatches(sheet, photo), 0);
        sheets[model] = sheet;
    }
    EXPECT_TRUE(sheets[0] == sheets[1]);
}

// White dots on a sheet: what a photo of one dark colour left uncovered.
long WhiteDots(const luma::sim::Sheet& sheet) {
    long white = 0;
    // The comparison binds tighter than +=, so each white dot adds 1 and any other dot adds 0. A
    // photo with pure white of its own would be counted too, which is why the caller prints a
    // single dark colour.
    for (std::uint32_t y = 0; y < sheet.FeedDots(); ++y)
        for (std::uint32_t x = 0; x < sheet.HeadDots(); ++x)
            white += sheet.At(x, y) == luma::sim::Rgb{255, 255, 255};
    return white;
}

// Takes the texts of the photo and warning events in the order they came. Because warnings are
// included, a test that compares the whole list with one expected line also proves that no warning
// was given.
std::vector<std::string> PhotoLines(const Printed& printed) {
    std::vector<std::string> lines;
    for (const auto& e : printed.events)
        if (e.kind == PrintEvent::Photo || e.kind == PrintEvent::Warning) lines.push_back(e.text);
    return lines;
}

// Prints one 3:2 landscape photo in two ways and counts the dots left white: none when the page is
// filled, and exactly the area outside the letterbox when the photo is fitted on a portrait page.
TEST_F(PrintEndToEnd, ALandscapePhotoOnPaperMFillsALandscapePageAndFitKeepsTheLetterbox) {
    Image wide = MakeImage(600, 400);
    for (long y = 0; y < 400; ++y)
        for (long x = 0; x < 600; ++x) {
            // One flat colour, blue 150, green 80, red 40, far from white, so that a white dot on
            // the sheet can only be paper the photo did not cover.
            std::uint8_t* p = wide.Pixel(x, y);
            p[0] = 150, p[1] = 80, p[2] = 40;
        }
    const fs::path path = WritePicture(wide, "wide.png");
    // The width is the limit here: 600 columns on 1112 dots is a factor of about 1.85, which makes
    // 400 rows about 741 high. Some 851 of the page's 1592 rows then stay white. The exact
    // rounding is left to FitAndCentre, and the expected count is worked out from its rectangle.
    const RECTL letterbox = FitAndCentre(600, 400, 1112, 1592);
    const struct {
        const char* what;
        bool portrait;
        luma::host::Scaling scaling;
        long whiteDots;
        const char* line;
    } cases[] = {
        {"as it comes", false, luma::host::Scaling::Fill, 0, "wide.png: filled M landscape"},
        {"fitted on a portrait page, as before", true, luma::host::Scaling::Fit,
         1112L * 1592 - (letterbox.right - letterbox.left) * (letterbox.bottom - letterbox.top),
         "wide.png: fitted M portrait"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrintRequest request;
        request.images = {path};
        request.printer = "LPT/USB";
        request.options.portrait = c.portrait;
        request.options.scaling = c.scaling;
        Printed printed = Print(request);
        ASSERT_TRUE(printed.summary.Completed()) << printed.summary.FailureText();
        ASSERT_EQ(printed.sheets.size(), 1u);
        // The product of the two sides is the same whether or not the page was turned on its way
        // out, so one check serves the landscape and the portrait case.
        EXPECT_EQ(printed.sheets[0].sheet.HeadDots() * printed.sheets[0].sheet.FeedDots(),
                  1592u * 1112u);
        EXPECT_EQ(WhiteDots(printed.sheets[0].sheet), c.whiteDots);
        EXPECT_EQ(PhotoLines(printed), std::vector<std::string>{c.line});
    }
}

// Builds the file backwards from the picture a viewer would show: turned as the phone stores it,
// with the orientation and the colour profile embedded. The printed sheet is then compared with
// the seen picture, its colours converted by a separate lcms transform.
TEST_F(PrintEndToEnd, APhoneStoredSidewaysInAdobeRgbPrintsUprightInTheColorsAViewerShows) {
    // The picture as seen: paper M's portrait page. The phone stored it a
    // quarter turn anticlockwise (EXIF orientation 6): stored pixel (sx, sy)
    // shows seen pixel (1111 - sy, sx).
    const Image seen = Pattern(1112, 1592, 7);
    Image stored = MakeImage(1592, 1112);
    // Each stored row is a column of the seen picture, starting at the right: stored (0, 0) is
    // seen (1111, 0), the top right corner, and stored (1591, 0) is seen (1111, 1591), the bottom
    // right one. Three bytes are copied at a time, so the channel order stays as it was.
    for (long sy = 0; sy < 1112; ++sy)
        for (long sx = 0; sx < 1592; ++sx)
            std::memcpy(stored.Pixel(sx, sy), seen.Pixel(1111 - sy, sx), 3);
    // The same profile bytes go into the PNG and into the expected transform below, so both
    // conversions start from one colour space.
    const auto profile = luma::host::testing::WideGamutProfile();
    const fs::path path = state_ / "phone.png";
    luma::host::testing::WriteFile(
        path, luma::host::testing::PngFile(
                  stored, {luma::host::testing::ExifWithOrientation(6), profile, {}}));

    cmsHPROFILE from =
        cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    // Dots are compared for equality, with no tolerance. The intent and the 8-bit formats here
    // therefore have to give the same bytes as the conversion the job makes; another intent could
    // shift some colours by a step and count as mismatches.
    cmsHTRANSFORM toSrgb =
        cmsCreateTransform(from, TYPE_RGB_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    PrintRequest request;
    request.images = {path};
    request.printer = "SCSI";
    Printed printed = Print(request);
    ASSERT_TRUE(printed.summary.Completed()) << printed.summary.FailureText();
    EXPECT_EQ(
        PhotoLines(printed),
        std::vector<std::string>{
            "phone.png: EXIF orientation 6, Adobe RGB (1998) \u2192 sRGB, filled M portrait"});
    ASSERT_EQ(printed.sheets.size(), 1u);
    const auto& sheet = printed.sheets[0].sheet;
    ASSERT_EQ(sheet.HeadDots(), 1592u);
    ASSERT_EQ(sheet.FeedDots(), 1112u);
    // Page row y lies at head dot 1591 - y, page column x is feed line x.
    long mismatches = 0;
    for (long y = 0; y < 1592; ++y)
        for (long x = 0; x < 1112; ++x) {
            const std::uint8_t* p = seen.Pixel(x, y);
            // TYPE_RGB_8 wants red first while the picture holds blue first, so the bytes are
            // swapped before the transform. Its result is already in the order that Rgb takes.
            const std::uint8_t rgb[3] = {p[2], p[1], p[0]};
            std::uint8_t shown[3];
            cmsDoTransform(toSrgb, rgb, shown, 1);
            if (sheet.At(static_cast<std::uint32_t>(1591 - y), static_cast<std::uint32_t>(x)) !=
                luma::sim::Rgb{shown[0], shown[1], shown[2]})
                ++mismatches;
        }
    EXPECT_EQ(mismatches, 0);
    cmsDeleteTransform(toSrgb);
    cmsCloseProfile(srgb);
    cmsCloseProfile(from);
}

// Prints both photos in one job and then each one alone, and compares the sheets. A quarter turn
// in the wrong direction would put the second photo upside down on its sheet, and the comparison
// would fail.
TEST_F(PrintEndToEnd, APhotoOfTheOtherOrientationInAJobPrintsTheSheetItPrintsAlone) {
    // Paper M's pages: landscape 1592 x 1112, portrait 1112 x 1592. The job
    // takes the first photo's orientation; the second is turned a quarter
    // onto it and must come out as the same sheet as its own portrait page.
    const fs::path wide = WritePicture(Pattern(1592, 1112, 3), "wide.png");
    const fs::path tall = WritePicture(Pattern(1112, 1592, 5), "tall.png");
    PrintRequest request;
    request.printer = "LPT/USB";
    // The order matters: the wide photo comes first and makes the job landscape, so that the tall
    // one is the photo that has to be turned.
    request.images = {wide, tall};
    Printed both = Print(request);
    ASSERT_TRUE(both.summary.Completed()) << both.summary.FailureText();
    EXPECT_EQ(PhotoLines(both),
              (std::vector<std::string>{"wide.png: filled M landscape",
                                        "tall.png: filled M landscape, turned a quarter"}));
    ASSERT_EQ(both.sheets.size(), 2u);
    // The request is reused with its images replaced by one photo, so the printer and the options
    // are those of the joint job.
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        request.images = {page == 0 ? wide : tall};
        Printed alone = Print(request);
        ASSERT_TRUE(alone.summary.Completed()) << alone.summary.FailureText();
        ASSERT_EQ(alone.sheets.size(), 1u);
        // Alone, the tall photo gets a portrait page. That makes the comparison below one between
        // two different routes to the same sheet, not between two equal jobs.
        EXPECT_NE(PhotoLines(alone).front().find(page == 0 ? "landscape" : "portrait"),
                  std::string::npos);
        EXPECT_TRUE(both.sheets[page].sheet == alone.sheets[0].sheet);
    }
}

TEST_F(PrintEndToEnd, APhotoWhoseOrientationWinsOverTheStoredOneSaysSo) {
    // The printer exists once something has printed on it.
    const fs::path wide = WritePicture(Pattern(1592, 1112, 3), "wide.png");
    const fs::path tall = WritePicture(Pattern(1112, 1592, 5), "tall.png");
    PrintRequest request;
    request.printer = "LPT/USB";
    request.images = {wide};
    ASSERT_TRUE(Print(request).summary.Completed());
    // Landscape kept as the printing preferences, as a sheet's OK stores them.
    const auto printer = luma::host::ResolvePrinter("LPT/USB");
    {
        // These objects live in a block of their own, so the lumaui client and the opened printer
        // are gone before the first print below.
        luma::host::LumauiClient lumaui;
        luma::host::OpenedPrinter opened(printer.name);
        auto record = lumaui.FormRecord(opened.Handle(), nullptr);
        ASSERT_TRUE(record);
        // Starts from the record lumaui forms and changes the orientation alone, so every other
        // setting stays as the driver gave it.
        record->dmPublic.dmOrientation = DMORIENT_LANDSCAPE;
        // dmFields tells which members of a DEVMODE are meant to count. Without this bit the
        // orientation set above could be passed over.
        record->dmPublic.dmFields |= DM_ORIENTATION;
        // Zeroed, so pDevMode is the one member given. It points into the record, which has to
        // stay alive until SetPrinterW returns.
        PRINTER_INFO_2W info{};
        info.pDevMode = &record->dmPublic;
        ASSERT_TRUE(SetPrinterW(opened.Handle(), 2, reinterpret_cast<LPBYTE>(&info), 0));
    }
    // The remark about the stored landscape is expected in one case: the photo alone decides, and
    // differs from what is stored. It is absent when photo and preferences agree, and when
    // portrait was asked for in the request.
    const struct {
        const char* what;
        fs::path photo;
        bool portrait;
        const char* line;
    } cases[] = {
        {"a portrait photo", tall, false,
         "tall.png: filled M portrait, the photo's orientation rather than the stored landscape"},
        {"a landscape photo agrees", wide, false, "wide.png: filled M landscape"},
        {"portrait asked for", tall, true, "tall.png: filled M portrait"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        request.images = {c.photo};
        request.options.portrait = c.portrait;
        Printed printed = Print(request);
        ASSERT_TRUE(printed.summary.Completed()) << printed.summary.FailureText();
        EXPECT_EQ(PhotoLines(printed), std::vector<std::string>{c.line});
    }
    // The preferences stay as they were stored.
    luma::host::OpenedPrinter opened(printer.name);
    DWORD needed = 0;
    // The usual two calls: the first has no buffer and is made for the size it leaves in needed,
    // the second fills a buffer of that size.
    GetPrinterW(opened.Handle(), 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterW(opened.Handle(), 2, buffer.data(), needed, &needed));
    // pDevMode points into the buffer just filled, so it is read while the buffer still exists.
    EXPECT_EQ(reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pDevMode->dmOrientation,
              DMORIENT_LANDSCAPE);
    // The other tests of the suite start from the driver's defaults.
    luma::spooler::Spooler::Instance().SetPrinterDevMode(printer.name, {});
}

// One model with two fault scenarios as JSON text. The retry test parses the first scenario and
// the cancel test the second, so a change to one leaves the other test alone.
struct PaperEmptyCase {
    const char* printer;
    const char* untilRetry;  // paper empty until the user answers Retry
    const char* forever;     // paper empty from the same moment on, for good
};

// The cancel test expects one sheet and one delivered page from both models, which rests on the
// permanent fault setting in after exactly one print.
const PaperEmptyCase kPaperEmpty[] = {
    // The SCSI printer runs out after the first print: the ready check
    // before the second page meets it.
    {"SCSI",
     R"({"scsi": {"faults": [{"kind": "sense", "sense": "0x9202", "afterPrints": 1, "untilRetry": true}]}})",
     R"({"scsi": {"faults": [{"kind": "sense", "sense": "0x9202", "afterPrints": 1, "forever": true}]}})"},
    // The LPT/USB printer says so in its status replies: the wait of the first
    // page's print command meets it in the retry case (request 4); for good
    // after the first print in the cancel case.
    {"LPT/USB",
     R"({"lpt": {"faults": [{"kind": "status", "code": "029202", "atRequest": 4, "untilRetry": true}]}})",
     R"({"lpt": {"faults": [{"kind": "status", "code": "029202", "afterPrints": 1, "forever": true}]}})"},
};

TEST_F(PrintEndToEnd, PaperEmptyMidJobWithRetryLosesNothing) {
    for (const auto& c : kPaperEmpty) {
        SCOPED_TRACE(c.printer);
        // The list of shown boxes is shared by the whole process. Without this, the second model's
        // pass would also count the box of the first.
        luma::msgbox::MessageBoxes::Instance().ClearShown();
        // Must be queued before Print, since the box comes up while the job runs. One answer is
        // pushed and none may be left at the end, so the box was shown and took this answer.
        answers_->Push(IDRETRY);
        PrintRequest request;
        request.images = {WritePicture(Pattern(1112, 1592, 7), "a.png"),
                          WritePicture(Pattern(1112, 1592, 9), "b.png")};
        request.printer = c.printer;
        Printed printed = Print(request, luma::sim::ParseScenario(c.untilRetry));
        EXPECT_TRUE(printed.summary.Completed()) << printed.summary.FailureText();
        EXPECT_EQ(printed.summary.sheets.size(), 2u);
        // After the retry the printer has been sent every spooled byte once: a lost piece would
        // make the count smaller, a piece counted twice would make it larger.
        EXPECT_EQ(printed.summary.deliveredBytes, printed.summary.spoolBytes);
        auto shown = luma::msgbox::MessageBoxes::Instance().Shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, u"Paper empty.");
        // The style also carries bits for the icon and the like. The mask keeps the set of
        // buttons, which is what is compared.
        EXPECT_EQ(shown[0].style & MB_TYPEMASK, MB_RETRYCANCEL);
        EXPECT_EQ(shown[0].answer, IDRETRY);
        EXPECT_EQ(answers_->Pending(), 0u);
    }
}

// No answer is queued here, and the box is expected to come back with IDCANCEL. The fault never
// clears, so the second page cannot print whatever happens after the first.
TEST_F(PrintEndToEnd, PaperEmptyMidJobWithCancelEndsTheJobAndSendsNothingMore) {
    for (const auto& c : kPaperEmpty) {
        SCOPED_TRACE(c.printer);
        luma::msgbox::MessageBoxes::Instance().ClearShown();
        PrintRequest request;
        request.images = {WritePicture(Pattern(1112, 1592, 7), "a.png"),
                          WritePicture(Pattern(1112, 1592, 9), "b.png")};
        request.printer = c.printer;
        Printed printed = Print(request, luma::sim::ParseScenario(c.forever));
        EXPECT_FALSE(printed.summary.Completed());
        // Not being completed would also be true of a failed job; this tells a cancel from a
        // failure.
        EXPECT_TRUE(printed.summary.Cancelled());
        EXPECT_EQ(printed.summary.sheets.size(), 1u) << "the second page never printed";
        EXPECT_EQ(printed.summary.pagesDelivered, 1) << "the first page reached the printer";
        EXPECT_LT(printed.summary.deliveredBytes, printed.summary.spoolBytes);
        bool cancelControl =
            std::any_of(printed.events.begin(), printed.events.end(), [](const PrintEvent& e) {
                return e.kind == PrintEvent::JobControl && e.text == "the job was cancelled";
            });
        EXPECT_TRUE(cancelControl) << "the monitor cancelled the job in the spooler";
        auto shown = luma::msgbox::MessageBoxes::Instance().Shown();
        // At least one box, where the retry test wants exactly one: the paper stays empty for
        // good, so the number is left open and the first box is the one examined.
        ASSERT_GE(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, u"Paper empty.");
        EXPECT_EQ(shown[0].answer, IDCANCEL);
        EXPECT_NE(SummaryLine(printed.summary).find("cancelled"), std::string::npos);
    }
}

// The printer application cancels a job from the thread that answers IPP
// while the job's own thread delivers it: the delivery stops before its next
// piece, nothing more reaches the printer, and the job ends cancelled.
TEST_F(PrintEndToEnd, ACancelFromAnotherThreadStopsTheDeliveryBeforeItsNextPiece) {
    for (const char* name : kPrinters) {
        SCOPED_TRACE(name);
        SimulatedChoices choices;
        choices.printouts = state_ / "printouts";
        const SimulatedPrinters& printers = AttachSimulatedPrinters(context_, choices);
        const luma::spooler::PrinterRecord printer = ResolvePrinter(name);
        // Does two jobs: it marks that the first piece has been reported, and it is the signal the
        // cancelling thread waits for.
        std::atomic<bool> delivering{false};
        std::mutex eventsMutex;  // a monitor may report from a thread of its own
        std::vector<PrintEvent> events;
        // The listener needs the job, but the job is made from a start that already holds the
        // listener. The pointer closes that circle and is set before the first page is handed
        // over.
        PrintJob* running = nullptr;
        // The listener refers to the locals above, so they are declared before the job and outlive
        // it.
        const JobStart start{printer.name, u"cancelled.png", state_ / "spool", 1,
                             [&](const PrintEvent& e) {
                                 {
                                     // The lock is given up before the wait below. Held any
                                     // longer, it would block an event reported from another
                                     // thread, such as one about the cancel itself, for as long as
                                     // this thread waits.
                                     std::lock_guard lock(eventsMutex);
                                     events.push_back(e);
                                 }
                                 // exchange returns the old value: the first Delivering event
                                 // finds false, sets the flag and goes on to wait, and later ones
                                 // find true and return. Events of other kinds stop at the first
                                 // condition and leave the flag alone.
                                 if (e.kind != PrintEvent::Delivering || delivering.exchange(true))
                                     return;
                                 // The first piece is out: held until the cancel has come, so
                                 // that the next piece is the one that must see it.
                                 while (!running->CancelRequested()) std::this_thread::yield();
                             }};
        const auto job = PrintJob::ToRender(start, PrintOptions{});
        running = job.get();
        // Cancels from a second thread, and not before the first piece is out. The listener holds
        // the delivery until the request is visible, so the outcome does not depend on which
        // thread is faster.
        std::thread canceller([&] {
            while (!delivering) std::this_thread::yield();
            job->Cancel();
        });
        job->Page(Pattern(1112, 1592, 4));
        // Stays empty when Finish returns normally, and then the comparison with Cancelled fails,
        // so a job that ran to its end is not taken for a cancelled one.
        std::optional<luma::ErrorKind> ended;
        try {
            job->Finish();
        } catch (const luma::Error& e) {
            ended = e.Kind();
        }
        // Joined before the results are read. The thread uses the job by reference, and destroying
        // a std::thread that has not been joined ends the program.
        canceller.join();
        EXPECT_EQ(ended, luma::ErrorKind::Cancelled);
        const JobAccount& account = job->Account();
        // The two bounds together place the stop in the middle of the stream: something was sent,
        // but not all that was spooled.
        EXPECT_GT(account.deliveredBytes, 0u);
        EXPECT_LT(account.deliveredBytes, account.spoolBytes);
        const auto delivered = std::count_if(events.begin(), events.end(), [](const PrintEvent& e) {
            return e.kind == PrintEvent::Delivering;
        });
        EXPECT_EQ(delivered, 1) << "a piece went out after the cancel";
        EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const PrintEvent& e) {
            return e.kind == PrintEvent::JobControl && e.text == "the job was cancelled";
        }));
        EXPECT_TRUE(account.sheets.empty());
        // The name is wrapped in a std::string so that the text is compared; two char pointers
        // would compare their addresses.
        const luma::sim::PrintOutput& output =
            std::string(name) == "SCSI" ? printers.scsi->Output() : printers.lpt->Output();
        EXPECT_EQ(output.Prints(), 0u);
    }
}

TEST_F(PrintEndToEnd, UserErrorsAreOneLineAndSpoolNothing) {
    const fs::path good = WritePicture(Pattern(64, 64, 1), "good.png");
    fs::path notAPicture = state_ / "notes.txt";
    // The stream is a temporary, closed at the end of this statement, so the text is in the file
    // before anything tries to read it.
    std::ofstream(notAPicture) << "not a picture";
    struct Case {
        const char* what;
        PrintRequest request;
        std::string error;
    };
    std::vector<Case> cases;
    cases.push_back({"missing image",
                     {{state_ / "missing.jpg"}, "", {}},
                     (state_ / "missing.jpg").string() + ": no such file"});
    cases.push_back({"unknown printer", {{good}, "nobody", {}}, "unknown printer \"nobody\""});
    PrintRequest paper{{good}, "", {}};
    paper.options.paper = "A4";
    cases.push_back(
        {"unknown paper", paper, "unknown paper \"A4\" (papers: M, L, W, X, Postcard)"});
    PrintRequest copies{{good}, "", {}};
    copies.options.copies = 241;
    cases.push_back(
        {"copies", copies, "the driver refuses the settings: Invalid number of copies."});
    PrintRequest cut{{good}, "", {}};
    cut.options.paper = "Postcard";
    cut.options.cut = "2";
    cases.push_back({"cut", cut, "paper \"Postcard\" offers no preset cut \"2 parts\""});
    // Each case must fail with its own message and without a single event. The event count is
    // checked after every case, so the first case to render something is named by the trace.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error = ErrorOf([&] { Print(c.request); });
        // Compares the start of the message, so more text may follow the expected part. A message
        // that is shorter than expected still fails.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_EQ(eventsSeen_, 0) << "nothing was rendered or spooled";
    }
    // Kept out of the table because the wording is not pinned down here: it is enough that the
    // message names the file.
    std::string unreadable = ErrorOf([&] { Print({{notAPicture}, "", {}}); });
    EXPECT_NE(unreadable.find("notes.txt"), std::string::npos) << unreadable;
}

TEST_F(PrintEndToEnd, ARecordFileTheDriverRefusesGivesItsMessage) {
    const fs::path good = WritePicture(Pattern(64, 64, 1), "good.png");
    // A record of the SCSI model with a scale the driver does not print.
    PrintRequest first{{good}, "SCSI", {}};
    // Zeroed first, then given the versions and sizes the driver expects. With the header in
    // order, the scale is what the driver is left to object to.
    luma::settings::DriverDevMode record{};
    record.dmPublic.dmSpecVersion = luma::settings::kSpecVersion;
    record.dmPublic.dmDriverVersion = luma::settings::kDriverVersion;
    record.dmPublic.dmSize = luma::settings::kPublicSize;
    record.dmPublic.dmDriverExtra = luma::settings::kPrivateSize;
    record.dmPublic.dmOrientation = 1;
    record.dmPublic.dmScale = 24;
    record.dmPublic.dmCopies = 1;
    record.dmPrivate.modelNumber = 1;
    fs::path file = state_ / "scale24.devmode";
    WriteFileWhole(file, &record, sizeof record);
    first.options.devmodeFile = file.string();
    EXPECT_EQ(ErrorOf([&] { Print(first); }),
              "the driver refuses the settings: Invalid scale factor.");

    // The scale is still 24, yet the message is now about the structure: a wrong version is
    // reported ahead of a bad value inside the record. The file keeps its path, so the same
    // request reads the new contents.
    record.dmPublic.dmDriverVersion = 0x401;
    WriteFileWhole(file, &record, sizeof record);
    EXPECT_EQ(ErrorOf([&] { Print(first); }),
              "the driver refuses the settings: Invalid DEVMODE structure.");
    EXPECT_EQ(eventsSeen_, 0);
}

// A printer whose port has none of our simulated printers behind it: the
// summary says what was delivered and claims no number of sheets.
TEST(PrintSummaryLine, WithoutAKnownPrinterBehindThePortNoSheetsAreCounted) {
    // Filled in by hand, with no printer or job behind it: the line is made from the fields of the
    // summary alone.
    PrintSummary s;
    s.printer = "Elsewhere";
    s.pages = 1;
    s.copies = 1;
    s.deliveredBytes = 1234;
    s.sheetsKnown = false;
    EXPECT_EQ(SummaryLine(s),
              "printed 1 page x 1 copy on \"Elsewhere\": 1234 bytes delivered to its port");
    s.failure = luma::Error::Device("the port monitor failed at a write (error 31)");
    s.spoolBytes = 2000;
    // A failed job's line ends with the failure's own text, so the message used here must not
    // contain the word searched for.
    EXPECT_EQ(SummaryLine(s).find("sheet"), std::string::npos) << SummaryLine(s);
}

// A job that ends early says how many of its pages reached the printer:
// pages go out while later ones render, so some may have printed.
TEST(PrintSummaryLine, AJobThatEndedEarlySaysHowManyPagesReachedThePrinter) {
    PrintSummary s;
    s.printer = "P";
    s.pages = 3;
    s.copies = 1;
    s.spoolBytes = 3000;
    s.sheetsKnown = true;
    // Pages and sheets are counted apart: in the second case two pages reached the printer and one
    // sheet was printed. A failed job's line ends with the error text, a cancelled one's does not,
    // and one sheet is written without the plural s.
    const struct {
        luma::Error failure;
        int pagesDelivered;
        std::uint64_t deliveredBytes;
        int sheets;
        const char* line;
    } cases[] = {
        {luma::Error::Cancelled("the job was cancelled"), 1, 1400, 1,
         "job cancelled on \"P\" after 1400 of 3000 bytes (1 of 3 pages reached the printer; 1 "
         "sheet printed)"},
        {luma::Error::System("lumarender stopped writing the job (error 29)"), 2, 2000, 1,
         "job failed on \"P\" after 2000 of 3000 bytes (2 of 3 pages reached the printer; 1 "
         "sheet printed): lumarender stopped writing the job (error 29)"},
        {luma::Error::Device("cannot open port USB001 (error 2); is the printer connected?"), 0, 0,
         0,
         "job failed on \"P\" after 0 of 3000 bytes (0 of 3 pages reached the printer; 0 sheets "
         "printed): cannot open port USB001 (error 2); is the printer connected?"},
    };
    // One summary serves all cases. Each pass overwrites the four fields that differ, so nothing
    // is carried over from the case before.
    for (const auto& c : cases) {
        s.failure = c.failure;
        s.pagesDelivered = c.pagesDelivered;
        s.deliveredBytes = c.deliveredBytes;
        // The line uses the number of sheets and not their names, so the same name repeated will
        // do; a count of 0 empties the list.
        s.sheets.assign(static_cast<std::size_t>(c.sheets), "sheet.png");
        EXPECT_EQ(SummaryLine(s), c.line);
    }
}

}  // namespace
}  // namespace luma::host
