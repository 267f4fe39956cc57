// A printer on an LPT/USB port that the tests script byte for byte: its
// device ID, its answers to status requests, how much of each write it takes.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/parallel_backend.h"

namespace luma::langmon::testing {

using Bytes = std::vector<std::uint8_t>;

// Plays the printer's side of the port from a script and records what the monitor does to it.
// Write takes some or all of the data and, when a complete status request or status print arrives,
// asks the script for an answer and queues it; Read hands out the queued answers one by one.
// Device ID queries and negotiations are counted or logged in the same way. One mutex guards all
// this state, because the test and the monitor's status thread can both reach it.
inline Bytes Reply(std::uint8_t c0, std::uint8_t c1, std::uint8_t c2,
                   std::uint8_t headerFirst = 0x00) {
    return {0xE4, 0x72, headerFirst, 0x00, 0x03, c0, c1, c2};
}
// The default script gives this answer to every request.
inline Bytes ReadyReply() { return Reply(0x00, 0x00, 0x00); }

// ESC t 1 P: the printer prints and reports its status when it has done so.
inline bool IsStatusPrint(const Bytes& write) {
    return write.size() == 64 && write[0] == 0x1B && write[1] == 0x74 && write[2] == 0x01 &&
           write[3] == 0x50;
}

// The zero check to the end of the block keeps job data that merely begins with the same two bytes
// from being counted as a request.
inline bool IsStatusRequest(const Bytes& write) {
    if (write.size() != 64 || write[0] != 0x1B || write[1] != 0x72) return false;
    for (std::size_t i = 2; i < 64; ++i)
        if (write[i]) return false;
    return true;
}

class FakeLptDevice : public luma::devices::ParallelDeviceBackend {
  public:
    // The answer to status request n (counting from 1); nothing: no answer.
    using ReplyScript = std::function<std::optional<Bytes>(int request)>;

    bool Present() const override { return true; }

    // A stalled write returns 0 and leaves no trace in the records. A request counts only if all
    // its 64 bytes are taken in one call: with a limit of 16 it arrives as four writes and gets no
    // answer.
    std::size_t Write(std::span<const std::uint8_t> data) override {
        std::lock_guard lock(mutex_);
        if (stallWrites_ > 0) {
            --stallWrites_;
            return 0;
        }
        std::size_t taken = std::min(data.size(), acceptPerWrite_);
        Bytes write(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(taken));
        if (taken == 64 && (IsStatusRequest(write) || IsStatusPrint(write))) {
            ++requests_;
            // Runs with mutex_ held, so a script must not call back into this device or it would
            // lock the same mutex twice. A request without an answer has been counted all the
            // same.
            if (auto reply = script_(requests_)) pending_.push_back(*reply);
        }
        bytesTaken_ += taken;
        if (keepWrites_) writes_.push_back(std::move(write));
        return taken;
    }

    // Gives at most one reply per call. If the buffer is shorter than the reply, the rest of that
    // reply is lost and does not turn up in the next read.
    std::size_t Read(std::span<std::uint8_t> data) override {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) return 0;
        Bytes reply = std::move(pending_.front());
        pending_.pop_front();
        std::size_t n = std::min(reply.size(), data.size());
        std::copy_n(reply.begin(), n, data.begin());
        return n;
    }

    std::optional<Bytes> DeviceId() override {
        std::lock_guard lock(mutex_);
        ++deviceIdQueries_;
        if (!deviceId_) return std::nullopt;
        Bytes id;
        // The IEEE 1284 length prefix counts its own two bytes and goes high byte first. The
        // default ID has 30 characters, so the prefix is 0x00 0x20.
        std::size_t length = deviceId_->size() + 2;
        id.push_back(static_cast<std::uint8_t>(length >> 8));
        id.push_back(static_cast<std::uint8_t>(length));
        id.insert(id.end(), deviceId_->begin(), deviceId_->end());
        return id;
    }

    std::optional<luma::devices::Ieee1284Modes> Negotiate(
        luma::devices::Ieee1284Modes requested) override {
        std::lock_guard lock(mutex_);
        // Logged before the refusal below, so refused requests appear in Negotiations() too.
        negotiations_.push_back(requested);
        if (!ecp_ && (requested.readMask & 0x0700)) return std::nullopt;
        return requested;
    }

    // Set-up
    void SetDeviceId(std::optional<std::string> id) {
        std::lock_guard l(mutex_);
        deviceId_ = std::move(id);
    }
    void SetScript(ReplyScript script) {
        std::lock_guard l(mutex_);
        script_ = std::move(script);
    }
    // Queues a reply that no request asked for. It is read before answers to later requests, as
    // the queue is first in, first out.
    void QueueReply(Bytes reply) {
        std::lock_guard l(mutex_);
        pending_.push_back(std::move(reply));
    }
    void SetEcp(bool ecp) {
        std::lock_guard l(mutex_);
        ecp_ = ecp;
    }
    void SetAcceptPerWrite(std::size_t n) {
        std::lock_guard l(mutex_);
        acceptPerWrite_ = n;
    }
    // Sets the number of writes still to be refused; it does not add to an earlier count.
    void StallWrites(int count) {
        std::lock_guard l(mutex_);
        stallWrites_ = count;
    }
    // With false, later writes are missing from Writes() and JobBytes(), but BytesTaken() and
    // Requests() go on counting.
    void KeepWrites(bool keep) {
        std::lock_guard l(mutex_);
        keepWrites_ = keep;
    }

    // What happened
    std::vector<Bytes> Writes() const {
        std::lock_guard l(mutex_);
        return writes_;
    }
    // Every byte written but the status requests and (unless asked to keep
    // them) the lone zero bytes that follow an accepted status on LPT.
    Bytes JobBytes(bool keepLoneZeros = false) const {
        // Filters whole writes, not single bytes, so a status print stays in the result, as do
        // zeros inside a longer write.
        std::lock_guard l(mutex_);
        Bytes all;
        for (const Bytes& w : writes_)
            if (!IsStatusRequest(w) && (keepLoneZeros || !(w.size() == 1 && w[0] == 0)))
                all.insert(all.end(), w.begin(), w.end());
        return all;
    }
    int Requests() const {
        std::lock_guard l(mutex_);
        return requests_;
    }
    int DeviceIdQueries() const {
        std::lock_guard l(mutex_);
        return deviceIdQueries_;
    }
    std::uint64_t BytesTaken() const {
        std::lock_guard l(mutex_);
        return bytesTaken_;
    }
    std::vector<luma::devices::Ieee1284Modes> Negotiations() const {
        std::lock_guard l(mutex_);
        return negotiations_;
    }

  private:
    mutable std::mutex mutex_;
    // An empty optional means that the printer gives no device ID at all.
    std::optional<std::string> deviceId_ = std::string("MFG:VELDRAN;MDL:LUMETRA;CMD:X;");
    ReplyScript script_ = [](int) { return std::optional<Bytes>(ReadyReply()); };
    std::deque<Bytes> pending_;
    bool ecp_ = true;
    std::size_t acceptPerWrite_ = SIZE_MAX;
    int stallWrites_ = 0;
    bool keepWrites_ = true;
    std::vector<Bytes> writes_;
    int requests_ = 0;
    int deviceIdQueries_ = 0;
    std::uint64_t bytesTaken_ = 0;
    std::vector<luma::devices::Ieee1284Modes> negotiations_;
};

}  // namespace luma::langmon::testing
