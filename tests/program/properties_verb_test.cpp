// lumetra properties as a user runs it: the document sheet driven by a
// script, its dumps and pictures, what it stores and where, its exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/common_dialogs.h"
#include "platform/dialog.h"
#include "resources/lumaui_ids.h"
#include "settings/driver_devmode.h"
#include "tests/program/program_folder.h"

namespace {

namespace fs = std::filesystem;
using luma::settings::DriverDevMode;

using Outcome = luma::testing::ProgramRun;

// The JSON lines of `dump`, in order.
std::vector<nlohmann::json> Dumps(const Outcome& run) {
    // Standard output mixes JSON dumps with plain messages such as "cancelled: nothing changed",
    // so a line counts as a dump when it begins with '{'. This relies on the program writing a
    // dump on one line. Malformed JSON makes parse throw, which fails the test.
    std::vector<nlohmann::json> dumps;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.front() == '{') dumps.push_back(nlohmann::json::parse(line));
    return dumps;
}

// Points into `dump`, so the dump must outlive the result. Null when no control has the id; ids
// are looked up among the controls of that one dump.
const nlohmann::json* ControlOf(const nlohmann::json& dump, int id) {
    for (const auto& control : dump["controls"])
        if (control["id"] == id) return &control;
    return nullptr;
}

// The dialogs keep the real clock.
class PropertiesVerb : public luma::testing::ProgramFolder {
  protected:
    // With Clock::Real, Lumetra() puts no --clock option on the command line.
    PropertiesVerb() : ProgramFolder(Clock::Real) {}

    // `lumetra properties --script <script> <arguments>`.
    Outcome Properties(const std::string& script, const std::string& arguments = "") {
        // A second call in the same test overwrites script.txt but keeps the state folder, which
        // is how tests look at what an earlier run stored. `arguments` is appended as it stands,
        // so callers quote their own paths.
        const fs::path path = dir_ / "script.txt";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the program reads it.
        std::ofstream(path) << script;
        return Lumetra("properties --script '" + path.string() + "' " + arguments);
    }

    // Reads a file written through -o back into the record. A wrong size fails the test but does
    // not end it, because ASSERT_ macros cannot be used in a function that returns a value. The
    // copy is therefore bounded by the smaller size, and a short file leaves zeros in the rest.
    static DriverDevMode ReadRecord(const fs::path& path) {
        DriverDevMode record;
        std::memset(&record, 0, sizeof record);
        std::string bytes = luma::testing::FileText(path);
        EXPECT_EQ(bytes.size(), sizeof record);
        std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
        return record;
    }
};

