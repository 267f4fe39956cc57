// Arbitrary job streams, in arbitrary pieces, with arbitrary device IDs and
// status replies, through the language monitor's port operations to a
// scripted printer, on the virtual clock.
//
// Input: a flag byte, a piece-size byte, a device ID (length byte + text),
// a reply count byte with 8 bytes per reply, then the job stream.
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "LangMonitor/model_check.h"
#include "LangMonitor/monitor_state.h"
#include "LangMonitor/port_operations.h"
#include "LangMonitor/status_table.h"
#include "LangMonitor/status_thread.h"
#include "platform/language.h"
#include "platform/lpt_monitor.h"
#include "platform/msgbox.h"
#include "platform/parallel_backend.h"
#include "platform/resource.h"
#include "platform/services/clock_service.h"
#include "platform/services/message_box_service.h"
#include "platform/services/registry_service.h"
#include "platform/services/spooler_service.h"
#include "platform/spooler.h"
#include "platform/sync.h"

LUMA_DECLARE_RESOURCES(lumalangmon);

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads the fuzz input front to back. at_ never passes size_, so size_ - at_ cannot wrap, and
// running out is not an error: Byte gives 0 and Take gives fewer bytes or none.
class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    Bytes Take(std::size_t n) {
        n = std::min(n, size_ - at_);
        Bytes out(data_ + at_, data_ + at_ + n);
        at_ += n;
        return out;
    }
    Bytes Rest() { return Take(size_ - at_); }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A scripted printer. Write queues replies and Read hands them out, so both hold mutex_ while they
// touch pending_; DeviceId and Negotiate read only what the constructor set.
class FuzzPrinter : public luma::devices::ParallelDeviceBackend {
  public:
    FuzzPrinter(std::optional<std::string> id, std::vector<Bytes> replies, std::size_t accept,
                bool ecp)
        : id_(std::move(id)), replies_(std::move(replies)), accept_(accept), ecp_(ecp) {}

    std::size_t Write(std::span<const std::uint8_t> data) override {
        std::lock_guard lock(mutex_);
        // The size test comes first so that data[0] and data[1] exist. The block offered decides,
        // not the part accepted: with accept_ at 17, a 64-byte request still queues its reply.
        // Replies are used in rotation, so two replies serve three requests as first, second,
        // first.
        if (data.size() == 64 && data[0] == 0x1B && (data[1] == 0x72 || data[1] == 0x74) &&
            !replies_.empty())
            pending_.push_back(replies_[next_++ % replies_.size()]);
        taken_ += std::min(data.size(), accept_);
        return std::min(data.size(), accept_);
    }
    std::size_t Read(std::span<std::uint8_t> data) override {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) return 0;
        Bytes reply = std::move(pending_.front());
        pending_.pop_front();
        // One call uses up one queued reply; what does not fit in the caller's buffer is dropped,
        // not kept for the next read. A reply may be empty when the input ran out, hence the test
        // before memcpy.
        std::size_t n = std::min(reply.size(), data.size());
        if (n) std::memcpy(data.data(), reply.data(), n);
        return n;
    }
    std::optional<std::vector<std::uint8_t>> DeviceId() override {
        if (!id_) return std::nullopt;
        // An IEEE 1284 device ID starts with its length, high byte first, counting the two length
        // bytes. The 36-character default ID therefore starts with 0x00 0x26.
        std::vector<std::uint8_t> out{static_cast<std::uint8_t>((id_->size() + 2) >> 8),
                                      static_cast<std::uint8_t>(id_->size() + 2)};
        out.insert(out.end(), id_->begin(), id_->end());
        return out;
    }
    std::optional<luma::devices::Ieee1284Modes> Negotiate(luma::devices::Ieee1284Modes r) override {
        if (!ecp_) return std::nullopt;
        return r;
    }

  private:
    std::mutex mutex_;
    std::optional<std::string> id_;
    std::vector<Bytes> replies_;
    std::deque<Bytes> pending_;
    std::size_t next_ = 0;
    std::size_t accept_;
    bool ecp_;
    std::uint64_t taken_ = 0;
};

// Retry a couple of times, then cancel, so that a printer in error ends the job.
class BoundedResponder : public luma::msgbox::Responder {
  public:
    int Answer(const luma::msgbox::MessageBoxRecord& box) override {
        // The count moves only for retry/cancel boxes, because && stops before it for others. Of
        // every three such boxes two get IDRETRY and the third IDOK. The responder is installed
        // once, so the position in this cycle carries over from one input to the next.
        bool retry = (box.style & MB_TYPEMASK) == MB_RETRYCANCEL && count_++ % 3 != 2;
        return retry ? IDRETRY : IDOK;
    }

  private:
    std::atomic<int> count_{0};
};

// The monitor starts a status thread for each job; here they all run, one
// after the other, on one thread made once, so that an input costs no
// thread of the system. It is a participant of the clock from its start,
// like any thread CreateThread makes, and blocked while it has no work.
class StatusThreads {
  public:
    static HANDLE Create(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE start,
                         LPVOID parameter, DWORD, LPDWORD) {
        StatusThreads& self = Instance();
        {
            std::lock_guard lock(self.mutex_);
            self.work_.push_back({start, parameter});
        }
        SetEvent(self.wake_);
        // The monitor only sets the priority of what it gets and closes it.
        return CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }

