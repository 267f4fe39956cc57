// The colour pages and the port's settings dialog as a user runs them: a
// curve dragged in Fine Adjust reaches the printed sheet exactly as the
// colour engine computes it, and `lumetra ports configure` saves the values
// the next job uses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "color/color_engine.h"
#include "host/core/image_io.h"
#include "settings/driver_devmode.h"
#include "tests/program/program_folder.h"
#include "tests/support/small_disk.h"

namespace {

namespace fs = std::filesystem;

using Outcome = luma::testing::ProgramRun;

// The dialogs keep the real clock.
class ColorPagesVerbs : public luma::testing::ProgramFolder {
  protected:
    ColorPagesVerbs() : ProgramFolder(Clock::Real) {}
    // The program on a state folder elsewhere than this test's.
    static Outcome LumetraOn(const fs::path& state, const std::string& arguments) {
        // The state option goes before the command. The folder is quoted here, while the arguments
        // are passed on as they stand, so callers quote their own paths and port names.
        return luma::testing::RunProgram(
            LUMETRA_PROGRAM, "--state " + luma::testing::Quoted(state) + " " + arguments);
    }
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the program is started with the returned path. A name used again replaces the earlier
    // script.
    fs::path Script(const std::string& name, const std::string& text) {
        const fs::path path = dir_ / name;
        std::ofstream(path) << text;
        return path;
    }
    // The registry value of the SCSI port in the state folder.
    std::optional<long> PortValue(const std::string& name) {
        // The file is parsed afresh on each call, so a check sees what the last run of the program
        // left on disk.
        const auto registry =
            nlohmann::json::parse(luma::testing::FileText(dir_ / "state" / "registry.json"));
        // The search goes through the whole tree and relies only on a value being an object with
        // "name" and "dword". It compares no port name, the last match wins, and a name found
        // nowhere gives nullopt, which equals no expected number.
        std::optional<long> found;
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
            if (node.is_object()) {
                // The key is tested first because operator[] on a const json object must not be
                // given a missing key.
                if (node.contains("name") && node["name"] == name && node.contains("dword"))
                    found = node["dword"].get<long>();
                for (const auto& item : node.items()) walk(item.value());
            } else if (node.is_array()) {
                for (const auto& item : node) walk(item);
            }
        };
        walk(registry);
        return found;
    }
};