TEST_F(PropertiesVerb, TheSheetOfAFreshStateGivesExactlyWhatWasChosen) {
    const std::string out = (dir_ / "out.devmode").string();
    // Control ids are resolved on the page in front: 1000 is the paper list on the first page and
    // the sharpness list on Options. The two clicks on 1090 switch continuous print on and off
    // again, so the record must hold 0 for it.
    Outcome run = Properties(
        "# Paper page\n"
        "select 1000 W\n"
        "click 1002\n"
        "type 1004 3\n"
        "click 1090\n"
        "click 1090\n"
        "tab Options\n"
        "select 1048 3 parts\n"
        "select 1000 User definition\n"
        "type 1081 12\n"
        "type 1082 7\n"
        "dump\n"
        "ok\n",
        "-o '" + out + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto dumps = Dumps(run);
    // The dump is taken after the change to Options, hence template 120 rather than the Paper
    // page's 110.
    ASSERT_EQ(dumps.size(), 1u) << run.out;
    EXPECT_EQ(dumps[0]["template"], 120);
    EXPECT_EQ(dumps[0]["beeps"], 0);
    EXPECT_EQ(dumps[0]["changed"], true);

    DriverDevMode record = ReadRecord(out);
    EXPECT_TRUE(luma::settings::HasOwnHeader(record.dmPublic));
    // The paper choice is held twice, in the public part and the private part, and the two must
    // agree.
    EXPECT_EQ(record.dmPublic.dmPaperSize, 294);
    EXPECT_EQ(record.dmPrivate.paperCode, 294);
    EXPECT_EQ(record.dmPublic.dmOrientation, 2);
    EXPECT_EQ(record.dmPublic.dmCopies, 3);
    EXPECT_EQ(record.dmPublic.dmScale, 100);
    EXPECT_EQ(record.dmPrivate.continuousPrint, 0);
    // Three parts need two cuts. Positions are measured from one common edge, not from cut to cut:
    // 1527 is twice 763 but for one unit of rounding. The unused third position is -1.
    EXPECT_EQ(record.dmPrivate.multiCutSelection, 2);
    EXPECT_EQ(record.dmPrivate.cutCount, 2);
    EXPECT_EQ(record.dmPrivate.cutPosition1, 763);
    EXPECT_EQ(record.dmPrivate.cutPosition2, 1527);
    EXPECT_EQ(record.dmPrivate.cutPosition3, -1);
    EXPECT_EQ(record.dmPrivate.marginCut, 1);
    EXPECT_EQ(record.dmPrivate.sharpness, 3);
    EXPECT_EQ(record.dmPrivate.sharpnessCoefficient, 12);
    EXPECT_EQ(record.dmPrivate.sharpnessOffset, 7);
    EXPECT_EQ(record.dmPrivate.density, 0);
    EXPECT_EQ(record.dmPrivate.pageWidthDots, 2788);

    // The record prints the cut sheet.
    Outcome print = Lumetra(std::string("print --devmode '") + out + "' '" + LUMA_SOURCE_DIR +
                            "/samples/photo.jpg'");
    ASSERT_EQ(print.exitCode, 0) << print.err;
    // The name of the printout's .json file is not assumed; the loop takes the one the single
    // print left in this fresh state folder. If there were none, `side` would stay null and the
    // comparisons below would fail without a crash.
    nlohmann::json side;
    for (const auto& entry : fs::directory_iterator(dir_ / "state" / "printouts"))
        if (entry.path().extension() == ".json")
            side = nlohmann::json::parse(luma::testing::FileText(entry.path()));
    EXPECT_EQ(side["copies"], 3);
    // The printout lists just the two cuts in use; the -1 of the third position does not appear.
    EXPECT_EQ(side["cuts"], nlohmann::json::array({763, 1527}));
    EXPECT_EQ(side["sharpness"], 3);
    EXPECT_EQ(side["sharpnessCoefficient"], 12);
    EXPECT_EQ(side["sharpnessOffset"], 7);
}

// Leaving the page is what checks the edits. 241 copies and then 24 in the scaling edit each stop
// the change to Options: the template stays 110 and the focus goes to the refused edit. The script
// must correct one value before it tries the next, or the earlier refusal would hide the later
// one.
TEST_F(PropertiesVerb, RefusedValuesBeepAndKeepThePage) {
    Outcome run = Properties(
        "type 1004 241\n"
        "tab 1\n"
        "dump\n"
        "type 1004 2\n"
        "type 1005 24\n"
        "tab 1\n"
        "dump\n"
        "type 1005 100\n"
        "type 1004 0\n"
        "click 1090\n"
        "tab 1\n"
        "dump\n"
        "cancel\n");
    // Exit code 2 means the sheet was cancelled; 0 stands for settings accepted and 1 for a script
    // error.
    EXPECT_EQ(run.exitCode, 2) << run.err;
    auto dumps = Dumps(run);
    ASSERT_EQ(dumps.size(), 3u) << run.out;
    EXPECT_EQ(dumps[0]["template"], 110);
    EXPECT_EQ(dumps[0]["beeps"], 1);
    EXPECT_EQ((*ControlOf(dumps[0], 1004))["focused"], true);
    EXPECT_EQ(dumps[1]["template"], 110);
    // The beep count runs on for the whole session: 1 after the first refusal, 2 after the second,
    // and still 2 once the page change succeeds.
    EXPECT_EQ(dumps[1]["beeps"], 2);
    EXPECT_EQ((*ControlOf(dumps[1], 1005))["focused"], true);
    // Copies 0 with continuous print: set to 1 without a sound.
    EXPECT_EQ(dumps[2]["template"], 120);
    EXPECT_EQ(dumps[2]["beeps"], 2);
}

TEST_F(PropertiesVerb, ChangingThePaperResetsTheCutsAndCustomCutKeepsItsRules) {
    const std::string out = (dir_ / "out.devmode").string();
    // The commands ok and cancel go to the dialog in front. The first ok is refused by the custom
    // cut dialog, which stays open; cancel then closes that dialog, and the last ok closes the
    // sheet.
    Outcome run = Properties(
        "select 1000 W\n"
        "tab 1\n"
        "select 1048 2 parts\n"
        "tab 0\n"
        "select 1000 X\n"
        "tab 1\n"
        "dump\n"
        "select 1048 Custom...\n"
        "dump\n"
        "click 1010\n"
        "type 1011 10\n"
        "ok\n"
        "dump\n"
        "cancel\n"
        "dump\n"
        "ok\n",
        "-o '" + out + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto dumps = Dumps(run);
    ASSERT_EQ(dumps.size(), 4u) << run.out;
    EXPECT_EQ((*ControlOf(dumps[0], 1048))["selection"], 0)
        << "the new paper starts without a division";
    EXPECT_EQ(dumps[1]["template"], 114);
    EXPECT_EQ((*ControlOf(dumps[1], 1011))["text"], "89.0");
    EXPECT_EQ(dumps[2]["template"], 114) << "a part of 1.0 mm is refused";
    EXPECT_EQ(dumps[2]["beeps"], 1);
    EXPECT_EQ(dumps[3]["template"], 120);
    EXPECT_EQ((*ControlOf(dumps[3], 1048))["selection"], 3)
        << "Cancel still selects the remembered division";
    // The cancelled edit leaves the position the dialog opened with: the text "89.0" is 890 in the
    // record, so positions are in tenths of a millimetre. A custom cut is stored as selection -1,
    // although the list shows it at index 3.
    DriverDevMode record = ReadRecord(out);
    EXPECT_EQ(record.dmPrivate.paperCode, 295);
    EXPECT_EQ(record.dmPrivate.multiCutSelection, -1);
    EXPECT_EQ(record.dmPrivate.cutCount, 1);
    EXPECT_EQ(record.dmPrivate.cutPosition1, 890);
}

// The one focused control of a dump, or null.
const nlohmann::json* FocusedOf(const nlohmann::json& dump) {
    for (const auto& control : dump["controls"])
        if (control["focused"] == true) return &control;
    return nullptr;
}

// Ctrl+Tab and Ctrl+PageDown go one page forward and put the focus on a control of the new page.
// Ctrl+PageUp and Ctrl+Shift+Tab go back, and Shift+Tab from there steps out to the strip. With
// the focus on the strip, Right changes the page but leaves the focus where it is, until Tab moves
// it into the page.
TEST_F(PropertiesVerb, TheKeyboardReachesEveryPageThroughTheTabStrip) {
    Outcome run = Properties(
        "key Ctrl+Tab\n"
        "dump\n"
        "key Ctrl+PageDown\n"
        "dump\n"
        "key Ctrl+PageUp\n"
        "key Ctrl+Shift+Tab\n"
        "key Shift+Tab\n"
        "dump\n"
        "key Right\n"
        "key Right\n"
        "dump\n"
        "key Tab\n"
        "dump\n"
        "cancel\n");
    EXPECT_EQ(run.exitCode, 2) << run.err;
    auto dumps = Dumps(run);
    ASSERT_EQ(dumps.size(), 5u) << run.out;
    // One row per dump, in script order. 0x3020 is the id of the tab strip itself; the other
    // focused ids are controls on the pages.
    struct Expected {
        int tab, templateId, focused;
    } expected[] = {
        {1, 120, 1006}, {2, 127, 1091}, {0, 110, 0x3020}, {2, 127, 0x3020}, {2, 127, 1091}};
    for (std::size_t i = 0; i < dumps.size(); ++i) {
        EXPECT_EQ(dumps[i]["tab"], expected[i].tab) << i;
        EXPECT_EQ(dumps[i]["template"], expected[i].templateId) << i;
        const nlohmann::json* focused = FocusedOf(dumps[i]);
        ASSERT_NE(focused, nullptr) << i;
        EXPECT_EQ((*focused)["id"], expected[i].focused) << i;
    }
    // The strip appears in a page's dump next to the page's own controls, with the page titles as
    // its items and the current page as its selection.
    const nlohmann::json* strip = ControlOf(dumps[2], 0x3020);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ((*strip)["items"], nlohmann::json::array({"Paper", "Options", "Color Adjust"}));
    EXPECT_EQ((*strip)["selection"], 0);
}

// Two Tabs from the opening focus reach the copies edit, and Alt+S jumps to the scaling edit.
// "selected" is a start and end pair covering the whole text: 0 to 1 for "1", 0 to 3 for "100".
TEST_F(PropertiesVerb, TabAndMnemonicsSelectAnEditsTextSoThatTypingReplacesIt) {
    namespace paper = luma::ui::ids::paper_page;
    Outcome run = Properties("key Tab\nkey Tab\ndump\nkey Alt+S\ndump\nok\n",
                             "-o '" + (dir_ / "out.devmode").string() + "'");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    auto dumps = Dumps(run);
    ASSERT_EQ(dumps.size(), 2u) << run.out;
    const nlohmann::json* copies = FocusedOf(dumps[0]);
    ASSERT_NE(copies, nullptr);
    EXPECT_EQ((*copies)["id"], paper::kCopiesEdit);
    EXPECT_EQ((*copies)["selected"], nlohmann::json::array({0, 1}));
    const nlohmann::json* scaling = FocusedOf(dumps[1]);
    ASSERT_NE(scaling, nullptr);
    EXPECT_EQ((*scaling)["id"], paper::kScalingEdit);
    EXPECT_EQ((*scaling)["selected"], nlohmann::json::array({0, 3}));
}

TEST_F(PropertiesVerb, DialogsOpenOnTheirFirstControlAndGiveTheFocusBack) {
    namespace paper = luma::ui::ids::paper_page;
    namespace options = luma::ui::ids::options_page;
    namespace color = luma::ui::ids::color_adjust_page;
    // The dumps come in pairs, one with a dialog open and one after it closes, when the focus must
    // be back on the control that opened it. The multi-cut list counts as such a control, since
    // selecting "Custom..." opens a dialog. The final cancel closes the sheet, hence exit code 2.
    Outcome run = Properties(
        "click 1003\ndump\nok\ndump\n"
        "tab 1\nselect 1048 Custom...\ndump\ncancel\ndump\n"
        "tab 2\nclick 1076\ndump\ncancel\ndump\n"
        "click 1079\ndump\ncancel\ndump\ncancel\n");
    EXPECT_EQ(run.exitCode, 2) << run.err;
    auto dumps = Dumps(run);
    const std::pair<std::string, int> expected[] = {
        {"dialog", IDOK},
        {"sheet", paper::kAboutButton},
        {"dialog", luma::ui::ids::custom_cut_dialog::kTwoParts},
        {"sheet", options::kMultiCutList},
        {"dialog", luma::ui::ids::fine_adjust_dialog::kAdjustBox},
        {"sheet", color::kFineAdjustButton},
        {"filedialog", IDC_FILE_NAME},
        {"sheet", color::kSaveButton}};
    // Must hold before the loop, which indexes `expected` by dump number.
    ASSERT_EQ(dumps.size(), std::size(expected)) << run.out;
    for (std::size_t i = 0; i < dumps.size(); ++i) {
        EXPECT_EQ(dumps[i]["kind"], expected[i].first) << i;
        const nlohmann::json* focused = FocusedOf(dumps[i]);
        ASSERT_NE(focused, nullptr) << i << ": " << dumps[i].dump();
        EXPECT_EQ((*focused)["id"], expected[i].second) << i;
    }
}

TEST_F(PropertiesVerb, TheFileDialogOfTheJapaneseSheetIsJapanese) {
    Outcome run = Properties("tab 2\nclick 1079\ndump\ncancel\ncancel\n", "--lang ja");
    EXPECT_EQ(run.exitCode, 2) << run.err;
    auto dumps = Dumps(run);
    ASSERT_EQ(dumps.size(), 1u) << run.out;
    EXPECT_EQ(dumps[0]["kind"], "filedialog");
    // Looking for the Japanese texts and also for the absence of the English ones catches a dialog
    // that is translated in part. The '&' marks are part of the dumped text.
    std::vector<std::string> texts;
    for (const auto& control : dumps[0]["controls"]) texts.push_back(control["text"]);
    for (const char* text : {"ファイル名(&N):", "ファイルの種類(&T):", "保存(&S)", "キャンセル"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    for (const char* english : {"File &name:", "&Save", "Cancel"})
        EXPECT_EQ(std::find(texts.begin(), texts.end(), english), texts.end()) << english;
}

// OK on a read-only sheet still ends with exit code 0; that nothing was stored shows in the
// message on standard error and in the spooler file.
TEST_F(PropertiesVerb, ReadOnlyDisablesTheSettingsAndStoresNothing) {
    // A click on continuous print changes nothing and lights no Apply.
    Outcome run = Properties("click 1090\ndump\ntab 1\ndump\nok\n", "--read-only");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    auto dumps = Dumps(run);
    ASSERT_EQ(dumps.size(), 2u) << run.out;
    namespace paper = luma::ui::ids::paper_page;
    namespace options = luma::ui::ids::options_page;
    // dumps[0] is the Paper page and dumps[1] Options, so the ids in this loop and the later one
    // must be looked up in their own dump. Labels are disabled along with their controls, while
    // the About button stays usable.
    for (int id :
         {paper::kPaperLabel, paper::kPaperList, paper::kPixelsLabel, paper::kPixelReadOut,
          paper::kResolutionLabel, paper::kResolutionText, paper::kOrientationLabel,
          paper::kPortrait, paper::kLandscape, paper::kCopiesLabel, paper::kCopiesEdit,
          paper::kCopiesSpin, paper::kContinuousPrint, paper::kCopiesRange, paper::kScalingLabel,
          paper::kScalingEdit, paper::kScalingSpin, paper::kPercentLabel, paper::kScalingRange})
        EXPECT_EQ((*ControlOf(dumps[0], id))["enabled"], false) << id;
    EXPECT_EQ((*ControlOf(dumps[0], paper::kContinuousPrint))["checked"], false);
    EXPECT_EQ(dumps[0]["changed"], false) << "Apply stays dark";
    EXPECT_EQ((*ControlOf(dumps[0], paper::kAboutButton))["enabled"], true);
    for (int id : {options::kDensityLabel, options::kDensityList, options::kSharpnessLabel,
                   options::kSharpnessList, options::kCoefficientEdit, options::kCoefficientSpin,
                   options::kCoefficientLabel, options::kOffsetEdit, options::kOffsetSpin,
                   options::kOffsetLabel, options::kPrintingModeLabel, options::kPrintingModeList,
                   options::kMarginCut, options::kMultiCutLabel, options::kMultiCutList,
                   options::kDefaultsButton})
        EXPECT_EQ((*ControlOf(dumps[1], id))["enabled"], false) << id;
    EXPECT_NE(run.err.find("stay as they were"), std::string::npos) << run.err;
    auto spooler = nlohmann::json::parse(luma::testing::FileText(dir_ / "state" / "spooler.json"));
    for (const auto& printer : spooler["printers"])
        EXPECT_EQ(printer["devmode"], "") << "no stored settings";
}

// Three runs share one state folder. Without -o, OK stores the preferences there; the second run
// shows them in the sheet, and a print without --devmode takes its 2 copies from them.
TEST_F(PropertiesVerb, OkStoresThePrintingPreferencesThatPrintStartsFrom) {
    Outcome first = Properties("type 1004 2\nok\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "printing preferences of \"VELDRAN LUMETRA-DX(SCSI)\" stored\n");
    Outcome again = Properties("dump\ncancel\n");
    EXPECT_EQ(again.exitCode, 2);
    // The leading newline checks that the message starts a line of its own after the dump.
    EXPECT_NE(again.out.find("\ncancelled: nothing changed\n"), std::string::npos) << again.out;
    auto dumps = Dumps(again);
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ((*ControlOf(dumps[0], 1004))["text"], "2");
    Outcome print = Lumetra(std::string("print '") + LUMA_SOURCE_DIR + "/samples/photo.jpg'");
    ASSERT_EQ(print.exitCode, 0) << print.err;
    EXPECT_NE(print.out.find("x 2 copies"), std::string::npos) << print.out;
}

// Apply fixes the result at that moment: the later 9 is dropped, 4 is written, and the run ends
// with 0 despite the cancel. Without an apply, cancel gives 2 and no output file is created.
TEST_F(PropertiesVerb, ApplyThenCancelKeepsWhatWasApplied) {
    const std::string out = (dir_ / "out.devmode").string();
    Outcome run = Properties("type 1004 4\napply\ntype 1004 9\ncancel\n", "-o '" + out + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadRecord(out).dmPublic.dmCopies, 4);
    Outcome cancelled =
        Properties("type 1004 5\ncancel\n", "-o '" + (dir_ / "never.devmode").string() + "'");
    EXPECT_EQ(cancelled.exitCode, 2);
    EXPECT_FALSE(fs::exists(dir_ / "never.devmode"));
}

TEST_F(PropertiesVerb, SpinArrowsMoveTheValues) {
    // Spin 1009 drives the copies edit, 1 up 2 giving 3, and spin 1008 the scaling edit, 100 down
    // 1 giving 99. A spin without a count moves one step.
    Outcome run = Properties("spin 1009 up 2\nspin 1008 down\ndump\ncancel\n");
    EXPECT_EQ(run.exitCode, 2) << run.err;
    auto dumps = Dumps(run);
    ASSERT_EQ(dumps.size(), 1u) << run.out;
    EXPECT_EQ((*ControlOf(dumps[0], 1004))["text"], "3");
    EXPECT_EQ((*ControlOf(dumps[0], 1005))["text"], "99");
    EXPECT_EQ(dumps[0]["changed"], true);
}

TEST_F(PropertiesVerb, JapaneseTemplatesAndPictures) {
    // `shot about` comes while the About dialog is open, so it pictures that dialog. The name
    // given to shot becomes a .png file in the --shots folder.
    Outcome run = Properties("dump\nshot paper\nclick 1003\nshot about\nok\ncancel\n",
                             "--lang ja --shots '" + (dir_ / "shots").string() + "'");
    EXPECT_EQ(run.exitCode, 2) << run.err;
    auto dumps = Dumps(run);
    ASSERT_EQ(dumps.size(), 1u);
    std::string label = (*ControlOf(dumps[0], 1015))["text"];
    EXPECT_NE(label, "Paper Si&ze :") << "the Japanese template";
    for (const char* name : {"paper.png", "about.png"}) {
        std::string png = luma::testing::FileText(dir_ / "shots" / name);
        ASSERT_GT(png.size(), 8u) << name;
        // A PNG file begins with an eight-byte signature whose bytes 1 to 3 are the letters PNG;
        // byte 0 is not a letter.
        EXPECT_EQ(png.substr(1, 3), "PNG") << name;
    }
}

TEST_F(PropertiesVerb, AScriptErrorNamesItsLine) {
    Outcome unknown = Properties("dump\n# a comment\nfrobnicate 3\n");
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("line 3"), std::string::npos) << unknown.err;
    EXPECT_TRUE(unknown.out.empty()) << "the script is checked before the sheet opens";
    Outcome missing = Properties("click 4242\n");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("line 1"), std::string::npos) << missing.err;
    // The shots folder here is dir_ itself, so "../escape" would put the picture in its parent,
    // which is where the last check looks.
    Outcome shotName = Properties("shot ../escape\n", "--shots '" + dir_.string() + "'");
    EXPECT_EQ(shotName.exitCode, 1);
    EXPECT_FALSE(fs::exists(dir_.parent_path() / "escape.png"));
}

TEST_F(PropertiesVerb, StandardInputIsTakenLineByLine) {
    // The first line runs (its dump is out) before the mistake on the second is met.
    Outcome run = Lumetra("properties --script -", "dump\nbogus\nok\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(Dumps(run).size(), 1u) << run.out;
    EXPECT_NE(run.err.find("line 2"), std::string::npos) << run.err;
    Outcome ok = Lumetra("properties --script - -o '" + (dir_ / "in.devmode").string() + "'",
                         "type 1004 6\nok\n");
    ASSERT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_EQ(ReadRecord(dir_ / "in.devmode").dmPublic.dmCopies, 6);
}

TEST_F(PropertiesVerb, AnEmptyOutputFileNameIsRefusedAndNothingIsStored) {
    // The refusal comes before the script has any effect: there is no output, and the second run
    // still finds the default of 1 copy instead of 3.
    Outcome run = Properties("type 1004 3\nok\n", "-o ''");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("--out: the file name is empty"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    Outcome after = Properties("dump\ncancel\n");
    auto dumps = Dumps(after);
    ASSERT_EQ(dumps.size(), 1u) << after.out;
    EXPECT_EQ((*ControlOf(dumps[0], 1004))["text"], "1") << "the preferences were not stored";
}

TEST_F(PropertiesVerb, TheEndOfTheScriptCancels) {
    // No ok or cancel follows, yet the run ends with the exit code of a cancelled sheet.
    Outcome run = Properties("type 1004 5\n");
    EXPECT_EQ(run.exitCode, 2) << run.err;
}

TEST_F(PropertiesVerb, ThePrinterSheet) {
    // --device opens a different sheet: its first page is template 101, where the preferences
    // sheet starts with 110.
    Outcome run = Properties("dump\nok\n", "--device");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    auto dumps = Dumps(run);
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["template"], 101);
}

}  // namespace