  private:
    struct Work {
        LPTHREAD_START_ROUTINE start;
        LPVOID parameter;
    };
    static StatusThreads& Instance() {
        static StatusThreads* threads = new StatusThreads;  // lives as long as the process
        return *threads;
    }
    StatusThreads() : wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
        CloseHandle(CreateThread(nullptr, 0, &Run, this, 0, nullptr));
    }
    static DWORD Run(LPVOID self) {
        auto& threads = *static_cast<StatusThreads*>(self);
        for (;;) {
            WaitForSingleObject(threads.wake_, INFINITE);
            for (;;) {
                Work work{};
                {
                    std::lock_guard lock(threads.mutex_);
                    if (threads.work_.empty()) break;
                    work = threads.work_.front();
                    threads.work_.pop_front();
                }
                work.start(work.parameter);
            }
        }
    }

    std::mutex mutex_;
    std::deque<Work> work_;
    HANDLE wake_;
};

LPMONITOREX Setup() {
    luma::clock::Clock::Instance().UseVirtualClock(0xFFFFFFFFull -
                                                   20000);  // the tick wraps during the runs
    luma::msgbox::MessageBoxes::Instance().SetResponder(std::make_shared<BoundedResponder>());
    luma::langmon::SetThreadCreator(&StatusThreads::Create);
    luma::langmon::AttachProcess(
        LumaOpenResourceBlob(luma_resources_lumalangmon, u"lumalangmon.so"));
    std::u16string key =
        u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Fuzz Language Monitor";
    LPMONITOREX table = luma::langmon::InitializeLanguageMonitor(key.data());
    // Short time-outs keep each input quick; the logic is the same.
    luma::langmon::Settings().readTimeout = 4000;
    luma::langmon::Settings().writeTimeout = 1500;
    luma::langmon::Settings().ecpNegoTime = 10;
    return table;
}

// Gives the parsers the raw bytes directly, so they are exercised even when the flags keep this ID
// from the printer or the job never asks for a status.
void ParseOnly(const Bytes& id, const Bytes& replies) {
    std::string_view model;
    std::string_view text(reinterpret_cast<const char*>(id.data()), id.size());
    if (luma::langmon::FindModelValue(
            text, [](BYTE b) { return b >= 0x81 && b <= 0x9F; }, model))
        (void)luma::langmon::IsThisModel(model);
    // Steps through the replies eight bytes at a time and passes the true length of the last one:
    // 20 bytes give lookups of 8, 8 and 4.
    for (std::size_t at = 0; at < replies.size(); at += 8)
        (void)luma::langmon::LookUpStatus(replies.data() + at,
                                          std::min<std::size_t>(8, replies.size() - at));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static LPMONITOREX table = Setup();
    if (!table) return 0;
    Input in(data, size);
    const std::uint8_t flags = in.Byte();
    const std::size_t piece = 1 + in.Byte() * 37u;
    Bytes idBytes = in.Take(in.Byte());
    std::optional<std::string> id;
    if (flags & 0x02) {
        id = std::string(idBytes.begin(), idBytes.end());
    } else if (!(flags & 0x04)) {
        id = "MFG:VELDRAN;MDL:LUMETRA;CMD:VELDRAN;";
    }
    std::vector<Bytes> replies;
    const std::size_t replyCount = in.Byte() % 8;
    Bytes replyBytes;
    for (std::size_t i = 0; i < replyCount; ++i) {
        Bytes reply = in.Take(8);
        replyBytes.insert(replyBytes.end(), reply.begin(), reply.end());
        replies.push_back(std::move(reply));
    }
    if (replies.empty() && !(flags & 0x08)) replies.push_back({0xE4, 0x72, 0, 0, 3, 0, 0, 0});
    Bytes stream = in.Rest();
    ParseOnly(idBytes, replyBytes);
    LumaSetUiLanguage((flags & 0x40) ? LANG_ID_JAPANESE : LANG_ID_ENGLISH);

    const std::u16string port = (flags & 0x01) ? u"LPT1:" : u"USB001";
    std::u16string printer = u"VELDRAN LUMETRA-DX(LPT/USB)";
    luma::spooler::Spooler::Instance().Reset();
    luma::spooler::Spooler::Instance().AddPrinter({printer, printer, port, u"", {}});
    std::size_t accept = (flags & 0x10) ? 1 + flags % 61 : SIZE_MAX;
    luma::devices::AttachParallelDevice(
        port, std::make_shared<FuzzPrinter>(id, replies, accept, flags & 0x20));

    luma::clock::ParticipantScope participant;
    HANDLE spooler = nullptr;
    OpenPrinterW(printer.data(), &spooler, nullptr);
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"fuzz"), nullptr, nullptr};
    DWORD jobId = StartDocPrinterW(spooler, 1, reinterpret_cast<LPBYTE>(&doc));
    ClosePrinter(spooler);

    MONITOR& m = table->Monitor;
    std::u16string portName = port;
    HANDLE handle = nullptr;
    if (m.pfnOpenPortEx(portName.data(), printer.data(), &handle, LumaLptPortMonitor())) {
        if (m.pfnStartDocPort(handle, printer.data(), jobId, 1, reinterpret_cast<LPBYTE>(&doc))) {
            std::size_t at = 0;
            int idle = 0;
            while (at < stream.size() && idle < 4) {
                DWORD written = 0;
                DWORD n = static_cast<DWORD>(std::min(piece, stream.size() - at));
                if (!m.pfnWritePort(handle, stream.data() + at, n, &written)) break;
                at += std::min<DWORD>(written, n);
                idle = written ? 0 : idle + 1;
            }
            m.pfnEndDocPort(handle);
        }
        m.pfnClosePort(handle);
    }
    luma::devices::DetachAllParallelDevices();
    // An input leaves nothing behind: the next one starts from the same state,
    // and memory does not grow from run to run.
    luma::spooler::Spooler::Instance().ForgetJob(jobId);
    luma::msgbox::MessageBoxes::Instance().ClearShown();
    return 0;
}