// Three runs of the program follow one another: the first tells where the graph lies, the second
// drags the curve and saves the record, the third prints with that record. The expected colours
// then come from a colour engine loaded with the curves read back from the saved record.
TEST_F(ColorPagesVerbs, ACurveDraggedInFineAdjustReachesThePrintedSheetAsTheEngineComputesIt) {
    // Where the graph lies in the dialog, from the dialog itself.
    Outcome look = Lumetra("properties --script '" +
                           Script("look.txt", "tab 2\nclick 1076\ndump\n").string() + "'");
    // This script ends without pressing OK, so the run exits with 2 and not 0.
    ASSERT_EQ(look.exitCode, 2) << look.err;
    // A dump is one line of JSON. Only the text before the first newline is parsed, since the
    // program may print plain lines after it.
    const auto dump = nlohmann::json::parse(look.out.substr(0, look.out.find('\n')));
    ASSERT_EQ(dump["template"], 125);
    std::vector<int> graph;
    for (const auto& control : dump["controls"])
        if (control["id"] == 1027) graph = control["rect"].get<std::vector<int>>();
    // The rectangle stays empty if no control has the graph's id, so the size is asserted before
    // anything indexes it.
    ASSERT_EQ(graph.size(), 4u);
    // A width of 256 gives one pixel to each input level, which is why the script can use curve
    // values as pixel offsets without scaling.
    ASSERT_EQ(graph[2] - graph[0], 256);
    const int left = graph[0], top = graph[1];
    // Turns a curve point (input h, output v) into dialog coordinates. Screen rows grow downward,
    // so output 255 is at the graph's top row: the point (100, 100) lies 155 rows below the top
    // and (100, 170) lies 85 rows below it.
    auto at = [&](int h, int v) {
        return std::to_string(left + h) + " " + std::to_string(top + 255 - v);
    };

    // Switch the curves on, press on the line at 100 and drag the point up to 170.
    const std::string drag = "tab 2\nclick 1076\nclick 1013\nmouse down " + at(100, 100) +
                             "\nmouse move " + at(100, 170) + "\nmouse up " + at(100, 170) +
                             "\nok\napply\nok\n";
    Outcome edited = Lumetra("properties --script '" + Script("drag.txt", drag).string() +
                             "' -o '" + (dir_ / "curve.devmode").string() + "'");
    ASSERT_EQ(edited.exitCode, 0) << edited.err;
    const std::string bytes = luma::testing::FileText(dir_ / "curve.devmode");
    // The file must be exactly one record long, or the memcpy below would read past its end or
    // leave fields unset.
    ASSERT_EQ(bytes.size(), sizeof(luma::settings::DriverDevMode));
    luma::settings::DriverDevMode record;
    std::memcpy(&record, bytes.data(), sizeof record);
    luma::color::ToneCurveSet curves;
    // The record holds the curves as plain bytes, so they are copied into the typed structure,
    // which avoids any demand on their alignment.
    std::memcpy(&curves, record.dmPrivate.toneCurves, sizeof curves);
    EXPECT_EQ(curves.adjust, 1);
    // With eachColor at 0 the one All curve serves the three channels, so it is the curve the drag
    // must have changed.
    EXPECT_EQ(curves.eachColor, 0);
    const auto& all = curves.curves[luma::color::kAll];
    // An untouched curve has two points, its ends. The press on the line adds a third between
    // them, so the dragged point is at index 1.
    ASSERT_EQ(all.count, 3);
    EXPECT_EQ(all.inputs[1], 100);
    EXPECT_EQ(all.outputs[1], 170);

    // A photo of one colour, printed with that record on the SCSI printer.
    const std::uint8_t color[3] = {60, 120, 200};
    {
        // The braces close the stream, which flushes the last pixels before the program opens the
        // picture.
        std::ofstream ppm(dir_ / "flat.ppm", std::ios::binary);
        // A binary PPM: width, height and maximum value as text, then three bytes for each pixel
        // in the order red, green, blue. With one colour all over, scaling or turning the photo
        // cannot change the value at the centre.
        ppm << "P6 600 900 255\n";
        for (int i = 0; i < 600 * 900; ++i) ppm.write(reinterpret_cast<const char*>(color), 3);
    }
    // Colour management is switched off so that the sheet can be compared with the curve's table
    // alone.
    Outcome printed =
        Lumetra("print --printer SCSI --no-color-management --devmode '" +
                (dir_ / "curve.devmode").string() + "' --out '" + (dir_ / "sheets").string() +
                "' '" + (dir_ / "flat.ppm").string() + "'");
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    fs::path sheet;
    for (const auto& entry : fs::directory_iterator(dir_ / "sheets"))
        if (entry.path().extension() == ".png") sheet = entry.path();
    // Without a PNG in the folder the path stays empty, and the test stops here before it tries to
    // read a picture.
    ASSERT_FALSE(sheet.empty());
    const luma::host::Image image = luma::host::ReadImage(sheet);

    auto engine = luma::color::ColorEngine::Create();
    ASSERT_NE(engine, nullptr);
    engine->LoadCurves(curves);
    const BYTE* table = engine->Curve(luma::color::kAll)->table;
    // If the table left 120 unchanged, the green comparison below would also pass for a sheet
    // printed without the curve.
    EXPECT_NE(table[120], 120);  // the curve bends this colour
    const std::uint8_t* centre =
        image.Pixel(image.width / 2, image.height / 2);  // blue, green, red
    // The picture stores blue first while the colour above is written red first, so index 2 is
    // compared with color[0], and index 0 with color[2].
    EXPECT_EQ(centre[2], table[color[0]]);
    EXPECT_EQ(centre[1], table[color[1]]);
    EXPECT_EQ(centre[0], table[color[2]]);
}

// The result points into the given dump, so it is valid only while that dump lives and is not
// changed. It is null when no control has the id.
const nlohmann::json* ControlOf(const nlohmann::json& dump, int id) {
    for (const auto& control : dump["controls"])
        if (control["id"] == id) return &control;
    return nullptr;
}

// Keeps the lines that start with a brace and skips the program's plain messages. The order is
// kept, so index 0 belongs to the script's first dump command.
std::vector<nlohmann::json> Dumps(const std::string& out) {
    std::vector<nlohmann::json> dumps;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.front() == '{') dumps.push_back(nlohmann::json::parse(line));
    return dumps;
}

