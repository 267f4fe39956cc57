// Splits the LPT/USB job stream into what the printer acts on: 64-byte
// command blocks that begin with an escape byte, the payload that some of
// them announce (read without looking for commands inside it), and stray
// bytes between commands (the zero padding around a page, a lone zero byte
// of a status exchange), which the printer skips.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace luma::sim {

// The simulated printers read the job stream with sizes and offsets of their
// own, not with the driver's records in wire/: they are the independent check
// that what the plug-ins write is what a printer reads.
inline constexpr std::size_t kBlockSize = 64;
inline constexpr std::size_t kLookupTablesLength = 768;

enum class PayloadKind { None, ParameterPage, SharpnessData, LookupTables, ColorBand, GreyBand };

// Position and size of a band, as its block gives them (big-endian at 3, 5, 7, 9).
struct BandGeometry {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    // Image bytes, and the zero bytes that round them up to whole blocks.
    std::uint64_t DataLength(bool grey) const;
    std::uint64_t PaddedLength(bool grey) const;
};

BandGeometry ReadBandGeometry(std::span<const std::uint8_t, kBlockSize> block);

class BlockStreamListener {
  public:
    virtual ~BlockStreamListener() = default;
    virtual void OnBlock(std::span<const std::uint8_t, kBlockSize> block) = 0;
    // A piece of the payload of the last block, starting at `offset` within it.
    virtual void OnPayload(PayloadKind kind, std::uint64_t offset,
                           std::span<const std::uint8_t> bytes) = 0;
    virtual void OnPayloadEnd(PayloadKind kind) = 0;
    virtual void OnStrayBytes(std::size_t count, bool allZero) = 0;
};

class BlockStreamReader {
  public:
    void Feed(std::span<const std::uint8_t> bytes, BlockStreamListener& listener);

    // True between the first and the last byte of a command block or payload.
    bool MidElement() const { return blockFill_ != 0 || payloadRemaining_ != 0; }

  private:
    void StartPayload(std::span<const std::uint8_t, kBlockSize> block);

    std::array<std::uint8_t, kBlockSize> block_{};
    std::size_t blockFill_ = 0;
    PayloadKind payload_ = PayloadKind::None;
    std::uint64_t payloadOffset_ = 0;
    std::uint64_t payloadRemaining_ = 0;
};

}  // namespace luma::sim
