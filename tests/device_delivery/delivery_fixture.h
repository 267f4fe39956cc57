// One state folder for the process, as one machine keeps one: the SCSI
// monitor learns its printer's port once per process and the registry keeps
// it from then on. Each test runs on the virtual clock with its own folder
// for sheets.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "host/core/host_context.h"
#include "host/core/photo_job.h"
#include "host/simulated/simulated_printers.h"
#include "platform/parallel_backend.h"
#include "platform/scsi_backend.h"
#include "platform/services/clock_service.h"
#include "platform/services/message_box_service.h"
#include "platform/services/registry_service.h"
#include "platform/services/spooler_service.h"

namespace luma::host::testing {

class DeliveryTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!suiteState_.empty()) return;
        suiteState_ = std::filesystem::temp_directory_path() /
                      ("lumetra-devices-" + std::to_string(::getpid()));
        std::filesystem::remove_all(suiteState_);
        std::filesystem::create_directories(suiteState_);
        luma::spooler::Spooler::Instance().Reset();
        luma::registry::Registry::Instance().Reset();
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(suiteState_, ignored);
        });
    }
    void SetUp() override {
        luma::clock::Clock::Instance().UseVirtualClock();
        participant_ = std::make_unique<luma::clock::ParticipantScope>();
        context_.stateDir = suiteState_;
        context_.quiet = true;
        context_.Apply();
        state_ = suiteState_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(state_);
        luma::msgbox::MessageBoxes::Instance().SetResponder(
            std::make_shared<luma::msgbox::ScriptedResponder>(IDCANCEL));
    }
    void TearDown() override {
        luma::msgbox::MessageBoxes::Instance().SetResponder(nullptr);
        luma::devices::DetachAllScsiDevices();
        luma::devices::DetachAllParallelDevices();
        participant_.reset();
        luma::clock::Clock::Instance().UseRealClock();
    }

    // The job with the simulated printers behind the ready-made ports, their
    // sheets in `out`.
    PrintSummary PrintTo(const PrintRequest& request, const std::filesystem::path& out) {
        SimulatedChoices printers;
        printers.printouts = out;
        AttachSimulatedPrinters(context_, printers);
        return RunPrint(request, context_, {});
    }

    static inline std::filesystem::path suiteState_;
    std::filesystem::path state_;  // this test's own folder
    HostContext context_;
    std::unique_ptr<luma::clock::ParticipantScope> participant_;
};

}  // namespace luma::host::testing
