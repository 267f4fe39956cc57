// The verbs around printing, run as a user runs them: the lumetra program
// on a fresh state folder, its output, its one-line errors and exit codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/small_disk.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;

using Outcome = luma::testing::ProgramRun;

// Gives each test a fresh folder, with the program's state in its "state" subfolder. Scripts,
// pictures and traces lie beside the state, so a test can count the files in the state, damage
// them or delete the state without touching its own inputs.
class HostVerbs : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = luma::testing::FreshTestFolder(); }
    void TearDown() override {
        std::error_code ignored;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        fs::remove_all(dir_, ignored);
    }

    Outcome Lumetra(const std::string& arguments) { return LumetraOn(dir_ / "state", arguments); }
    // Only the state path is quoted here. The arguments go on the command line as they are, so
    // callers quote their own paths. The state folder is a parameter for the test that keeps it on
    // a small disk of its own.
    Outcome LumetraOn(const fs::path& state, const std::string& arguments) {
        return luma::testing::RunProgram(
            LUMETRA_PROGRAM,
            "--state " + luma::testing::ShellQuote(state.string()) + " " + arguments);
    }

    fs::path dir_;
};

TEST_F(HostVerbs, PrintersListsTheReadyMadePrintersWithOneDefault) {
    Outcome run = Lumetra("printers");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("VELDRAN LUMETRA-DX(SCSI)       SCSI     LUMETRA(1:0:4)   ready"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("VELDRAN LUMETRA-DX(LPT/USB)    LPT/USB  USB001           ready"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("VELDRAN LUMETRA-DX(LPT1)       LPT/USB  LPT1             ready"),
              std::string::npos)
        << run.out;
    // Counts the lines that end in " yes". Each search starts one character past the last match,
    // so it cannot find the same one again.
    std::size_t defaults = 0;
    for (std::size_t at = run.out.find(" yes\n"); at != std::string::npos;
         at = run.out.find(" yes\n", at + 1))
        ++defaults;
    EXPECT_EQ(defaults, 1u);
    // Nothing made the state folder beforehand, so listing the printers is enough to set it up.
    EXPECT_TRUE(fs::is_directory(dir_ / "state" / "printouts"));
    EXPECT_TRUE(fs::exists(dir_ / "state" / "spooler.json"));
}

TEST_F(HostVerbs, CapsAnswersByNameOrNumberWithTheOutput) {
    Outcome names = Lumetra("caps papernames --printer usb");
    ASSERT_EQ(names.exitCode, 0) << names.err;
    EXPECT_EQ(names.out,
              "DC_PAPERNAMES (16) on \"VELDRAN LUMETRA-DX(LPT/USB)\": 5\n  \"M\"\n  \"L\"\n  "
              "\"W\"\n  \"X\"\n  "
              "\"Postcard\"\n");
    // Without --printer the question goes to the default printer, the SCSI one, as the answer
    // shows.
    Outcome copies = Lumetra("caps 18");
    EXPECT_EQ(copies.out, "DC_COPIES (18) on \"VELDRAN LUMETRA-DX(SCSI)\": 240\n");
    // A number without a known name is still asked and reported as not answered, with exit code 0;
    // only a word that is no capability name is an error.
    Outcome unknown = Lumetra("caps 40");
    EXPECT_EQ(unknown.exitCode, 0);
    EXPECT_EQ(unknown.out,
              "capability 40 (40) on \"VELDRAN LUMETRA-DX(SCSI)\": GDI_ERROR (not answered)\n");
    Outcome bad = Lumetra("caps DC_NONSENSE");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err,
              "lumetra: unknown capability \"DC_NONSENSE\" (a DC_ name such as DC_PAPERS, or a "
              "number)\n");
}