// One dialog session is examined at four moments, one for each dump in the script, and then
// through the record that OK writes.
TEST_F(ColorPagesVerbs, TheColorAdjustPageScripted) {
    const std::string script =
        "tab Color Adjust\nclick 1091\ntype 1149 40\ndump\n"  // Same in Brightness: G and B follow
        "type 1152 9\ndump\ntab 0\ndump\n"                    // gamma 9: slider +5, the page stays
        "type 1112 30\nclick 1140\nclick 1077\ndump\n"        // Defaults
        "ok\n";
    Outcome run = Lumetra("properties --script '" + Script("page.txt", script).string() + "' -o '" +
                          (dir_ / "page.devmode").string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto dumps = Dumps(run.out);
    ASSERT_EQ(dumps.size(), 4u);
    // The script never types into 1118 or 1119. They show 40, and the sliders 1125 and 1126 stand
    // at 40, only because the value typed for one channel is carried to the others.
    EXPECT_EQ((*ControlOf(dumps[0], 1118))["text"], "40");
    EXPECT_EQ((*ControlOf(dumps[0], 1119))["text"], "40");
    EXPECT_EQ((*ControlOf(dumps[0], 1125))["pos"], 40);
    EXPECT_EQ((*ControlOf(dumps[0], 1126))["pos"], 40);
    // While the number is being typed, the slider stops at its limit of 5 but the text keeps the
    // 9. The text is corrected only on the attempt to leave the page.
    EXPECT_EQ((*ControlOf(dumps[1], 1151))["pos"], 5);
    EXPECT_EQ((*ControlOf(dumps[1], 1152))["text"], "9");
    // The change to tab 0 is refused: the same page is still shown after one beep, the 9 has
    // become 5, and the focus is on the corrected field.
    EXPECT_EQ(dumps[2]["template"], 127);
    EXPECT_EQ(dumps[2]["beeps"], 1);
    EXPECT_EQ((*ControlOf(dumps[2], 1152))["text"], "5");
    EXPECT_EQ((*ControlOf(dumps[2], 1152))["focused"], true);
    for (int same : {1140, 1141, 1142})
        EXPECT_EQ((*ControlOf(dumps[3], same))["checked"], true) << same;
    // Defaults puts the numbers back but leaves 1091 as the script's first click set it, which is
    // why the saved record below still has adjust at 1.
    EXPECT_EQ((*ControlOf(dumps[3], 1091))["checked"], true);
    EXPECT_EQ((*ControlOf(dumps[3], 1112))["text"], "0");

    const std::string bytes = luma::testing::FileText(dir_ / "page.devmode");
    ASSERT_EQ(bytes.size(), sizeof(luma::settings::DriverDevMode));
    luma::settings::DriverDevMode record;
    std::memcpy(&record, bytes.data(), sizeof record);
    luma::color::ColorAdjust adjust;
    std::memcpy(&adjust, record.dmPrivate.colorAdjust, sizeof adjust);
    EXPECT_EQ(adjust.adjust, 1);
    // Zeros here show that the earlier 40 and 5 did not survive Defaults into the saved record.
    EXPECT_EQ(adjust.brightness[1], 0);
    EXPECT_EQ(adjust.gamma[0], 0);
    EXPECT_EQ(adjust.contrastSame, 1);
}

// The runs share one state folder and build on each other, so their order matters: each expects
// the values that the last successful OK stored.
TEST_F(ColorPagesVerbs, PortsConfigureSavesWhatTheDialogAllows) {
    const std::string port = "'LUMETRA(1:0:4)'";
    // Time-out off: 40000 seconds is taken as 180.
    Outcome off = Lumetra("ports configure " + port + " --script '" +
                          Script("off.txt", "type 1004 40000\nclick 1003\nok\n").string() + "'");
    // The time-out starts switched on, so the single click on 1003 turns it off.
    ASSERT_EQ(off.exitCode, 0) << off.err;
    EXPECT_EQ(off.out, "LUMETRA(1:0:4): time-out off, 180 seconds\n");
    EXPECT_EQ(PortValue("TimeOutSec"), 180);
    EXPECT_EQ(PortValue("EnableTimeOut"), 0);

    // Time-out on: 40000 beeps and keeps the dialog; nothing changes.
    Outcome on =
        Lumetra("ports configure " + port + " --script '" +
                Script("on.txt", "click 1003\ntype 1004 40000\nok\ndump\ncancel\n").string() + "'");
    ASSERT_EQ(on.exitCode, 2) << on.err;
    const auto dump = nlohmann::json::parse(on.out.substr(0, on.out.find('\n')));
    EXPECT_EQ(dump["template"], 110);
    EXPECT_EQ(dump["beeps"], 1);
    // What follows the dump line reports the stored values, still those of the first run, and not
    // the 40000 left in the dialog.
    EXPECT_EQ(on.out.substr(on.out.find('\n') + 1),
              "the dialog was cancelled\nLUMETRA(1:0:4): time-out off, 180 seconds\n");
    EXPECT_EQ(PortValue("EnableTimeOut"), 0);

    // 32000 with the time-out on is saved.
    Outcome saved =
        Lumetra("ports configure " + port + " --script '" +
                Script("saved.txt", "click 1003\ntype 1004 32000\nok\n").string() + "'");
    // The cancelled run saved nothing, so the click again starts from off. This OK leaves the
    // time-out on, which the loop below needs because its scripts do not click 1003.
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(saved.out, "LUMETRA(1:0:4): time-out on, 32000 seconds\n");

    // Typed numbers a 32-bit read cannot hold are refused like any other out
    // of range: the dialog stays until the script ends and closes it.
    for (const char* seconds : {"2147483648", "4294967356"}) {
        // 2147483648 is one more than a signed 32-bit number can hold. 4294967356 is 2^32 + 60, so
        // a read that wrapped would give an acceptable 60 and save it; the stored 32000 shows that
        // it did not.
        SCOPED_TRACE(seconds);
        Outcome refused = Lumetra(
            "ports configure " + port + " --script '" +
            Script("big.txt", std::string("type 1004 ") + seconds + "\nok\n").string() + "'");
        EXPECT_EQ(refused.exitCode, 2) << refused.err;
        EXPECT_EQ(refused.out,
                  "the dialog was cancelled\nLUMETRA(1:0:4): time-out on, 32000 seconds\n");
        EXPECT_EQ(PortValue("TimeOutSec"), 32000);
    }

    Outcome unknown =
        Lumetra("ports configure NOPORT --script '" + Script("none.txt", "").string() + "'");
    // An unknown port is an error with exit code 1, distinct from the 2 of a dialog that was
    // cancelled.
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("no port NOPORT"), std::string::npos) << unknown.err;
}

