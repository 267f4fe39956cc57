// The SCSI model of the printer, as a device backend: it answers the command
// blocks a host sends and prints sheets into a PrintOutput.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/scsi_backend.h"
#include "sim/parameter_pages.h"
#include "sim/print_output.h"
#include "sim/print_settings.h"
#include "sim/print_timer.h"
#include "sim/scenario.h"
#include "sim/scsi_fault_schedule.h"
#include "sim/sheet.h"
#include "sim/trace.h"

namespace luma::sim {

class ScsiPrinter : public devices::ScsiDeviceBackend {
  public:
    explicit ScsiPrinter(ScsiScenario scenario = {}, std::shared_ptr<PrintOutput> output = nullptr,
                         std::shared_ptr<Trace> trace = nullptr);

    bool Present() const override;
    devices::ScsiAddress Address() const override;
    devices::ScsiAdapterCapabilities Capabilities() const override;
    devices::ScsiOutcome Execute(std::span<const std::uint8_t> cdb,
                                 devices::ScsiDataDirection direction,
                                 std::span<std::uint8_t> data) override;

    // Brings a vanished printer back (the cable is plugged in again).
    void Reconnect();
    void SetFreeMemory(std::uint32_t bytes);

    // For benchmarks of a host: image data is taken and checked as usual but
    // not laid on the sheet, so that the printer costs the host next to nothing.
    void SetImageDataIgnored(bool ignored);

    PrintOutput& Output() { return *output_; }
    std::uint64_t Commands() const;
    std::uint64_t Prints() const;
    // The sheet being built, empty before the end of a page setup.
    Sheet CurrentSheet() const;
    ParameterPages Pages() const;

  private:
    devices::ScsiOutcome Dispatch(std::uint8_t opcode, std::span<const std::uint8_t> cdb,
                                  std::span<std::uint8_t> data, bool busyFault);
    devices::ScsiOutcome Inquiry(std::span<const std::uint8_t> cdb, std::span<std::uint8_t> data);
    devices::ScsiOutcome ModeSense(std::span<const std::uint8_t> cdb, std::span<std::uint8_t> data,
                                   bool busyFault);
    devices::ScsiOutcome ModeSelect(std::span<const std::uint8_t> cdb,
                                    std::span<const std::uint8_t> data);
    devices::ScsiOutcome EndSetup();
    devices::ScsiOutcome WriteLookupTable(std::span<const std::uint8_t> cdb,
                                          std::span<const std::uint8_t> data);
    devices::ScsiOutcome WriteImage(std::span<const std::uint8_t> cdb,
                                    std::span<const std::uint8_t> data);
    devices::ScsiOutcome WriteSharpnessBlock(std::span<const std::uint8_t> cdb,
                                             std::span<const std::uint8_t> data);
    devices::ScsiOutcome StartPrint();
    void StartNewPageIfPrinted();
    void TraceCommand(std::span<const std::uint8_t> cdb, devices::ScsiDataDirection direction,
                      std::span<const std::uint8_t> data, const devices::ScsiOutcome& outcome);

    mutable std::mutex mutex_;
    ScsiScenario scenario_;
    std::shared_ptr<PrintOutput> output_;
    std::shared_ptr<Trace> trace_;
    ScsiFaultSchedule faults_;
    bool present_ = true;
    std::uint64_t commands_ = 0;
    std::uint64_t prints_ = 0;
    std::uint32_t busyRemaining_ = 0;
    PrintTimer printing_;
    bool pageDone_ = true;  // the next page setup starts from scratch
    ParameterPages pages_;
    LookupTables lookupTables_;
    std::optional<std::pair<int, int>> sharpnessBlock_;
    Sheet sheet_;
    bool imageDataIgnored_ = false;
    Sheet spare_;  // a printed sheet's memory, for the next page
};

}  // namespace luma::sim