// A verb that only shows a dialog or answers a capability needs the
// printers, not the devices behind them: once the printers are installed it
// plugs in no simulated printer (which would make its printouts folder).
TEST_F(HostVerbs, DialogOnlyVerbsStartNoSimulatedPrinter) {
    ASSERT_EQ(Lumetra("printers").exitCode, 0);
    // The first run made this folder. With it gone, its return would show that a verb had plugged
    // in a simulated printer.
    fs::remove_all(dir_ / "state" / "printouts");
    // The stream is a temporary that closes at the end of the statement, so the script is on disk
    // before the program reads it.
    std::ofstream(dir_ / "cancel.script") << "cancel\n";
    EXPECT_EQ(Lumetra("caps 18").exitCode, 0);
    // A dialog left with Cancel gives exit code 2, as a cancelled job does.
    EXPECT_EQ(
        Lumetra("properties --printer usb --script '" + (dir_ / "cancel.script").string() + "'")
            .exitCode,
        2);
    EXPECT_FALSE(fs::exists(dir_ / "state" / "printouts"));
    // The counter-check: a verb that does start the printers brings the folder back, so its
    // absence above means something.
    EXPECT_EQ(Lumetra("printers").exitCode, 0);
    EXPECT_TRUE(fs::exists(dir_ / "state" / "printouts")) << "printers shows the devices";
}

TEST_F(HostVerbs, DevmodeConvertWritesTheDriversRecordAndCheckSpeaksItsMessage) {
    // A public header alone, landscape, 3 copies: the conversion keeps both.
    std::string header(220, '\0');
    // Fields are little-endian, low byte first: 0x01 at 64 and 0x04 at 65 read as 0x0401.
    header[64] = 0x01, header[65] = 0x04;  // dmSpecVersion 0x401
    // 220 does not fit a signed char, hence the cast; the high byte at 69 stays 0.
    header[68] = static_cast<char>(220);   // dmSize
    // The two bytes make 0x00000101: bit 0x001 marks the orientation as set and bit 0x100 the
    // copies. Fields without their bit do not count as given.
    header[72] = 0x01, header[73] = 0x01;  // dmFields: orientation, copies
    header[76] = 2;                        // dmOrientation
    header[86] = 3;                        // dmCopies
    { std::ofstream(dir_ / "foreign.devmode", std::ios::binary) << header; }
    Outcome convert = Lumetra("devmode convert '" + (dir_ / "foreign.devmode").string() + "' -o '" +
                              (dir_ / "own.devmode").string() + "' --printer scsi");
    ASSERT_EQ(convert.exitCode, 0) << convert.err;
    // The 220 bytes of the public header are followed by 2148 more that the foreign record did not
    // have; the model byte checked below is the first of them.
    ASSERT_EQ(fs::file_size(dir_ / "own.devmode"), 2368u);
    std::string own = luma::testing::FileText(dir_ / "own.devmode");
    EXPECT_EQ(own[76], 2) << "orientation taken";
    EXPECT_EQ(own[86], 3) << "copies taken";
    EXPECT_EQ(own[220], 1) << "model of the SCSI printer";

    // The converted record passes unchanged, so the refusal that follows comes from the scale
    // alone.
    Outcome accepted = Lumetra("devmode check '" + (dir_ / "own.devmode").string() + "'");
    EXPECT_EQ(accepted.exitCode, 0) << accepted.err;

    own[84] = 24, own[85] = 0;  // dmScale 24
    { std::ofstream(dir_ / "scale.devmode", std::ios::binary) << own; }
    Outcome refused = Lumetra("devmode check '" + (dir_ / "scale.devmode").string() + "'");
    EXPECT_EQ(refused.exitCode, 1);
    // check puts the driver's message straight after the file name, while render, below, adds that
    // the driver refuses the settings.
    EXPECT_EQ(refused.err,
              "lumetra: " + (dir_ / "scale.devmode").string() + ": Invalid scale factor.\n");

    // render takes the record through the same check as print.
    Outcome render = Lumetra(
        std::string("render '") + LUMA_SOURCE_DIR + "/samples/photo.jpg' --model scsi --devmode '" +
        (dir_ / "scale.devmode").string() + "' -o '" + (dir_ / "job.prn").string() + "'");
    EXPECT_EQ(render.exitCode, 1);
    EXPECT_EQ(render.err, "lumetra: " + (dir_ / "scale.devmode").string() +
                              ": the driver refuses the settings: Invalid scale factor.\n");
    EXPECT_FALSE(fs::exists(dir_ / "job.prn"));

    // The language changes the driver's message but not the program's prefix or the path.
    Outcome japanese =
        Lumetra("--lang ja devmode check '" + (dir_ / "scale.devmode").string() + "'");
    EXPECT_EQ(japanese.err,
              "lumetra: " + (dir_ / "scale.devmode").string() + ": 拡大縮小率が無効です。\n");

    { std::ofstream(dir_ / "short.devmode", std::ios::binary) << "a few bytes"; }
    // Eleven bytes cannot hold even the 220-byte public header.
    Outcome tooShort = Lumetra("devmode check '" + (dir_ / "short.devmode").string() + "'");
    EXPECT_EQ(tooShort.exitCode, 1);
    EXPECT_NE(tooShort.err.find("not a settings record"), std::string::npos) << tooShort.err;
    // The first newline is also the last character, so there is exactly one line.
    EXPECT_EQ(tooShort.err.find('\n'), tooShort.err.size() - 1) << "one line";

    // The input does not exist, and the output file must not be created on the way to finding that
    // out.
    Outcome missingOut = Lumetra("devmode convert '" + (dir_ / "missing.devmode").string() +
                                 "' -o '" + (dir_ / "never.devmode").string() + "'");
    EXPECT_EQ(missingOut.exitCode, 1);
    EXPECT_FALSE(fs::exists(dir_ / "never.devmode")) << "nothing half written";
}

