// The records of the language monitor: one LangPort per open port and one
// LangJob per job started on it, with the flag words that the spooler's
// threads and the port's status thread share.
//
// Flag words change only by atomic read-modify-write of the word, so that a
// bit set by one thread is never lost to another thread's update.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/monitor.h"
#include "platform/types.h"
#include "wire/block_records.h"

namespace luma::langmon {

inline constexpr DWORD kPortSignature = 0x4F4A;

enum PortFlag : DWORD {
    kPortJobActive = 1u << 0,
    kPortThreadRun = 1u << 1,
    kPortThreadActive = 1u << 2,
    kPortNotConnectedShown = 1u << 3,
    kPortStatusCapable = 1u << 6,
    kPortNoStatus = 1u << 7,
    kPortWriteTimedOut = 1u << 8,
};

enum JobFlag : DWORD {
    kJobStarted = 1u << 0,
    kJobDataStarted = 1u << 4,
    kJobSyncFirstWrite = 1u << 5,
    kJobPrinterReady = 1u << 12,
    kJobCancelJob = 1u << 13,
    kJobPrintPhase = 1u << 14,
    kJobThreadWaiting = 1u << 15,
    kJobStatusKnown = 1u << 24,
    kJobReadyConfirmed = 1u << 25,
    kJobPrinterBusy = 1u << 27,
};

class FlagWord {
  public:
    void Set(DWORD bits) { word_.fetch_or(bits); }
    void Clear(DWORD bits) { word_.fetch_and(~bits); }
    bool Has(DWORD bits) const { return (word_.load() & bits) != 0; }
    DWORD Value() const { return word_.load(); }

  private:
    std::atomic<DWORD> word_{0};
};

// Every command of the block command set is one block.
inline constexpr std::size_t kCommandSize = wire::block::kBlockBytes;

struct LangJob {
    LangJob* next = nullptr;
    LPWSTR printerName = nullptr;  // held in the same allocation, after the record
    HANDLE printer = nullptr;
    DWORD jobId = 0;
    FlagWord flags;
    DWORD commandIndex = 0;
    BYTE command[kCommandSize] = {};
    // 64 bits: a band block may claim up to 3 x 65535 x 65535 data bytes.
    std::uint64_t passRemaining = 0;
    DWORD commandLast = 0;
    DWORD swallowRemaining = 0;
    // The job list holds one reference; the status thread holds another while
    // it looks at the job, so that ending a job never frees it under a reader.
    std::atomic<int> references{1};
};

// States of a port's status thread beyond the design's flags: whether one is
// alive, and whether it has decided to end (it then takes no further work).
enum class ThreadLife : int { None, Running, Leaving };

struct LangPort {
    DWORD signature = kPortSignature;
    LangPort* next = nullptr;
    LPWSTR name = nullptr;
    FlagWord flags;
    LangJob* jobs = nullptr;  // newest first; changed under the monitor lock
    HANDLE lowerPort = nullptr;
    std::atomic<HANDLE> threadWake{nullptr};
    std::atomic<HANDLE> statusDone{nullptr};
    HANDLE portReady = nullptr;
    std::atomic<DWORD> portStatus{0};
    MONITOR lower = {};
    std::atomic<DWORD> messageId{2000};
    DWORD isUsb = 0;
    std::atomic<ThreadLife> threadLife{ThreadLife::None};  // changed under the monitor lock
};

}  // namespace luma::langmon
