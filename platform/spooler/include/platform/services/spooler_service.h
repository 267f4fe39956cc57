// The spooler's C++ side: what the host sets up and what tests look at.
// The plug-ins see only the operations of platform/spooler.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace luma::spooler {

struct PrinterRecord {
    std::u16string name;
    std::u16string driverName;
    std::u16string portName;
    std::u16string comment;
    std::vector<std::uint8_t> devMode;  // stored default settings record; may be empty
};

struct JobRecord {
    DWORD id = 0;
    std::u16string printerName;
    std::u16string documentName;
    std::vector<std::uint8_t> data;      // spool data, unless a sink takes it
    std::vector<DWORD> controlCommands;  // SetJobW commands in the order received
    bool cancelled = false;              // JOB_CONTROL_CANCEL or _DELETE was received
    bool ended = false;                  // EndDocPrinter was called
};

struct PortStatusReport {
    std::u16string portName;
    DWORD status = 0;
    std::u16string text;
    DWORD severity = 0;
};

// Where a job's spool data goes instead of memory (for example a file).
// Returns the number of bytes taken; fewer than asked is a short write.
using SpoolSink = std::function<std::size_t(const std::uint8_t* data, std::size_t size)>;

class Spooler {
  public:
    static Spooler& Instance();

    // Printers persist in <dir>/spooler.json. Each change is made to the list
    // as the file holds it at that moment, under a lock on it, and written
    // beside and renamed over it; memory then holds the list as stored, so
    // what another process stored meanwhile stays (its printers, their
    // settings). A change that cannot be stored is not made and answers false.
    // A file that cannot be read (damaged, or not a printer list) is never
    // replaced: at load the spooler then keeps to memory, LastError() says
    // why, and false is returned. An empty path keeps the printers in memory only.
    bool SetStateDirectory(const std::filesystem::path& dir);
    // Why the file could not be read, or the last save failed (naming the
    // file and the reason); empty after a good load or save.
    std::string LastError() const;
    std::filesystem::path StateDirectory() const;

    bool AddPrinter(const PrinterRecord& printer);  // false when the name exists
    bool RemovePrinter(const std::u16string& name);
    std::optional<PrinterRecord> FindPrinter(const std::u16string& name) const;  // case-insensitive
    std::vector<PrinterRecord> Printers() const;
    // False for an unknown printer, or when the state folder could not be
    // read or written (the printer then keeps its old settings).
    bool SetPrinterDevMode(const std::u16string& name, const std::vector<std::uint8_t>& devMode);
    std::optional<std::u16string> DefaultPrinter() const;
    bool SetDefaultPrinter(const std::u16string& name);

    // Jobs: StartDocPrinterW creates one; the record stays until ForgetJob.
    std::shared_ptr<JobRecord> FindJob(DWORD id) const;
    std::shared_ptr<JobRecord> LastJob() const;
    void ForgetJob(DWORD id);
    // The next job started on any printer sends its data to `sink`.
    void SetNextJobSink(SpoolSink sink);
    // Test seam, one-shot: the write that would pass byte `offset` of a job
    // takes only the bytes before it (shortWrite) or fails with
    // ERROR_WRITE_FAULT; later writes and jobs are not affected.
    void FailWriteAt(std::optional<std::uint64_t> offset, bool shortWrite);

    // Ports: SetPortW reports, in order; a listener sees each as it happens.
    std::vector<PortStatusReport> PortStatusLog(const std::u16string& port) const;
    void SetPortStatusListener(std::function<void(const PortStatusReport&)> listener);
    // Job-control listener (SetJobW), for a host that shows progress.
    void SetJobControlListener(std::function<void(DWORD jobId, DWORD command)> listener);

    // Printer handles from OpenPrinterW not closed yet (tests look for leaks with it).
    std::size_t OpenPrinterHandleCount() const;

    // Forget every printer, job and report (tests).
    void Reset();

    struct Impl;

  private:
    Spooler();
    friend Impl& SpoolerImpl();
    std::unique_ptr<Impl> impl_;
};

}  // namespace luma::spooler