TEST_F(HostVerbs, PrintEndsWithOneSummaryLineAndLeavesTheSheets) {
    Outcome run = Lumetra(std::string("print '") + LUMA_SOURCE_DIR +
                          "/samples/photo.jpg' --printer scsi --copies 2");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Takes the last line with its newline. The search starts before the final newline: in
    // "a\nb\n", of size 4, it starts at 2, finds the newline at 1 and leaves "b\n". With a single
    // line rfind gives npos, and npos + 1 is 0, so the whole text is taken.
    std::string last = run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1);
    // Two copies of one page still make one sheet file: the copies are counted in the summary, not
    // in the folder.
    EXPECT_EQ(last, "printed 1 page x 2 copies on \"VELDRAN LUMETRA-DX(SCSI)\": 1 sheet in " +
                        (dir_ / "state" / "printouts").string() + "\n");
    std::size_t pngs = 0, sides = 0;
    for (const auto& entry : fs::directory_iterator(dir_ / "state" / "printouts")) {
        // The comparison adds 1 or 0, so both kinds are counted in one pass.
        pngs += entry.path().extension() == ".png";
        sides += entry.path().extension() == ".json";
    }
    EXPECT_EQ(pngs, 1u);
    EXPECT_EQ(sides, 1u);
}

TEST_F(HostVerbs, PrintErrorsAreOneLineWithANonZeroExit) {
    Outcome missing = Lumetra("print '" + (dir_ / "nothing.jpg").string() + "'");
    EXPECT_EQ(missing.exitCode, 1);
    // The whole text is compared, so a second line or a different prefix would fail too.
    EXPECT_EQ(missing.err, "lumetra: " + (dir_ / "nothing.jpg").string() + ": no such file\n");
    Outcome paper =
        Lumetra(std::string("print '") + LUMA_SOURCE_DIR + "/samples/photo.jpg' --paper A5");
    EXPECT_EQ(paper.exitCode, 1);
    EXPECT_EQ(paper.err, "lumetra: unknown paper \"A5\" (papers: M, L, W, X, Postcard)\n");
    // is_empty throws on a missing path, so the folder has to exist and hold nothing after both
    // refusals.
    EXPECT_TRUE(fs::is_empty(dir_ / "state" / "printouts"));
}

// A small picture of one colour per run, so that each sheet is told apart.
void WritePpm(const fs::path& path, int seed) {
    std::ofstream out(path, std::ios::binary);
    // The newline after 255 ends the header; 64 * 48 dots of three bytes follow.
    out << "P6\n64 48\n255\n";
    for (int i = 0; i < 64 * 48; ++i) {
        // For seeds 0 to 7 the values stay within a byte: red runs from 0 to 217 and green from
        // 255 down to 136, so no two seeds share a colour. Blue is a ramp across the row, up to 63
        // * 4 = 252, and is the same for each seed.
        const unsigned char rgb[3] = {static_cast<unsigned char>(seed * 31),
                                      static_cast<unsigned char>(255 - seed * 17),
                                      static_cast<unsigned char>((i % 64) * 4)};
        out.write(reinterpret_cast<const char*>(rgb), 3);
    }
}

