// Load and Save of the Colour Adjust page: the file dialogs, the files they
// write and read, the designed error messages, and a file that is replaced
// only by a complete one.
#include <algorithm>

#include "color_pages_fixture.h"
#include "platform/common_dialogs.h"
#include "platform/create_file.h"
#include "platform/file.h"
#include "ui/color_adjust_file.h"

namespace luma::ui::testing {
namespace {

// Runs the colour page's Load and Save through scripted steps on a property sheet and compares the
// files on disk and the stored record with one known setting. SetUp builds that setting in adjust_
// and curves_; Colored puts it into a printer record to save from, and Image encodes it as the
// bytes a file should hold. A step that arms a dialog or message box answer has to come before the
// click that opens it. What a step hands over to later checks is captured by reference, since the
// steps run inside RunFrom or RunDocumentSheet.
class ColorAdjustFileDialogsTest : public ColorPagesTest {
  protected:
    // A colour setting with every field away from its default.
    void SetUp() override {
        ColorPagesTest::SetUp();
        adjust_ = {};
        adjust_.adjust = 1;
        adjust_.gammaSame = 0;
        adjust_.contrastSame = 1;
        adjust_.brightnessSame = 0;
        adjust_.gamma[0] = 2;
        adjust_.gamma[1] = -3;
        adjust_.gamma[2] = 5;
        // contrastSame is 1, so all three channels carry the same value, as a tied group does.
        // Gamma and brightness are untied and differ by channel, which would expose swapped or
        // copied channels.
        adjust_.contrast[0] = adjust_.contrast[1] = adjust_.contrast[2] = -64;
        adjust_.brightness[0] = 100;
        adjust_.brightness[1] = -7;
        adjust_.brightness[2] = 0;
        // The reset comes first: it fills the curves and points that the lines below leave
        // untouched.
        color::ResetToneCurveSet(curves_);
        curves_.adjust = 1;
        curves_.eachColor = 1;
        curves_.channel = 2;
        auto& green = curves_.curves[color::kGreen];
        // Three points: index 0 stays as the reset left it, then 64 maps to 96 and 255 to 255.
        green.count = 3;
        green.inputs[1] = 64;
        green.outputs[1] = 96;
        green.inputs[2] = 255;
        green.outputs[2] = 255;
        curves_.curves[color::kAll].kind = color::SinglePoint;
        curves_.curves[color::kAll].pointInput = 64;
        curves_.curves[color::kAll].pointOutput = 128;
    }
    Record Colored() {
        Record in = Defaults(kScsiPrinter);
        SetColor(in, adjust_, curves_);
        return in;
    }
    std::vector<BYTE> Image() const {
        // The expected bytes come from the encoder itself, so a comparison with them shows that
        // the file on disk holds what the encoder gives, not that the layout is a particular one.
        const auto image = EncodeColorAdjustFile(adjust_, curves_);
        return std::vector<BYTE>(image.begin(), image.end());
    }
    // The names in the test's folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        // The directory iterator gives no fixed order, so sorting is what lets a test compare the
        // whole list.
        std::sort(names.begin(), names.end());
        return names;
    }
    static StepSource::Step Answer(std::u16string path) {
        // The path is captured by value because the step runs after Answer has returned.
        return [path] { windows::ArmFileAnswer(path); };
    }

