// The LPT/USB model of the printer, as a parallel device backend: it gives
// its IEEE 1284 device ID, answers status requests with 8-byte replies, takes
// the 64-byte block stream and prints sheets into a PrintOutput.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/parallel_backend.h"
#include "sim/block_stream_reader.h"
#include "sim/lpt_fault_schedule.h"
#include "sim/parameter_pages.h"
#include "sim/print_output.h"
#include "sim/print_settings.h"
#include "sim/print_timer.h"
#include "sim/scenario.h"
#include "sim/sheet.h"
#include "sim/trace.h"

namespace luma::sim {

// Status codes of the replies.
inline constexpr std::array<std::uint8_t, 3> kStatusReady = {0x00, 0x00, 0x00};
inline constexpr std::array<std::uint8_t, 3> kStatusBusy = {0x00, 0x50, 0x34};

class LptPrinter : public devices::ParallelDeviceBackend, private BlockStreamListener {
  public:
    explicit LptPrinter(LptScenario scenario = {}, std::shared_ptr<PrintOutput> output = nullptr,
                        std::shared_ptr<Trace> trace = nullptr);

    bool Present() const override;
    std::size_t Write(std::span<const std::uint8_t> data) override;
    std::size_t Read(std::span<std::uint8_t> data) override;
    std::optional<std::vector<std::uint8_t>> DeviceId() override;
    std::optional<devices::Ieee1284Modes> Negotiate(devices::Ieee1284Modes requested) override;

    void SetPresent(bool present);

    // For benchmarks of a host: image data is taken and checked as usual but
    // not laid on the sheet, so that the printer costs the host next to nothing.
    void SetImageDataIgnored(bool ignored);

    PrintOutput& Output() { return *output_; }
    std::uint64_t Prints() const;
    std::uint64_t StatusRequests() const;
    std::uint64_t BytesTaken() const;
    std::uint64_t Blocks() const;
    std::size_t PendingReplyBytes() const;
    Sheet CurrentSheet() const;
    ParameterPages Pages() const;

  private:
    void OnBlock(std::span<const std::uint8_t, kBlockSize> block) override;
    void OnPayload(PayloadKind kind, std::uint64_t offset,
                   std::span<const std::uint8_t> bytes) override;
    void OnPayloadEnd(PayloadKind kind) override;
    void OnStrayBytes(std::size_t count, bool allZero) override;

    void StartPage();
    void StartBand(std::span<const std::uint8_t, kBlockSize> block, bool grey);
    void PlaceBandBytes(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    void StageRowBytes(std::uint32_t row, std::size_t rowByte, std::span<const std::uint8_t> bytes);
    void FlushStrip();
    std::uint32_t StagedColumns() const;
    void TransposeColor(const std::uint8_t* staged, std::size_t rowBytes, std::uint32_t columns,
                        std::uint32_t rows, std::size_t head, std::size_t topHead);
    void TransposeGrey(const std::uint8_t* staged, std::size_t rowBytes, std::uint32_t columns,
                       std::uint32_t rows, std::size_t head, std::size_t topHead);
    void PlacePixels(std::uint32_t row, std::uint32_t column, std::span<const std::uint8_t> bytes);
    void AnswerStatusRequest(std::span<const std::uint8_t, kBlockSize> block);
    void Print(const char* command);
    // Records what `make` gives when a trace is kept; without one the record
    // is not even made (a printer is fed byte by byte).
    template <class Make>
    void TraceRecord(Make&& make) {
        if (Tracing()) Record(make());
    }
    bool Tracing() const;
    void Record(nlohmann::json record);

    mutable std::mutex mutex_;
    LptScenario scenario_;
    std::shared_ptr<PrintOutput> output_;
    std::shared_ptr<Trace> trace_;
    LptFaultSchedule faults_;
    LptCounters counters_;
    bool present_ = true;
    bool afterDeviceId_ = false;
    bool printPhaseOpen_ = false;  // a status print waits for its end command
    std::uint32_t busyRemaining_ = 0;
    PrintTimer printing_;
    std::deque<std::uint8_t> replies_;

    BlockStreamReader reader_;
    ParameterPages pages_;
    LookupTables lookupTables_;
    std::optional<std::pair<int, int>> sharpness_;
    std::array<std::uint8_t, kBlockSize> payloadBlock_{};  // a parameter page or sharpness data
    std::vector<std::uint8_t> tables_;
    bool monochrome_ = false;

    // The band being received and where its dots land.
    BandGeometry band_;
    bool bandGrey_ = false;
    bool bandOnSheet_ = false;
    std::uint64_t bandClipped_ = 0;
    static constexpr std::uint32_t kStripRows = 128;
    std::vector<std::uint8_t> staging_;  // up to kStripRows rows of a turned band
    std::uint32_t stripFirstRow_ = 0;
    std::uint32_t stagedRows_ = 0;
    Sheet sheet_;
    bool imageDataIgnored_ = false;
    Sheet spare_;  // a printed sheet's memory, for the next page
    bool turn_ = false;
    std::uint32_t imageWidth_ = 0;
    std::uint32_t imageHeight_ = 0;
};

}  // namespace luma::sim