// OK on a disk that cannot take the values: the dialog keeps them (a beep)
// until the script ends, and the last line says what the port holds.
TEST_F(ColorPagesVerbs, PortsConfigureOnAFullDiskSaysWhatIsStored) {
    // Only the state folder lies on the small disk. The scripts go to the test's own folder
    // outside it, so they can still be written once the disk is full.
    luma::testing::SmallDisk disk(dir_ / "small");
    if (!disk.Mounted()) GTEST_SKIP() << "needs root to mount a small file system";
    const fs::path state = dir_ / "small" / "state";
    const std::string port = "'LUMETRA(1:0:4)'";
    Outcome saved = LumetraOn(state, "ports configure " + port + " --script '" +
                                         Script("180.txt", "type 1004 180\nok\n").string() + "'");
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    // The first run must succeed while there is room: it provides the 180 seconds and the file
    // contents that the failed save is measured against.
    const std::string registry = luma::testing::FileText(state / "registry.json");
    disk.Fill();
    Outcome full =
        LumetraOn(state, "ports configure " + port + " --script '" +
                             Script("60.txt", "type 1004 60\nok\ndump\n").string() + "'");
    EXPECT_NE(full.exitCode, 0);
    EXPECT_NE(full.out.find("\"beeps\":1"), std::string::npos) << full.out;
    // Takes the last line of the output. The search starts at size - 2 to step over the final
    // newline: for "a\nb\n" it finds the newline at index 1 and leaves "b\n".
    EXPECT_EQ(full.out.substr(full.out.rfind('\n', full.out.size() - 2) + 1),
              "LUMETRA(1:0:4): time-out on, 180 seconds\n")
        << full.out;
    EXPECT_NE(full.err.find("registry.json: No space left on device"), std::string::npos)
        << full.err;
    // The whole file is compared, so a failed save that emptied or partly rewrote the registry
    // would show.
    EXPECT_EQ(luma::testing::FileText(state / "registry.json"), registry);
}

}  // namespace
