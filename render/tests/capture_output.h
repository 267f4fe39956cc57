// A stream output that keeps every write apart, and can close its latch
// after a chosen number of writes, for tests of the stream's pieces.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "render/device_instance.h"
#include "render/stream_output.h"

namespace luma::render::testing {

class CaptureOutput final : public StreamOutput {
  public:
    bool Write(const void* data, DWORD size) override {
        if (!ok_) return false;
        if (failAfter_ && writes.size() >= *failAfter_) {
            ok_ = false;
            return false;
        }
        const auto* p = static_cast<const std::uint8_t*>(data);
        writes.emplace_back(p, p + size);
        return true;
    }
    bool Ok() const override { return ok_; }
    void FailAfter(std::size_t count) { failAfter_ = count; }

    std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint8_t> all;
        for (const auto& w : writes) all.insert(all.end(), w.begin(), w.end());
        return all;
    }

    std::vector<std::vector<std::uint8_t>> writes;

  private:
    bool ok_ = true;
    std::optional<std::size_t> failAfter_;
};

// An instance as the settings of a shipped paper fill it, without the engine.
inline DeviceInstance MakeInstance(SHORT commandSet, LONG horzRes, LONG vertRes, LONG quarterTurn,
                                   LONG halfTurnActive) {
    DeviceInstance d;
    std::memset(&d, 0, sizeof d);
    d.signature = d.endSignature = kInstanceSignature;
    d.streamOk = 1;
    d.commandSet = commandSet;
    d.horzRes = horzRes;
    d.vertRes = vertRes;
    d.quarterTurn = quarterTurn;
    d.halfTurnActive = halfTurnActive;
    d.copies = 1;
    d.sharpness = 1;
    d.marginCut = 1;
    d.printMethod = d.methodOption = -1;
    d.headWidthDots = static_cast<SHORT>(quarterTurn ? vertRes : horzRes);
    d.feedLengthDots = static_cast<SHORT>(quarterTurn ? horzRes : vertRes);
    std::memcpy(d.modelName, "Parallel", 9);
    return d;
}

}  // namespace luma::render::testing
