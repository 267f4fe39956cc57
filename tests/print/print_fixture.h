// What the end-to-end runs of a print job share: the virtual clock, a state
// folder for the run and one per test, scripted answers to the printers'
// messages, fresh simulated printers behind the ports, and pages whose every
// pixel tells where it is.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "error/error.h"
#include "host/core/image_io.h"
#include "host/core/photo_job.h"
#include "host/simulated/simulated_printers.h"
#include "platform/parallel_backend.h"
#include "platform/scsi_backend.h"
#include "platform/services/clock_service.h"
#include "platform/services/message_box_service.h"
#include "platform/services/registry_service.h"
#include "platform/services/spooler_service.h"
#include "sim/scenario.h"

namespace luma::host::print_testing {

namespace fs = std::filesystem;

// A page-sized picture whose every pixel tells where it is, so that a
// misplaced, turned or mirrored dot shows.
inline Image Pattern(long width, long height, int seed) {
    Image image = MakeImage(width, height);
    for (long y = 0; y < height; ++y)
        for (long x = 0; x < width; ++x) {
            std::uint8_t* p = image.Pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x + seed);
            p[1] = static_cast<std::uint8_t>(y * 3 + seed);
            p[2] = static_cast<std::uint8_t>((x * 7 + y * 5) >> 2);
        }
    return image;
}

// Dots of a paper M portrait sheet that differ from its page: the page
// (1112 x 1592) goes out as a sheet of 1592 dots across the head and 1112
// along the feed; page column x is feed line x, page row y lies at head dot
// 1591 - y.
inline long TurnedMismatches(const luma::sim::Sheet& sheet, const Image& page) {
    long mismatches = 0;
    for (long y = 0; y < 1592; ++y)
        for (long x = 0; x < 1112; ++x) {
            const std::uint8_t* p = page.Pixel(x, y);
            if (sheet.At(static_cast<std::uint32_t>(1591 - y), static_cast<std::uint32_t>(x)) !=
                luma::sim::Rgb{p[2], p[1], p[0]})
                ++mismatches;
        }
    return mismatches;
}

struct Printed {
    PrintSummary summary;
    std::vector<luma::sim::PrintedSheet> sheets;  // the printer's sheets of this job
    std::vector<PrintEvent> events;
};

// One state folder for the whole run, as one machine keeps one: the SCSI
// monitor learns its printer's port once per process and the registry keeps
// it from then on, whichever suite runs first.
inline const fs::path& RunState() {
    static const struct Folder {
        fs::path path = fs::temp_directory_path() / ("lumetra-print-" + std::to_string(::getpid()));
        Folder() {
            fs::remove_all(path);
            fs::create_directories(path);
            luma::spooler::Spooler::Instance().Reset();
            luma::registry::Registry::Instance().Reset();
        }
        ~Folder() {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
    } folder;
    return folder.path;
}

class PrintEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        luma::clock::Clock::Instance().UseVirtualClock();
        participant_ = std::make_unique<luma::clock::ParticipantScope>();
        context_.stateDir = RunState();
        context_.quiet = true;
        context_.Apply();
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        state_ = RunState() / (std::string(test->test_suite_name()) + "." + test->name());
        fs::create_directories(state_);
        answers_ = std::make_shared<luma::msgbox::ScriptedResponder>(IDCANCEL);
        luma::msgbox::MessageBoxes::Instance().SetResponder(answers_);
        luma::msgbox::MessageBoxes::Instance().ClearShown();
    }

    void TearDown() override {
        luma::msgbox::MessageBoxes::Instance().SetResponder(nullptr);
        luma::devices::DetachAllScsiDevices();
        luma::devices::DetachAllParallelDevices();
        participant_.reset();
        luma::clock::Clock::Instance().UseRealClock();
    }

    fs::path WritePicture(const Image& image, const std::string& name) {
        fs::path path = state_ / name;
        WriteImage(path, image);
        return path;
    }

    // The job with fresh simulated printers behind the ports, their sheets in
    // this test's printouts folder.
    Printed Print(const PrintRequest& request,
                  std::optional<luma::sim::Scenario> scenario = std::nullopt) {
        SimulatedChoices choices;
        choices.printouts = state_ / "printouts";
        choices.scenario = std::move(scenario);
        const SimulatedPrinters& printers = AttachSimulatedPrinters(context_, choices);
        Printed printed;
        eventsSeen_ = 0;
        printed.summary = RunPrint(request, context_, [&](const PrintEvent& e) {
            ++eventsSeen_;
            if (e.kind != PrintEvent::Rendering && e.kind != PrintEvent::Delivering)
                printed.events.push_back(e);
        });
        const std::string printer = printed.summary.printer;
        luma::sim::PrintOutput* output = printer.find("SCSI") != std::string::npos
                                             ? &printers.scsi->Output()
                                             : &printers.lpt->Output();
        for (const auto& sheet : output->Sheets()) printed.sheets.push_back(sheet);
        return printed;
    }

    static std::string ErrorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const luma::Error& e) {
            return e.Text();
        }
        return "";
    }

    int eventsSeen_ = 0;  // of the last Print: 0 when no page was ever rendered
    fs::path state_;      // this test's own folder in the state folder
    HostContext context_;
    std::shared_ptr<luma::msgbox::ScriptedResponder> answers_;
    std::unique_ptr<luma::clock::ParticipantScope> participant_;
};

inline const char* const kPrinters[] = {"SCSI", "LPT/USB"};

}  // namespace luma::host::print_testing