TEST_F(HostVerbs, TheVirtualClockLetsTheDesignedTimeOutPassAtOnce) {
    const fs::path scenario = dir_ / "busy.json";
    std::ofstream(scenario)
        << R"({ "scsi": { "faults": [ { "kind": "busy", "forever": true } ] } })";
    // On the virtual clock the wait for the busy printer runs out at once. The driver's message
    // then comes up, --on-error cancel answers it, and the job ends as cancelled with exit code 2.
    Outcome run = Lumetra(std::string("--clock virtual print '") + LUMA_SOURCE_DIR +
                          "/samples/photo.jpg' --printer scsi --on-error cancel --scenario '" +
                          scenario.string() + "'");
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("\"Printer is not connected.\" -> Cancel"), std::string::npos)
        << run.err;
    // A clock name the program does not know is an error, not a silent fall back to the real
    // clock.
    Outcome wrong = Lumetra("--clock fast printers");
    EXPECT_NE(wrong.exitCode, 0);
}

TEST_F(HostVerbs, ConcurrentPrintsOnOneStateFolderEachKeepTheirSheet) {
    constexpr int kRuns = 8;
    // Installs the printers before the eight runs start, so they compete over printing and not
    // over the first set-up of the state folder.
    ASSERT_EQ(Lumetra("printers").exitCode, 0);
    std::string script;
    for (int i = 0; i < kRuns; ++i) {
        const fs::path image = dir_ / ("photo-" + std::to_string(i) + ".ppm");
        WritePpm(image, i);
        // Each run goes to the background with its own output file, so the runs overlap and their
        // texts do not mix. Run 3, for example, prints photo-3.ppm on the usb printer into out-3.
        script += std::string("'") + LUMETRA_PROGRAM + "' --state '" + (dir_ / "state").string() +
                  "' --clock virtual -q print '" + image.string() + "' --printer " +
                  (i % 2 ? "usb" : "scsi") + " </dev/null >'" +
                  (dir_ / ("out-" + std::to_string(i))).string() + "' 2>&1 & ";
    }
    // A plain wait returns 0 even if a run failed, so the result of system() shows only that the
    // script itself ran. Failed runs show in the counts and outputs checked below.
    script += "wait";
    ASSERT_EQ(std::system(script.c_str()), 0);
    std::set<std::string> contents;
    std::size_t pngs = 0, sides = 0;
    for (const auto& entry : fs::directory_iterator(dir_ / "state" / "printouts")) {
        const auto extension = entry.path().extension();
        // Anything else in the folder would be a leftover of writing, such as a .part file.
        EXPECT_TRUE(extension == ".png" || extension == ".json") << entry.path();
        if (extension == ".json") ++sides;
        if (extension != ".png") continue;
        ++pngs;
        // The set keeps equal files once. If two runs had printed the same page, it would hold
        // fewer than eight entries even with eight files in the folder.
        contents.insert(luma::testing::FileText(entry.path()));
    }
    EXPECT_EQ(pngs, std::size_t(kRuns));
    EXPECT_EQ(sides, std::size_t(kRuns));
    EXPECT_EQ(contents.size(), std::size_t(kRuns)) << "every sheet holds its own page";
    for (int i = 0; i < kRuns; ++i) {
        const std::string out = luma::testing::FileText(dir_ / ("out-" + std::to_string(i)));
        EXPECT_NE(out.find("1 sheet"), std::string::npos) << out;
    }
}

// What the language monitor does only on a parallel port: ECP negotiation
// before the job and a device-ID query at its end.
TEST_F(HostVerbs, TheLptUsbModelOnLpt1NegotiatesAndAsksTheDeviceIdAtTheEnd) {
    const fs::path trace = dir_ / "trace.jsonl";
    Outcome run = Lumetra(std::string("--clock virtual print '") + LUMA_SOURCE_DIR +
                          "/samples/photo.jpg' --printer lpt1 --trace '" + trace.string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("on \"VELDRAN LUMETRA-DX(LPT1)\": 1 sheet"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("-lpt1-0001.png"), std::string::npos) << run.out;
    std::ifstream in(trace);
    std::vector<std::string> kinds;
    for (std::string line; std::getline(in, line);) {
        // Keeps only the lines of the lpt model, so that the first and last entries are those of
        // the parallel port's own traffic.
        if (line.find("\"model\":\"lpt\"") == std::string::npos) continue;
        // A line is known by its command if it has one, otherwise by its kind. The offsets 11 and
        // 8 are the lengths of the search texts, so they point at the first character of the
        // value: "command":"print end" gives print end, cut at the next quote.
        const std::size_t at = line.find("\"kind\":\"");
        const std::size_t command = line.find("\"command\":\"");
        if (command != std::string::npos)
            kinds.push_back(line.substr(command + 11, line.find('"', command + 11) - command - 11));
        else if (at != std::string::npos)
            kinds.push_back(line.substr(at + 8, line.find('"', at + 8) - at - 8));
    }
    // front() and back() below need a list that is not empty, and the three checks need three
    // entries.
    ASSERT_GE(kinds.size(), 3u);
    EXPECT_EQ(kinds.front(), "negotiate");
    EXPECT_EQ(kinds.back(), "deviceId");
    // The first and last entries are other words, so the end of the print lies between them.
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "print end"), kinds.end());
}

