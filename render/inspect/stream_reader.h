// A cursor over the stream that reports where a read ran past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace luma::render::inspect {

// Thrown inside the decoder only; DecodeJobStream turns it into a DecodeError.
struct MalformedStream : std::runtime_error {
    MalformedStream(std::size_t at, const std::string& what)
        : std::runtime_error(what), offset(at) {}
    std::size_t offset;
};

class StreamReader {
  public:
    explicit StreamReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t Offset() const { return at_; }
    bool AtEnd() const { return at_ == bytes_.size(); }
    std::size_t Remaining() const { return bytes_.size() - at_; }

    // The next n bytes; throws "truncated" naming `what` when fewer remain.
    std::span<const std::uint8_t> Take(std::size_t n, const char* what);
    std::span<const std::uint8_t> Peek(std::size_t n) const;

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

std::string Hex(std::span<const std::uint8_t> b, std::size_t count = 8);
bool AllZero(std::span<const std::uint8_t> b);

}  // namespace luma::render::inspect
