// Arbitrary host traffic against both simulated printers: block streams in
// arbitrary pieces with reads between them, and arbitrary command blocks
// with data. The printers must neither crash nor grow without bound.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "sim/lpt_printer.h"
#include "sim/scsi_printer.h"

namespace {

using luma::devices::ScsiDataDirection;

void FeedLpt(std::span<const std::uint8_t> input) {
    auto output = std::make_shared<luma::sim::PrintOutput>();
    output->SetKeptSheets(1);
    luma::sim::LptPrinter printer({}, output);
    std::uint8_t reply[32];
    while (!input.empty()) {
        const std::size_t piece = std::min<std::size_t>(input.size(), 1 + input[0] * 17u);
        input = input.subspan(1);
        const std::size_t n = std::min(piece, input.size());
        printer.Write(input.first(n));
        input = input.subspan(n);
        printer.Read(reply);
    }
}

void FeedScsi(std::span<const std::uint8_t> input) {
    auto output = std::make_shared<luma::sim::PrintOutput>();
    output->SetKeptSheets(1);
    luma::sim::ScsiPrinter printer({}, output);
    std::vector<std::uint8_t> data;
    // Each command: a length byte for the CDB, the CDB, two bytes of data length, the data.
    while (input.size() >= 3) {
        const std::size_t cdbLength = 6 + (input[0] % 7);
        const auto direction = static_cast<ScsiDataDirection>((input[0] >> 4) % 3);
        input = input.subspan(1);
        if (input.size() < cdbLength + 2) break;
        const auto cdb = input.first(cdbLength);
        const std::size_t dataLength =
            static_cast<std::size_t>(input[cdbLength]) << 8 | input[cdbLength + 1];
        input = input.subspan(cdbLength + 2);
        data.assign(dataLength, 0);
        const std::size_t given = std::min(dataLength, input.size());
        std::copy_n(input.begin(), given, data.begin());
        input = input.subspan(given);
        printer.Execute(cdb, direction, data);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> input(data + 1, size - 1);
    if (data[0] & 1)
        FeedScsi(input);
    else
        FeedLpt(input);
    return 0;
}