TEST_F(HostVerbs, AFullDiskOrAReadOnlyStateFolderFailsWithOneLineAndKeepsTheState) {
    for (bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full");
        const fs::path disk = dir_ / (readOnly ? "ro" : "full");
        luma::testing::SmallDisk small(disk);
        // Mounting needs root; without it the test is skipped rather than failed.
        if (!small.Mounted()) GTEST_SKIP() << "needs root to mount a small file system";
        const fs::path state = disk / "state";
        // The state is made while the disk still takes writes. The two files read next are the
        // reference for what has to survive the failed runs.
        ASSERT_EQ(LumetraOn(state, "printers").exitCode, 0);
        const std::string spooler = luma::testing::FileText(disk / "state" / "spooler.json");
        const std::string registry = luma::testing::FileText(disk / "state" / "registry.json");
        ASSERT_FALSE(spooler.empty());
        // From here on the disk takes no more data, either because it is read-only or because it
        // is full.
        readOnly ? small.ReadOnly() : small.Fill();
        for (const std::string& verb :
             {std::string("print '") + LUMA_SOURCE_DIR + "/samples/photo.jpg' --printer scsi",
              std::string("printers")}) {
            SCOPED_TRACE(verb);
            Outcome run = LumetraOn(state, "--clock virtual " + verb);
            // Listing the printers may succeed when nothing has to be written, and then there is
            // no error to check. The print gets no such way out.
            if (verb == "printers" && run.exitCode == 0) continue;  // nothing to write
            EXPECT_NE(run.exitCode, 0) << run.out << run.err;
            // Only the last line of the errors is checked, so other lines may come before it. The
            // search skips the final newline as in the summary test.
            const std::string last = run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1);
            // rfind with position 0 can match only at the start, so this asks whether the line
            // begins with the prefix.
            EXPECT_EQ(last.rfind("lumetra: ", 0), 0u) << run.err;
            // The line names the file of the state folder that could not be written.
            EXPECT_NE(last.find((disk / "state").string()), std::string::npos) << run.err;
            EXPECT_EQ(luma::testing::FileText(disk / "state" / "spooler.json"), spooler);
            EXPECT_EQ(luma::testing::FileText(disk / "state" / "registry.json"), registry);
        }
        // Runs after both verbs and looks through the subfolders too: a failed write must not
        // leave its temporary file behind.
        for (const auto& entry : fs::recursive_directory_iterator(disk / "state")) {
            EXPECT_NE(entry.path().extension(), ".part") << entry.path();
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
        }
    }
}

TEST_F(HostVerbs, ATraceThatCannotBeWrittenFailsThePrint) {
    // /dev/full can be opened, but writing to it fails with "No space left on device", so the
    // error comes up while the trace is being written and not when it is opened.
    Outcome run = Lumetra(std::string("--clock virtual print '") + LUMA_SOURCE_DIR +
                          "/samples/photo.jpg' --printer scsi --trace /dev/full");
    EXPECT_EQ(run.exitCode, 1);
    // The reason is looked for in the normal output, not in the error text.
    EXPECT_NE(run.out.find("cannot write the trace file /dev/full: No space left on device"),
              std::string::npos)
        << run.out;
}

