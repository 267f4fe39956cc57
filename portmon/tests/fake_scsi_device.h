// A SCSI device for the monitor's tests: answers INQUIRY and MODE SENSE like
// the printer, records every command block, and lets a test decide the
// outcome of any command.
#pragma once

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/scsi_backend.h"

namespace luma::portmon::testing {

// One command as the device received it. The payload is copied only for Out transfers and only
// while keepData is set, so data is empty for every In command.
struct RecordedCommand {
    std::vector<std::uint8_t> cdb;
    devices::ScsiDataDirection direction;
    std::vector<std::uint8_t> data;
    // An empty block answers 0xFF, so it cannot pass for TEST UNIT READY, whose opcode is 0x00.
    std::uint8_t Opcode() const { return cdb.empty() ? 0xFF : cdb[0]; }
};

class FakeScsiDevice : public devices::ScsiDeviceBackend {
  public:
    explicit FakeScsiDevice(devices::ScsiAddress address, std::string vendor = "VELDR   ",
                            std::string product = "LUMETRA         ")
        : address_(address) {
        // Spaces go in first, so a vendor shorter than 8 characters or a product shorter than 16
        // stays padded as INQUIRY's fixed-width fields are; longer names are cut.
        identity_.fill(' ');
        std::memcpy(identity_.data(), vendor.data(), std::min<std::size_t>(vendor.size(), 8));
        std::memcpy(identity_.data() + 8, product.data(),
                    std::min<std::size_t>(product.size(), 16));
    }

    bool Present() const override { return present; }
    devices::ScsiAddress Address() const override { return address_; }
    devices::ScsiAdapterCapabilities Capabilities() const override { return capabilities; }

    devices::ScsiOutcome Execute(std::span<const std::uint8_t> cdb,
                                 devices::ScsiDataDirection direction,
                                 std::span<std::uint8_t> data) override {
        RecordedCommand command{{cdb.begin(), cdb.end()}, direction, {}};
        if (direction == devices::ScsiDataDirection::Out && keepData)
            command.data.assign(data.begin(), data.end());
        // Recorded before the hook runs, so commands that a test makes fail are counted as well.
        commands.push_back(command);
        if (onCommand) {
            // An outcome from the hook is final: the data is not filled in and busyModeSenses is
            // not used up. With nullopt the built-in answer below follows.
            if (std::optional<devices::ScsiOutcome> outcome = onCommand(command, data))
                return *outcome;
        }
        devices::ScsiOutcome outcome;
        outcome.bytesTransferred = static_cast<std::uint32_t>(data.size());
        if (command.Opcode() == 0x12) {
            std::fill(data.begin(), data.end(), 0);
            // The vendor lands in bytes 8 to 15 and the product in 16 to 31; a 36-byte reply keeps
            // zeros in 32 to 35, and a shorter buffer cuts the identity off.
            for (std::size_t i = 0; i < identity_.size() && 8 + i < data.size(); ++i)
                data[8 + i] = identity_[i];
        } else if (command.Opcode() == 0x1A && data.size() >= 48) {
            std::fill(data.begin(), data.end(), 0);
            data[0] = 0x20;
            // Big-endian, as ReadFreeMemory expects: the default 32 MiB is 0x02000000, sent as 02
            // 00 00 00.
            data[8] = static_cast<std::uint8_t>(freeMemory >> 24);
            data[9] = static_cast<std::uint8_t>(freeMemory >> 16);
            data[10] = static_cast<std::uint8_t>(freeMemory >> 8);
            data[11] = static_cast<std::uint8_t>(freeMemory);
            // Counts MODE SENSE commands, not polls. A settled read sends two, so a test wanting
            // ten busy polls sets 20.
            if (busyModeSenses > 0) {
                --busyModeSenses;
                data[47] |= 0x08;
            }
        }
        return outcome;
    }

    // A CHECK CONDITION outcome with fixed-format sense.
    static devices::ScsiOutcome Check(std::uint8_t key, std::uint16_t senseCode) {
        devices::ScsiOutcome outcome;
        outcome.scsiStatus = devices::kScsiStatusCheckCondition;
        outcome.sense[0] = 0x70;
        // Check(2, 0x9202) puts 2 here, 0x92 in byte 12 and 0x02 in byte 13, where SenseKey and
        // SenseCode look for them.
        outcome.sense[2] = key;
        outcome.sense[12] = static_cast<std::uint8_t>(senseCode >> 8);
        outcome.sense[13] = static_cast<std::uint8_t>(senseCode);
        return outcome;
    }

    std::size_t Count(std::uint8_t opcode) const {
        std::size_t n = 0;
        for (const RecordedCommand& c : commands) n += c.Opcode() == opcode;
        return n;
    }
    std::vector<RecordedCommand> Of(std::uint8_t opcode) const {
        std::vector<RecordedCommand> out;
        for (const RecordedCommand& c : commands)
            if (c.Opcode() == opcode) out.push_back(c);
        return out;
    }

    bool present = true;
    bool keepData = true;
    devices::ScsiAdapterCapabilities capabilities{};
    std::uint32_t freeMemory = 32u * 1024 * 1024;
    int busyModeSenses = 0;
    std::function<std::optional<devices::ScsiOutcome>(const RecordedCommand&,
                                                      std::span<std::uint8_t>)>
        onCommand;
    std::vector<RecordedCommand> commands;

  private:
    devices::ScsiAddress address_;
    std::array<std::uint8_t, 24> identity_{};
};

}  // namespace luma::portmon::testing