    color::ColorAdjust adjust_{};
    color::ToneCurveSet curves_{};
};

TEST_F(ColorAdjustFileDialogsTest, SaveThenLoadGivesTheSameValuesFlagsAndCurves) {
    Record in = Colored();
    const std::u16string typed = PathOf("setting");  // no extension
    EXPECT_EQ(RunFrom(in, {ToColor(), Answer(typed), [] { Click(kSave); },
                           [] {
                               EXPECT_FALSE(windows::Topmost().changed);  // Save is no change
                               Click(IDCANCEL);
                           }}),
              CPSUI_CANCEL);
    // The typed name had no extension, so .LCA was added. The sheet was cancelled and the file is
    // still there: Save writes at once and does not wait for the sheet's OK.
    ASSERT_TRUE(std::filesystem::exists(dir_ / "setting.LCA"));
    EXPECT_EQ(ReadBytes("setting.LCA"), Image());
    EXPECT_EQ(Names(), std::vector<std::string>{"setting.LCA"}) << "nothing left beside it";

    // A sheet with the default colour setting loads it back.
    EXPECT_EQ(RunDocumentSheet({ToColor(), Answer(PathOf("setting.LCA")), [] { Click(kLoad); },
                                [] {
                                    EXPECT_TRUE(windows::Topmost().changed);
                                    EXPECT_TRUE(Control(kAdjust).checked);
                                    // The file holds gammaSame 0, so the box is cleared and the
                                    // green edit is enabled with its own value -3; the tied
                                    // contrast shows -64 in blue too.
                                    EXPECT_FALSE(Control(kGammaSame).checked);
                                    EXPECT_EQ(Text(kGammaG), u"-3");
                                    EXPECT_EQ(Text(kBrightnessR), u"100");
                                    EXPECT_EQ(Text(kContrastB), u"-64");
                                    EXPECT_TRUE(Control(kGammaG).enabled);
                                    Click(IDOK);
                                }}),
              CPSUI_OK);
    const auto adjust = AdjustOf(out);
    const auto curves = CurvesOf(out);
    EXPECT_TRUE(SameBytes(&adjust, &adjust_, sizeof adjust));
    EXPECT_TRUE(SameBytes(&curves, &curves_, sizeof curves));
}

TEST_F(ColorAdjustFileDialogsTest, AShortFileOrAWrongSignatureShowsTheLoadErrorAndChangesNothing) {
    // Each file has one defect: the first lacks the last byte, the second keeps the full length
    // and has one bit flipped in byte 5.
    std::vector<BYTE> shortFile = Image();
    shortFile.pop_back();
    std::vector<BYTE> wrongSignature = Image();
    wrongSignature[5] ^= 0x01;
    WriteBytes("short.lca", shortFile);
    WriteBytes("wrong.lca", wrongSignature);
    for (const char* name : {"short.lca", "wrong.lca"}) {
        SCOPED_TRACE(name);
        windows::WindowState box;
        EXPECT_EQ(RunDocumentSheet({ToColor(), Answer(PathOf(name)), [] { Click(kLoad); },
                                    [&] {
                                        // The state is copied before the box is answered, because
                                        // the next step finds the sheet on top again.
                                        box = windows::Topmost();
                                        Given(windows::AnswerMessageBox(IDOK, nullptr),
                                              "the box answers OK");
                                    },
                                    [] {
                                        EXPECT_FALSE(windows::Topmost().changed);
                                        EXPECT_FALSE(Control(kAdjust).checked);
                                        Click(IDOK);
                                    }}),
                  CPSUI_OK);
        EXPECT_EQ(box.kind, windows::WindowKind::MessageBox);
        EXPECT_EQ(box.text, u"Can't load Color adjust file.");
        EXPECT_EQ(box.caption, u"Error");
        EXPECT_EQ(box.style, MB_TASKMODAL | MB_ICONWARNING);
        // OK stored the record after the failed load, so equality with the defaults shows that no
        // part of the bad file reached it.
        const Record defaults = Defaults(kScsiPrinter);
        EXPECT_TRUE(
            SameBytes(out.dmPrivate.colorAdjust, defaults.dmPrivate.colorAdjust, sizeof adjust_));
        EXPECT_TRUE(
            SameBytes(out.dmPrivate.toneCurves, defaults.dmPrivate.toneCurves, sizeof curves_));
    }
}

TEST_F(ColorAdjustFileDialogsTest, ALongerFileLoadsItsFirst2097Bytes) {
    const std::vector<BYTE> image = Image();
    // The image fills the front and the rest stays 0xEE; the load has to accept the extra length
    // and ignore those bytes.
    std::vector<BYTE> longer(3000, 0xEE);
    std::copy(image.begin(), image.end(), longer.begin());
    WriteBytes("long.lca", longer);
    EXPECT_EQ(RunDocumentSheet({ToColor(), Answer(PathOf("long.lca")), [] { Click(kLoad); },
                                [] { Click(IDOK); }}),
              CPSUI_OK);
    const auto curves = CurvesOf(out);
    EXPECT_TRUE(SameBytes(&curves, &curves_, sizeof curves));
}

TEST_F(ColorAdjustFileDialogsTest, AFileOpenElsewhereWithoutSharingIsPassedOverSilently) {
    WriteBytes("busy.lca", Image());
    const std::u16string path = PathOf("busy.lca");
    // Share mode 0 makes another open of the file fail while this handle lives, so it is closed
    // after the sheet has ended.
    HANDLE busy = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(busy, INVALID_HANDLE_VALUE);
    EXPECT_EQ(RunDocumentSheet({ToColor(), Answer(path), [] { Click(kLoad); },
                                [] {
                                    // A property sheet on top means that no message box opened,
                                    // unlike the case of a file that opens but has bad content.
                                    EXPECT_EQ(windows::Topmost().kind,
                                              windows::WindowKind::PropertySheet);
                                    EXPECT_FALSE(windows::Topmost().changed);
                                    Click(IDOK);
                                }}),
              CPSUI_OK);
    CloseHandle(busy);
    // The file holds adjust 1, so 0 here shows that nothing was loaded.
    EXPECT_EQ(AdjustOf(out).adjust, 0);
}

TEST_F(ColorAdjustFileDialogsTest, SavingOverAFileAsksAndReplacesItWhole) {
    // 5000 bytes are more than the image needs, so a save that only wrote over the front would
    // leave a tail and fail the last comparison.
    WriteBytes("old.lca", std::vector<BYTE>(5000, 0x11));
    Record in = Colored();
    // Two rounds in one sheet: No keeps the file and the dialog, which is then cancelled. The path
    // and the answer are armed again for the second Save, where Yes lets the file be replaced.
    EXPECT_EQ(RunFrom(in, {ToColor(), Answer(PathOf("old.lca")),
                           [] { windows::ArmMessageBoxAnswer(IDNO); }, [] { Click(kSave); },
                           [&] {
                               // Not replaced: the dialog stays for another name.
                               EXPECT_EQ(windows::Topmost().kind, windows::WindowKind::FileDialog);
                               EXPECT_EQ(ReadBytes("old.lca"), std::vector<BYTE>(5000, 0x11));
                               Click(IDCANCEL);
                           },
                           Answer(PathOf("old.lca")), [] { windows::ArmMessageBoxAnswer(IDYES); },
                           [] { Click(kSave); }, [] { Click(IDCANCEL); }}),
              CPSUI_CANCEL);
    EXPECT_EQ(ReadBytes("old.lca"), Image());
}

TEST_F(ColorAdjustFileDialogsTest, AFileThatCannotBeReplacedKeepsItsBytesAndShowsTheSaveError) {
    const std::vector<BYTE> old(100, 0x22);
    WriteBytes("kept.lca", old);
    const std::u16string path = PathOf("kept.lca");
    // Open without sharing: it can be neither rewritten nor replaced.
    HANDLE busy = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(busy, INVALID_HANDLE_VALUE);
    Record in = Colored();
    windows::WindowState box;
    // The overwrite question is answered Yes, so the failure comes from the file held open, and
    // the box captured later is the error and not the question.
    EXPECT_EQ(RunFrom(in, {ToColor(), Answer(path), [] { windows::ArmMessageBoxAnswer(IDYES); },
                           [] { Click(kSave); },
                           [&] {
                               box = windows::Topmost();
                               Given(windows::AnswerMessageBox(IDOK, nullptr),
                                     "the box answers OK");
                           },
                           [] { Click(IDCANCEL); }}),
              CPSUI_CANCEL);
    CloseHandle(busy);
    EXPECT_EQ(box.text, u"Can't save Color adjust file.");
    EXPECT_EQ(box.caption, u"Error");
    EXPECT_EQ(ReadBytes("kept.lca"), old);
    EXPECT_EQ(Names(), std::vector<std::string>{"kept.lca"}) << "nothing left beside it";
}

TEST_F(ColorAdjustFileDialogsTest, SaveLeavesAnotherFileBesideTheChosenOneAlone) {
    // Files whose names a temporary file beside "mine.lca" might take.
    const std::vector<BYTE> theirs{1, 2, 3, 4};
    for (const char* name : {"mine.lca.part~", "mine.lca.part", "mine.lca.tmp"})
        WriteBytes(name, theirs);
    Record in = Colored();
    EXPECT_EQ(RunFrom(in, {ToColor(), Answer(PathOf("mine.lca")), [] { Click(kSave); },
                           [] { Click(IDCANCEL); }}),
              CPSUI_CANCEL);
    EXPECT_EQ(ReadBytes("mine.lca"), Image());
    for (const char* name : {"mine.lca.part~", "mine.lca.part", "mine.lca.tmp"})
        EXPECT_EQ(ReadBytes(name), theirs) << name;
    // A name sorts before longer names that begin with it, so mine.lca comes first. The exact list
    // also rules out a fifth file left behind.
    EXPECT_EQ(Names(), (std::vector<std::string>{"mine.lca", "mine.lca.part", "mine.lca.part~",
                                                 "mine.lca.tmp"}));
}

TEST_F(ColorAdjustFileDialogsTest, ACancelledDialogDoesNothing) {
    // An empty optional stands for Cancel and is armed once for each of the two dialogs.
    EXPECT_EQ(RunDocumentSheet(
                  {ToColor(), [] { windows::ArmFileAnswer(std::nullopt); }, [] { Click(kLoad); },
                   [] { windows::ArmFileAnswer(std::nullopt); }, [] { Click(kSave); },
                   [] {
                       EXPECT_EQ(windows::Topmost().kind, windows::WindowKind::PropertySheet);
                       EXPECT_FALSE(windows::Topmost().changed);
                       Click(IDCANCEL);
                   }}),
              CPSUI_CANCEL);
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(ColorAdjustFileDialogsTest, TheFileDialogCanBeWorkedByHand) {
    WriteBytes("hand.lca", Image());
    WriteBytes("other.txt", {1, 2, 3});
    const std::string folder = dir_.string();
    // No answer is armed here, so the dialog stays on screen and the steps type into it and click
    // its buttons.
    EXPECT_EQ(RunDocumentSheet(
                  {ToColor(), [] { Click(kLoad); },
                   [&] {
                       auto window = windows::Topmost();
                       EXPECT_EQ(window.kind, windows::WindowKind::FileDialog);
                       EXPECT_EQ(window.caption, u"Load Color Adjust file");
                       EXPECT_EQ(
                           Control(IDC_FILE_TYPES).items,
                           (std::vector<std::u16string>{u"Adjust file(*.LCA)", u"All Files(*.*)"}));
                       TypeInto(IDC_FILE_NAME, ToUtf16(folder));
                   },
                   [] { Click(IDOK); },
                   [] {
                       // The folder was entered; the filter shows the .lca file only.
                       const auto items = Control(IDC_FILE_LIST).items;
                       // The filter reads *.LCA while the file ends in .lca, so the match has to
                       // ignore case.
                       EXPECT_NE(std::find(items.begin(), items.end(), u"hand.lca"), items.end());
                       EXPECT_EQ(std::find(items.begin(), items.end(), u"other.txt"), items.end());
                       TypeInto(IDC_FILE_NAME, u"hand.lca");
                   },
                   [] { Click(IDOK); },
                   [] {
                       EXPECT_EQ(windows::Topmost().kind, windows::WindowKind::PropertySheet);
                       Click(IDOK);
                   }}),
              CPSUI_OK);
    const auto curves = CurvesOf(out);
    EXPECT_TRUE(SameBytes(&curves, &curves_, sizeof curves));
}

}  // namespace
}  // namespace luma::ui::testing