TEST_F(HostVerbs, AStateFileThatCannotBeReadStopsEveryVerbAndIsKept) {
    for (const char* file : {"spooler.json", "registry.json"}) {
        SCOPED_TRACE(file);
        // The state starts from nothing in each round, so the damaged file is the only one there
        // and the error must name it.
        fs::remove_all(dir_ / "state");
        fs::create_directories(dir_ / "state");
        // JSON that breaks off inside the list, as after a write cut short.
        std::ofstream(dir_ / "state" / file) << "{\"printers\": [";
        Outcome run = Lumetra("printers");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.rfind("lumetra: " + (dir_ / "state" / file).string(), 0), 0u) << run.err;
        EXPECT_NE(run.err.find("repair it or move it away"), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
        // The file has to stay byte for byte as it was: replacing it with fresh defaults would
        // destroy what the user is told to repair.
        EXPECT_EQ(luma::testing::FileText(dir_ / "state" / file), "{\"printers\": [");
    }
}

// Device files, FIFOs without a writer and folders, as every kind of input:
// each ends at once with one line naming the input, and nothing grows.
TEST_F(HostVerbs, DevicesFifosAndFoldersAreRefusedAsInputs) {
    const fs::path fifo = dir_ / "input.fifo";
    // Opening a FIFO for reading normally blocks until a writer comes, and none comes here, so a
    // program that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string photo = std::string("'") + LUMA_SOURCE_DIR + "/samples/photo.jpg'";
    // Three inputs that are no ordinary files: a device that never ends, the FIFO, and the test's
    // own folder.
    for (const std::string& input : {std::string("/dev/zero"), fifo.string(), dir_.string()}) {
        const std::string quoted = "'" + input + "'";
        // In the commands that also take the photo, the photo is good, so only the odd input can
        // be the cause of the failure. The eight commands and three inputs make 24 runs.
        const std::string commands[] = {
            "print " + quoted,
            "print " + photo + " --scenario " + quoted,
            "print " + photo + " --devmode " + quoted,
            "render " + photo + " --devmode " + quoted + " -o '" + (dir_ / "job.prn").string() +
                "'",
            "render " + quoted + " -o '" + (dir_ / "job.prn").string() + "'",
            "decode " + quoted,
            "send " + quoted,
            "devmode show " + quoted,
        };
        for (const std::string& command : commands) {
            SCOPED_TRACE(command);
            Outcome run = Lumetra("--clock virtual " + command);
            // Any failure code will do, since the verbs differ: decode refuses a bad stream with 2
            // where send uses 1.
            EXPECT_NE(run.exitCode, 0);
            EXPECT_NE(run.err.find(input), std::string::npos) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        }
    }
    // Two of the commands name this file as their output, and neither may have made it for any of
    // the inputs.
    EXPECT_FALSE(fs::exists(dir_ / "job.prn"));
}

TEST_F(HostVerbs, SendTakesAPartOfTheNameTracesAndRefusesADamagedStreamWithItsOffset) {
    const fs::path job = dir_ / "job.prn";
    ASSERT_EQ(Lumetra(std::string("render '") + LUMA_SOURCE_DIR +
                      "/samples/photo.jpg' --model scsi -o '" + job.string() + "'")
                  .exitCode,
              0);
    const fs::path trace = dir_ / "trace.jsonl";
    Outcome sent = Lumetra("--clock virtual send '" + job.string() + "' --printer scsi --trace '" +
                           trace.string() + "'");
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    EXPECT_NE(sent.out.find("sent "), std::string::npos);
    EXPECT_NE(luma::testing::FileText(trace).find("\"kind\""), std::string::npos);

    const std::string whole = luma::testing::FileText(job);
    const fs::path cut = dir_ / "cut.prn";
    // The first half begins as a proper stream, so the fault lies at its end and not in its first
    // bytes.
    std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() / 2);
    // Counted after the good send, so the folder already holds its files; the refused send must
    // leave the number as it is. The {} stands for the end iterator.
    const std::size_t sheetsBefore =
        std::distance(fs::directory_iterator(dir_ / "state" / "printouts"), {});
    Outcome refused = Lumetra("--clock virtual send '" + cut.string() + "' --printer scsi");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("not a whole job stream, at byte "), std::string::npos)
        << refused.err;
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    EXPECT_EQ(static_cast<std::size_t>(
                  std::distance(fs::directory_iterator(dir_ / "state" / "printouts"), {})),
              sheetsBefore);
}

