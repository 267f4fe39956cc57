/*
 * Cuts a host's byte stream into escape-led command blocks and the payloads that some of them
 * announce. Feed may be given pieces of any size: a half-read block or payload is kept in the
 * members until the next call. A finished block goes to the listener first, then StartPayload
 * works out how many payload bytes follow it. Those are passed on as they arrive and closed with
 * OnPayloadEnd. Bytes outside both are counted and reported as stray.
 */
#include "sim/block_stream_reader.h"

#include <algorithm>

#include "sim/bytes.h"

namespace luma::sim {
namespace {

constexpr std::uint8_t kEscape = 0x1B;

}  // namespace

std::uint64_t BandGeometry::DataLength(bool grey) const {
    // Multiplied in 64 bits, because the 16-bit fields of a band block allow 65535 × 65535 × 3 =
    // 12884508675 bytes, more than 32 bits hold.
    return static_cast<std::uint64_t>(width) * height * (grey ? 1u : 3u);
}

std::uint64_t BandGeometry::PaddedLength(bool grey) const {
    // Rounds up to whole blocks: an exact multiple stays as it is, one byte more costs a further
    // block, and an empty band stays at 0.
    return (DataLength(grey) + kBlockSize - 1) / kBlockSize * kBlockSize;
}

BandGeometry ReadBandGeometry(std::span<const std::uint8_t, kBlockSize> block) {
    return BandGeometry{ReadBe16(block, 3), ReadBe16(block, 5), ReadBe16(block, 7),
                        ReadBe16(block, 9)};
}

void BlockStreamReader::StartPayload(std::span<const std::uint8_t, kBlockSize> block) {
    // Cleared first, so that a block without a payload leaves the reader waiting for the next
    // escape byte.
    payload_ = PayloadKind::None;
    payloadRemaining_ = 0;
    payloadOffset_ = 0;
    switch (block[1]) {
        case 0x57:
            payload_ = PayloadKind::ParameterPage, payloadRemaining_ = kBlockSize;
            break;
        case 0x63:
            payload_ = PayloadKind::SharpnessData, payloadRemaining_ = kBlockSize;
            break;
        case 0x47:
            payload_ = PayloadKind::LookupTables, payloadRemaining_ = kLookupTablesLength;
            break;
        case 0x5A:
            if (block[2] == 0x54 || block[2] == 0x74) {
                const bool grey = block[2] == 0x74;
                payload_ = grey ? PayloadKind::GreyBand : PayloadKind::ColorBand;
                payloadRemaining_ = ReadBandGeometry(block).PaddedLength(grey);
            }
            break;
        default:
            break;
    }
}

void BlockStreamReader::Feed(std::span<const std::uint8_t> bytes, BlockStreamListener& listener) {
    std::size_t stray = 0;
    bool strayZero = true;
    auto flushStray = [&] {
        if (stray != 0) listener.OnStrayBytes(stray, strayZero);
        stray = 0;
        strayZero = true;
    };
    while (!bytes.empty()) {
        // Payload is tested before anything else, so a 0x1B among image or table bytes is data and
        // starts no block.
        if (payloadRemaining_ != 0) {
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(payloadRemaining_, bytes.size()));
            listener.OnPayload(payload_, payloadOffset_, bytes.first(n));
            payloadOffset_ += n;
            payloadRemaining_ -= n;
            bytes = bytes.subspan(n);
            if (payloadRemaining_ == 0) listener.OnPayloadEnd(payload_);
            continue;
        }
        if (blockFill_ != 0) {
            const std::size_t n = std::min(kBlockSize - blockFill_, bytes.size());
            std::copy_n(bytes.begin(), n, block_.begin() + static_cast<std::ptrdiff_t>(blockFill_));
            blockFill_ += n;
            bytes = bytes.subspan(n);
            if (blockFill_ == kBlockSize) {
                // The listener sees the block before any of its payload and can set itself up for
                // the bytes that follow.
                blockFill_ = 0;
                listener.OnBlock(block_);
                StartPayload(block_);
                // A band of zero width or height has no bytes to wait for, so its end is reported
                // at once.
                if (payloadRemaining_ == 0 && payload_ != PayloadKind::None)
                    listener.OnPayloadEnd(payload_);
            }
            continue;
        }
        if (bytes[0] == kEscape) {
            flushStray();
            blockFill_ = 1;
            block_[0] = kEscape;
            bytes = bytes.subspan(1);
            continue;
        }
        // Skip up to the next escape byte in one go.
        const auto next = std::find(bytes.begin(), bytes.end(), kEscape);
        const std::size_t n = static_cast<std::size_t>(next - bytes.begin());
        if (strayZero)
            strayZero = std::all_of(bytes.begin(), next, [](std::uint8_t b) { return b == 0; });
        stray += n;
        bytes = bytes.subspan(n);
    }
    // The stray count is local to the call, so a run that spans two calls is reported as two.
    flushStray();
}

}  // namespace luma::sim