TEST_F(HostVerbs, ADamagedJpegPrintsWhatCouldBeReadAndSaysWhichFileInOurOwnWords) {
    const std::string whole =
        luma::testing::FileText(fs::path(LUMA_SOURCE_DIR) / "samples" / "photo.jpg");
    const fs::path damaged = dir_ / "damaged.jpg";
    // Half of the file keeps its beginning, so the picture can still be opened and part of it
    // decoded.
    std::ofstream(damaged, std::ios::binary) << whole.substr(0, whole.size() / 2);
    Outcome run = Lumetra("--clock virtual -q print '" + damaged.string() + "' --printer scsi");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The whole error text is compared, so one extra line from the JPEG library would fail the
    // test. It also shows that -q does not silence this warning, which leaves the exit code at 0.
    EXPECT_EQ(run.err,
              "warning: damaged.jpg: the file is damaged (cut short or corrupt); what could be "
              "read of it is on the "
              "page\n");
}

// Killed at many moments of a print: no file under a final name is ever cut
// short, the state files stay readable, and the next print works.
TEST_F(HostVerbs, AKillAtAnyMomentLeavesNoCutFileUnderAFinalName) {
    // Makes the printouts folder and both state files before the first kill; after a kill at 1 ms
    // they might otherwise not exist when the checks read them.
    ASSERT_EQ(Lumetra("printers").exitCode, 0);
    const std::string photo = std::string(LUMA_SOURCE_DIR) + "/samples/photo.jpg";
    // Sixteen delays from 1 to 300 ms, closer together at the start, so that the kills fall at
    // different stages of the work. Odd delays print on usb and even ones on scsi.
    for (int delayMs : {1, 3, 6, 10, 15, 20, 30, 45, 60, 80, 100, 130, 160, 200, 250, 300}) {
        SCOPED_TRACE(delayMs);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child's input and output go to /dev/null, so that it cannot wait for the
            // terminal or write into the test's report.
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            const std::string state = (dir_ / "state").string();
            // The program path is given twice: once as the file to run and once as its argument
            // zero. execl returns only if it fails.
            execl(LUMETRA_PROGRAM, LUMETRA_PROGRAM, "--state", state.c_str(), "--clock", "virtual",
                  "print", photo.c_str(), "--printer", delayMs % 2 ? "usb" : "scsi",
                  static_cast<char*>(nullptr));
            // _exit ends the forked copy at once; a return would let it run on as a second test
            // process.
            _exit(127);
        }
        ::usleep(static_cast<useconds_t>(delayMs) * 1000);
        ::kill(child, SIGKILL);
        // Waiting for the child makes sure that it is gone and writes nothing more before the
        // files are read, and it leaves no zombie behind.
        int status = 0;
        ::waitpid(child, &status, 0);
        // Sheets from earlier rounds stay in the folder and are checked again. Files under other
        // extensions are passed over, since a kill may leave an unfinished one.
        for (const auto& entry : fs::directory_iterator(dir_ / "state" / "printouts")) {
            if (entry.path().extension() != ".png") continue;
            const std::string bytes = luma::testing::FileText(entry.path());
            // Stops the test before size() - 8 could wrap around on a very short file.
            ASSERT_GE(bytes.size(), 12u) << entry.path();
            // A PNG ends with the IEND chunk, whose last eight bytes are its type and its
            // checksum; they are missing if the file was cut.
            EXPECT_EQ(bytes.substr(bytes.size() - 8), std::string("IEND\xAE\x42\x60\x82", 8))
                << entry.path();
        }
        for (const char* file : {"spooler.json", "registry.json"}) {
            // The state files end in a newline, so a missing one shows that the end was cut off.
            const std::string text = luma::testing::FileText(dir_ / "state" / file);
            EXPECT_FALSE(text.empty()) << file;
            EXPECT_EQ(text.back(), '\n') << file << " is whole";
        }
    }
    // One print is left to finish on the state folder that sixteen kills have been through.
    Outcome next = Lumetra("--clock virtual print '" + photo + "' --printer scsi");
    EXPECT_EQ(next.exitCode, 0) << next.err;
    // Unfinished files were allowed between the kills but not now: after a print that ran to its
    // end, none may be left anywhere in the state.
    for (const auto& entry : fs::recursive_directory_iterator(dir_ / "state")) {
        const std::string name = entry.path().filename().string();
        // Compares the last five characters after checking the length, so a short name cannot make
        // the position wrap: "a.png.part" has 10 characters and is compared from 5.
        EXPECT_FALSE(name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0)
            << entry.path();
        EXPECT_FALSE(name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0)
            << entry.path();
    }
}

}  // namespace
