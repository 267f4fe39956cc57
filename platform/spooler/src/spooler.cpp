// The spooler stand-in: printers persisted in the state folder, jobs with
// their spool data in memory (or a sink), port status reports.
#include "platform/spooler.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "platform/error.h"
#include "platform/services/atomic_file.h"
#include "platform/services/spooler_service.h"
#include "platform/services/state_file_lock.h"
#include "platform/services/text.h"

namespace luma::spooler {

namespace {

// Keeps the printer list, print jobs and port reports behind both the C-style printer calls and
// the C++ Spooler class. Both sides work on one Impl, reached through SpoolerImpl and guarded by
// its mutex. A change to the printers goes through Commit, which rereads spooler.json, alters that
// copy, writes it and only then replaces the list in memory. A job starts with StartDocPrinterW or
// with the first WritePrinter on an idle handle, takes data into its record or a sink, and is
// marked ended by EndDocPrinter. SetJobW can cancel it in between, which makes later writes fail.
constexpr std::uint32_t kHandleMagic = 0x50524E54;  // "PRNT"

// What WritePrinter needs of a job, reached straight from the handle: one
// write costs a lock and a handle check, not a search.
struct JobState {
    // Shared with Impl::jobs, so a ForgetJob in the middle of a document leaves the handle a live
    // record to write to.
    std::shared_ptr<JobRecord> record;
    SpoolSink sink;  // empty: the data stays in record->data
    // Counts the bytes taken by the record or by the sink. With a sink record->data stays empty,
    // so its size could not serve as the offset that failAt is compared with.
    std::uint64_t written = 0;
};

// What a HANDLE from OpenPrinterW points to. It keeps the printer's name rather than a pointer to
// its record, because Commit replaces the whole list and would leave such a pointer dangling. The
// fields jobId and job change together: StartJob sets both and EndDocPrinter clears both, so a
// nonzero jobId means that job can be dereferenced.
struct PrinterHandle {
    std::uint32_t magic = kHandleMagic;
    std::u16string printerName;
    DWORD jobId = 0;  // the document started on this handle, 0 = none
    std::shared_ptr<JobState> job;
};

// Writes two lower-case digits for each byte, high half first: 0xA5 gives digits[10] and
// digits[5], "a5". FromHex reverses it.
std::string ToHex(const std::vector<std::uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

// Reads pairs of digits, so "a5" becomes 10 << 4 | 5 = 165. A pair with a character that is no hex
// digit makes the whole result empty, not a record cut off in the middle. The loop condition
// leaves out a last unpaired digit: "0af" gives the single byte 0x0a.
std::vector<std::uint8_t> FromHex(const std::string& text) {
    std::vector<std::uint8_t> out;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = nibble(text[i]), lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) return {};
        out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
    }
    return out;
}

}  // namespace

// The printers and the default printer: what spooler.json holds.
struct PrinterList {
    std::vector<PrinterRecord> printers;
    std::optional<std::u16string> defaultPrinter;

    // The pointer leads into the vector, so it holds only until printers is changed or the list is
    // replaced; use it under the mutex and do not store it.
    PrinterRecord* Find(const std::u16string& name) {
        for (auto& p : printers)
            if (EqualsIgnoreCase(p.name, name)) return &p;
        return nullptr;
    }
};

// The state shared by Spooler's methods and the C functions. Its own methods take no lock; their
// callers hold the mutex already.
struct Spooler::Impl {
    // Recursive because calls nest on one thread: SetPrinterW holds it while it calls
    // SetPrinterDevMode, which locks it again. A plain mutex would deadlock there.
    mutable std::recursive_mutex mutex;
    std::filesystem::path stateDir;
    PrinterList list;
    // Ordered by id, which LastJob relies on: ids are handed out in rising order, so the last
    // entry is the newest job.
    std::map<DWORD, std::shared_ptr<JobRecord>> jobs;
    // Starts at 1 because 0 means "no document" in PrinterHandle and is StartDocPrinterW's failure
    // answer.
    DWORD nextJobId = 1;
    SpoolSink nextSink;
    // Offset counted from the start of a job, not across jobs. Empty means that no failure is
    // planned.
    std::optional<std::uint64_t> failAt;
    bool failShort = false;
    std::vector<PortStatusReport> portReports;
    std::function<void(const PortStatusReport&)> portListener;
    std::function<void(DWORD, DWORD)> jobListener;
    // The handles that are open now. Membership is what makes a HANDLE valid, so a value from a
    // caller is looked up here before it is dereferenced.
    std::unordered_set<PrinterHandle*> handles;
    // The handle found last: a job's thousands of writes are checked without
    // a search. Cleared when that handle is closed.
    PrinterHandle* lastFound = nullptr;
    std::string lastError;

    PrinterRecord* Find(const std::u16string& name) { return list.Find(name); }
    std::filesystem::path File() const { return stateDir / "spooler.json"; }

    // Makes one change to the printer list as the file holds it now, so that
    // what another process stored meanwhile stays: under the file's lock the
    // file is read, `change` is made to what was read and the list is
    // written; memory then holds the list as stored. `change` returns false
    // when it does not apply (nothing is written then). False, with nothing
    // changed and lastError saying why, when the file could not be read or
    // written; a file that could not be read is left as it is.
    bool Commit(const std::function<bool(PrinterList&)>& change) {
        // Without a state folder `change` works directly on the live list and there is no copy to
        // throw away. A change must therefore finish its checks before it alters anything, as the
        // callers here do.
        if (stateDir.empty()) return change(list);
        // Held from the read to the end of the write. If memory holds A and another process has
        // stored B, adding C reads {A, B} and writes {A, B, C}; a store slipping in between the
        // two steps would be lost.
        const luma::StateFileLock lock(File());
        if (!lock.Held()) {
            lastError = lock.Error();
            return false;
        }
        PrinterList stored;
        if (!Read(stored)) return false;
        const bool applies = change(stored);
        // Returning before the assignment below keeps memory at the old list when the write fails.
        if (applies && !Write(stored)) return false;
        // Also done when the change did not apply, so memory still picks up what other processes
        // have stored.
        list = std::move(stored);
        return applies;
    }

    // False when the file could not be written whole; the old one then stays
    // and lastError says why.
    bool Write(const PrinterList& stored) {
        nlohmann::json doc;
        doc["printers"] = nlohmann::json::array();
        for (const auto& p : stored.printers) {
            // The keys and the string type of each value must match what Read accepts, or the next
            // load calls the file damaged.
            doc["printers"].push_back({{"name", ToUtf8(p.name)},
                                       {"driver", ToUtf8(p.driverName)},
                                       {"port", ToUtf8(p.portName)},
                                       {"comment", ToUtf8(p.comment)},
                                       {"devmode", ToHex(p.devMode)}});
        }
        doc["default"] = stored.defaultPrinter ? ToUtf8(*stored.defaultPrinter) : "";
        return luma::WriteFileAtomically(File(), doc.dump(2) + "\n", lastError);
    }

    // A missing file is an empty list; one that is there must be a whole
    // printer list, field by field of the right type.
    bool Read(PrinterList& read) {
        read = PrinterList{};
        const std::filesystem::path file = File();
        std::error_code ec;
        // Only a certain "not there" counts as an empty list. If the check itself fails, ec is set
        // and the code goes on to open the file, so an unreachable list is not taken for a new
        // one.
        if (!std::filesystem::exists(file, ec) && !ec) return true;
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            lastError = "cannot read " + file.string();
            return false;
        }
        // The false turns exceptions off: bad JSON comes back as a discarded value, which the test
        // below catches.
        nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        // A missing key passes and gets its default later; a key with a value of another type does
        // not. The type has to be checked first because value() throws when the stored type does
        // not fit.
        auto isString = [](const nlohmann::json& j, const char* key) {
            return !j.contains(key) || j[key].is_string();
        };
        bool whole = !doc.is_discarded() && doc.is_object() && isString(doc, "default") &&
                     (!doc.contains("printers") || doc["printers"].is_array());
        // Records are gathered here first, so that damage found in the third printer does not
        // leave the first two in `read`.
        std::vector<PrinterRecord> records;
        if (whole && doc.contains("printers")) {
            for (const auto& p : doc["printers"]) {
                // The name is the one field a printer must have; driver, port, comment and devmode
                // may be absent and are then empty.
                if (!p.is_object() || !p.contains("name") ||
                    !(isString(p, "name") && isString(p, "driver") && isString(p, "port") &&
                      isString(p, "comment") && isString(p, "devmode"))) {
                    whole = false;
                    break;
                }
                records.push_back({ToUtf16(p.value("name", "")), ToUtf16(p.value("driver", "")),
                                   ToUtf16(p.value("port", "")), ToUtf16(p.value("comment", "")),
                                   FromHex(p.value("devmode", ""))});
            }
        }
        if (!whole) {
            lastError =
                file.string() + " is damaged; repair it or move it away (a new list is made then)";
            return false;
        }
        // Drops records without a name and repeated names, compared without regard to case. Of
        // "Laser" and "LASER" the first one stays, which keeps names unique as AddPrinter does.
        for (auto& record : records)
            if (!record.name.empty() && !read.Find(record.name))
                read.printers.push_back(std::move(record));
        std::string def = doc.value("default", "");
        // A default that names no printer in the list is dropped, so defaultPrinter refers to a
        // listed printer. This has to come after the list has been filled.
        if (!def.empty() && read.Find(ToUtf16(def))) read.defaultPrinter = ToUtf16(def);
        return true;
    }
};

Spooler::Spooler() : impl_(std::make_unique<Impl>()) {}

// The one instance is built on the first call; C++ makes that initialization happen once even when
// threads race for it.
Spooler& Spooler::Instance() {
    static Spooler spooler;
    return spooler;
}

// The folder is set before anything else because File() builds its path from it. Read fills the
// live list directly and empties it first, so after a failed load the spooler runs with no
// printers and in memory only. An empty path returns early and leaves the printers already in
// memory as they are.
bool Spooler::SetStateDirectory(const std::filesystem::path& dir) {
    std::lock_guard lock(impl_->mutex);
    impl_->stateDir = dir;
    impl_->lastError.clear();
    if (dir.empty()) return true;
    luma::SweepDeadTemporaries(impl_->File());
    if (impl_->Read(impl_->list)) return true;
    // Never overwrite a list that could not be read: the person may want it back.
    impl_->stateDir.clear();
    return false;
}

std::string Spooler::LastError() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->lastError;
}

std::filesystem::path Spooler::StateDirectory() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->stateDir;
}

// Refuses an empty name, which Read would drop at the next load, and a name that differs from a
// listed one only in case.
bool Spooler::AddPrinter(const PrinterRecord& printer) {
    std::lock_guard lock(impl_->mutex);
    if (printer.name.empty()) return false;
    return impl_->Commit([&](PrinterList& list) {
        if (list.Find(printer.name)) return false;
        list.printers.push_back(printer);
        return true;
    });
}

bool Spooler::RemovePrinter(const std::u16string& name) {
    std::lock_guard lock(impl_->mutex);
    return impl_->Commit([&](PrinterList& list) {
        auto it = std::find_if(list.printers.begin(), list.printers.end(),
                               [&](auto& p) { return EqualsIgnoreCase(p.name, name); });
        if (it == list.printers.end()) return false;
        list.printers.erase(it);
        // A default must not outlive its printer, so both go in the same stored change. Handles
        // still open on the printer stay valid, but GetPrinterW then answers
        // ERROR_INVALID_PRINTER_NAME for them.
        if (list.defaultPrinter && EqualsIgnoreCase(*list.defaultPrinter, name))
            list.defaultPrinter.reset();
        return true;
    });
}

// Returns a copy, since the record in the list may be replaced as soon as the lock is released.
std::optional<PrinterRecord> Spooler::FindPrinter(const std::u16string& name) const {
    std::lock_guard lock(impl_->mutex);
    if (auto* p = impl_->Find(name)) return *p;
    return std::nullopt;
}

std::vector<PrinterRecord> Spooler::Printers() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->list.printers;
}

bool Spooler::SetPrinterDevMode(const std::u16string& name,
                                const std::vector<std::uint8_t>& devMode) {
    std::lock_guard lock(impl_->mutex);
    // Settings that could not be stored are not kept either: what the printer
    // holds is always what its state folder holds.
    return impl_->Commit([&](PrinterList& list) {
        auto* p = list.Find(name);
        if (!p) return false;
        p->devMode = devMode;
        return true;
    });
}

std::optional<std::u16string> Spooler::DefaultPrinter() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->list.defaultPrinter;
}

bool Spooler::SetDefaultPrinter(const std::u16string& name) {
    std::lock_guard lock(impl_->mutex);
    return impl_->Commit([&](PrinterList& list) {
        auto* p = list.Find(name);
        if (!p) return false;
        // Takes the spelling from the list, not the caller's: asking for "laser" when the printer
        // is "Laser" stores "Laser".
        list.defaultPrinter = p->name;
        return true;
    });
}

// The lock covers the search only. The record returned is the live one that WritePrinter and
// SetJobW go on changing, not a snapshot.
std::shared_ptr<JobRecord> Spooler::FindJob(DWORD id) const {
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->jobs.find(id);
    return it == impl_->jobs.end() ? nullptr : it->second;
}

std::shared_ptr<JobRecord> Spooler::LastJob() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->jobs.empty() ? nullptr : impl_->jobs.rbegin()->second;
}

void Spooler::ForgetJob(DWORD id) {
    std::lock_guard lock(impl_->mutex);
    impl_->jobs.erase(id);
}

// Waits for the next StartJob, which takes the sink away; setting another one before that replaces
// it.
void Spooler::SetNextJobSink(SpoolSink sink) {
    std::lock_guard lock(impl_->mutex);
    impl_->nextSink = std::move(sink);
}

void Spooler::FailWriteAt(std::optional<std::uint64_t> offset, bool shortWrite) {
    std::lock_guard lock(impl_->mutex);
    impl_->failAt = offset;
    impl_->failShort = shortWrite;
}

std::vector<PortStatusReport> Spooler::PortStatusLog(const std::u16string& port) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<PortStatusReport> out;
    for (const auto& r : impl_->portReports)
        if (EqualsIgnoreCase(r.portName, port)) out.push_back(r);
    return out;
}

void Spooler::SetPortStatusListener(std::function<void(const PortStatusReport&)> listener) {
    std::lock_guard lock(impl_->mutex);
    impl_->portListener = std::move(listener);
}

void Spooler::SetJobControlListener(std::function<void(DWORD, DWORD)> listener) {
    std::lock_guard lock(impl_->mutex);
    impl_->jobListener = std::move(listener);
}

std::size_t Spooler::OpenPrinterHandleCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->handles.size();
}

// Open handles and nextJobId are left alone: handles still have to be closed by their owners, and
// new jobs do not reuse the ids of forgotten ones. The file on disk is not touched either, since
// stateDir is cleared and nothing is committed.
void Spooler::Reset() {
    std::lock_guard lock(impl_->mutex);
    impl_->stateDir.clear();
    impl_->lastError.clear();
    impl_->list = PrinterList{};
    impl_->jobs.clear();
    impl_->nextSink = nullptr;
    impl_->failAt.reset();
    impl_->portReports.clear();
    impl_->portListener = nullptr;
    impl_->jobListener = nullptr;
}

// Gives the C functions below access to Spooler's private state. It takes no lock, so each caller
// locks impl.mutex before using what it returns.
Spooler::Impl& SpoolerImpl() {
    // The spooler's state never moves: found once, not on every call.
    static Spooler::Impl& impl = *Spooler::Instance().impl_;
    return impl;
}

}  // namespace luma::spooler

using luma::spooler::PrinterHandle;
using luma::spooler::SpoolerImpl;

namespace {

// Turns a caller's HANDLE into a PrinterHandle, or null when it is not open. The pointer is only
// compared here, so a stale or foreign value is refused without being read. The test for null
// comes first because lastFound is itself null when nothing is cached. The mutex must be held by
// the caller.
PrinterHandle* HandleOf(luma::spooler::Spooler::Impl& impl, HANDLE printer) {
    auto* h = static_cast<PrinterHandle*>(printer);
    if (h && h == impl.lastFound) return h;
    if (!impl.handles.count(h)) return nullptr;
    impl.lastFound = h;
    return h;
}

// Packs strings from the end of a caller's buffer, as the platform does.
class Packer {
  public:
    // There is no bounds check in here: the caller must have made sure that the buffer holds the
    // structure at its front, the packed data and the alignment slack.
    Packer(LPBYTE buffer, DWORD size) : end_(buffer + size) {}
    LPWSTR Put(const std::u16string& text) {
        std::size_t bytes = (text.size() + 1) * sizeof(WCHAR);
        end_ -= bytes;
        // Moves down to an even address. With a buffer at 0x1000 of 51 bytes, a 4-byte string
        // would start at 0x102F and is put at 0x102E, leaving one byte unused.
        end_ -= reinterpret_cast<std::uintptr_t>(end_) % alignof(WCHAR);
        std::memcpy(end_, text.c_str(), bytes);
        return reinterpret_cast<LPWSTR>(end_);
    }
    void* PutBytes(const std::vector<std::uint8_t>& bytes) {
        end_ -= bytes.size();
        // Aligns to 8 for the structure that will be read from these bytes. 13 bytes below 0x1064
        // would start at 0x1057 and are moved to 0x1050, so up to 7 bytes of slack are used.
        end_ -= reinterpret_cast<std::uintptr_t>(end_) % 8;
        std::memcpy(end_, bytes.data(), bytes.size());
        return end_;
    }

  private:
    LPBYTE end_;
};

// Size including the terminating null, the same sum as in Packer::Put, so that the totals in
// GetPrinterW match what is packed.
DWORD StringBytes(const std::u16string& s) {
    return static_cast<DWORD>((s.size() + 1) * sizeof(WCHAR));
}

}  // namespace

BOOL OpenPrinterW(LPWSTR printerName, PHANDLE printer, PRINTER_DEFAULTSW*) {
    if (!printer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *printer = nullptr;
    auto& impl = SpoolerImpl();
    std::lock_guard lock(impl.mutex);
    const luma::spooler::PrinterRecord* record = printerName ? impl.Find(printerName) : nullptr;
    if (!record) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    // Out of memory is an answer like any other: nothing is kept, nothing throws.
    try {
        // The unique_ptr owns the handle until it has been entered in the set; if the insert
        // throws, the handle is freed. After release() the caller owns it and ClosePrinter deletes
        // it.
        auto h = std::make_unique<PrinterHandle>();
        h->printerName = record->name;
        impl.handles.insert(h.get());
        *printer = h.release();
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

BOOL ClosePrinter(HANDLE printer) {
    auto& impl = SpoolerImpl();
    std::lock_guard lock(impl.mutex);
    PrinterHandle* h = HandleOf(impl, printer);
    if (!h) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    impl.handles.erase(h);
    // Without this HandleOf's shortcut would go on accepting the deleted handle. The lookup above
    // has just cached this very handle, so the case is the normal one.
    if (impl.lastFound == h) impl.lastFound = nullptr;
    delete h;
    return TRUE;
}

// Meant to be called twice: first with no buffer, to learn *needed, then with one of that size.
// The structure lies at the front and its strings are packed from the back, so the pointers in it
// lead into the caller's own buffer and live as long as it does.
BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
    auto& impl = SpoolerImpl();
    std::lock_guard lock(impl.mutex);
    PrinterHandle* h = HandleOf(impl, printer);
    if (!h || !needed) {
        SetLastError(h ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const luma::spooler::PrinterRecord* p = impl.Find(h->printerName);
    if (!p) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    static const std::u16string empty;
    static const std::u16string processor = u"WinPrint", datatype = u"RAW";
    if (level == 1) {
        // For a printer "A" with no comment this is 32 for the structure, 4 twice for the name, 2
        // for the empty comment and 8 spare: 50 bytes. The name counts twice because it is also
        // given as the description.
        DWORD total =
            sizeof(PRINTER_INFO_1W) + StringBytes(p->name) * 2 + StringBytes(p->comment) + 8;
        *needed = total;
        if (!buffer || size < total) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        std::memset(buffer, 0, size);
        auto* info = reinterpret_cast<PRINTER_INFO_1W*>(buffer);
        Packer pack(buffer, size);
        info->pDescription = pack.Put(p->name);
        info->pName = pack.Put(p->name);
        info->pComment = pack.Put(p->comment);
        return TRUE;
    }
    if (level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    // Must cover each Put and PutBytes below, so a string added there has to be added here. The
    // last 16 bytes leave room for alignment: at most 1 byte for the strings and 7 for the
    // settings record.
    DWORD total = sizeof(PRINTER_INFO_2W) + StringBytes(empty) * 4 + StringBytes(p->name) * 2 +
                  StringBytes(p->portName) + StringBytes(p->driverName) + StringBytes(p->comment) +
                  StringBytes(processor) + StringBytes(datatype) +
                  static_cast<DWORD>(p->devMode.size()) + 16;
    *needed = total;
    if (!buffer || size < total) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Fields not set below, such as Status and pSecurityDescriptor, read as zero or null thanks to
    // this.
    std::memset(buffer, 0, size);
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer);
    Packer pack(buffer, size);
    info->pServerName = nullptr;
    info->pPrinterName = pack.Put(p->name);
    info->pShareName = pack.Put(p->name);
    info->pPortName = pack.Put(p->portName);
    info->pDriverName = pack.Put(p->driverName);
    info->pComment = pack.Put(p->comment);
    info->pLocation = pack.Put(empty);
    info->pDevMode =
        p->devMode.empty() ? nullptr : static_cast<LPDEVMODEW>(pack.PutBytes(p->devMode));
    info->pSepFile = pack.Put(empty);
    info->pPrintProcessor = pack.Put(processor);
    info->pDatatype = pack.Put(datatype);
    info->pParameters = pack.Put(empty);
    info->Priority = 1;
    info->DefaultPriority = 1;
    // Counts this printer's jobs that have not been ended. A cancelled job still counts until
    // EndDocPrinter is called for it.
    DWORD jobs = 0;
    for (const auto& [id, job] : impl.jobs)
        if (!job->ended && luma::EqualsIgnoreCase(job->printerName, p->name)) ++jobs;
    info->cJobs = jobs;
    return TRUE;
}

BOOL SetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD) {
    auto& impl = SpoolerImpl();
    std::lock_guard lock(impl.mutex);
    PrinterHandle* h = HandleOf(impl, printer);
    if (!h) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (level != 2 || !info) {
        SetLastError(level != 2 ? ERROR_INVALID_LEVEL : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info);
    std::vector<std::uint8_t> devMode;
    if (p2->pDevMode) {
        // A settings record is its public part followed directly by the driver's private part:
        // dmSize 220 and dmDriverExtra 100 make 320 bytes to copy. With a null pDevMode the vector
        // stays empty, which clears the stored settings.
        std::size_t bytes = std::size_t{p2->pDevMode->dmSize} + p2->pDevMode->dmDriverExtra;
        const auto* raw = reinterpret_cast<const std::uint8_t*>(p2->pDevMode);
        devMode.assign(raw, raw + bytes);
    }
    if (!luma::spooler::Spooler::Instance().SetPrinterDevMode(h->printerName, devMode)) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}

namespace {
// Enters a new job in the list and ties it to the handle; the caller holds the mutex and has
// checked the handle.
DWORD StartJob(luma::spooler::Spooler::Impl& impl, PrinterHandle* h, std::u16string document) {
    auto job = std::make_shared<luma::spooler::JobRecord>();
    job->id = impl.nextJobId++;
    job->printerName = h->printerName;
    job->documentName = std::move(document);
    impl.jobs[job->id] = job;
    h->job = std::make_shared<luma::spooler::JobState>();
    h->job->record = job;
    h->job->sink = std::move(impl.nextSink);
    // A moved-from std::function may still hold something, so it is emptied explicitly; otherwise
    // the following job could get this sink too.
    impl.nextSink = nullptr;
    h->jobId = job->id;
    return job->id;
}
}  // namespace

DWORD StartDocPrinterW(HANDLE printer, DWORD level, LPBYTE docInfo) {
    auto& impl = SpoolerImpl();
    std::lock_guard lock(impl.mutex);
    PrinterHandle* h = HandleOf(impl, printer);
    if (!h) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return 0;
    }
    // docInfo and its name may both be null; the job then has an empty document name. The output
    // file and data type are not looked at.
    const auto* doc = reinterpret_cast<const DOC_INFO_1W*>(docInfo);
    return StartJob(impl, h, doc && doc->pDocName ? std::u16string(doc->pDocName) : u"");
}

BOOL EndDocPrinter(HANDLE printer) {
    auto& impl = SpoolerImpl();
    std::lock_guard lock(impl.mutex);
    PrinterHandle* h = HandleOf(impl, printer);
    if (!h || !h->jobId) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Searched by id because ForgetJob may have removed the job already; the handle is freed for a
    // new document either way.
    if (auto it = impl.jobs.find(h->jobId); it != impl.jobs.end()) it->second->ended = true;
    h->jobId = 0;
    h->job.reset();
    return TRUE;
}

// Returns TRUE for a short write as well, so a caller must compare *written with size. The mutex
// is held while the sink runs, so a slow sink makes other threads wait in their spooler calls.
BOOL WritePrinter(HANDLE printer, LPVOID data, DWORD size, LPDWORD written) {
    auto& impl = SpoolerImpl();
    std::unique_lock lock(impl.mutex);
    // Set before the checks so that a failed call reports 0 bytes.
    if (written) *written = 0;
    PrinterHandle* h = HandleOf(impl, printer);
    if (!h || !written || (!data && size)) {
        SetLastError(h ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Writing without a started document opens one, as a direct print would.
    if (!h->jobId) StartJob(impl, h, u"");
    luma::spooler::JobState& state = *h->job;
    luma::spooler::JobRecord* job = state.record.get();
    if (job->cancelled) {
        SetLastError(ERROR_PRINT_CANCELLED);
        return FALSE;
    }
    std::uint64_t& done = state.written;
    DWORD take = size;
    // With failAt 100, 90 bytes done and 20 to write, 110 passes 100 and `at` is 10: a short write
    // takes those 10 bytes. A write that ends exactly at 100 goes through. If the job is already
    // beyond the offset, the min() makes `at` 0 instead of letting the unsigned subtraction wrap.
    if (impl.failAt && done + size > *impl.failAt) {
        // One-shot: the job that meets the chosen byte fails there, the next one does not.
        std::uint64_t at = *impl.failAt - std::min(done, *impl.failAt);
        impl.failAt.reset();
        if (!impl.failShort) {
            SetLastError(ERROR_WRITE_FAULT);
            return FALSE;
        }
        take = static_cast<DWORD>(at);
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (state.sink) {
        // The sink's own count is what goes on to `done` and *written, so later offsets follow
        // what was really taken.
        take = static_cast<DWORD>(state.sink(bytes, take));
    } else {
        job->data.insert(job->data.end(), bytes, bytes + take);
    }
    done += take;
    *written = take;
    return TRUE;
}

// The handle only has to be open; it need not be the one that started the job. Only level 0 is
// accepted, and the job structure is ignored. Cancel and delete set a flag that no later command
// clears, so a resume or restart is recorded but does not let writes through again.
BOOL SetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE, DWORD command) {
    auto& impl = SpoolerImpl();
    std::function<void(DWORD, DWORD)> listener;
    {
        std::lock_guard lock(impl.mutex);
        if (!HandleOf(impl, printer)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        auto it = impl.jobs.find(jobId);
        if (it == impl.jobs.end() || level != 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        it->second->controlCommands.push_back(command);
        if (command == JOB_CONTROL_CANCEL || command == JOB_CONTROL_DELETE)
            it->second->cancelled = true;
        listener = impl.jobListener;
    }
    // Called on a copy after the lock is released, so the listener can wait for another thread
    // that uses the spooler, or replace itself, without a deadlock or destroying the function
    // being run.
    if (listener) listener(jobId, command);
    return TRUE;
}

// Needs no printer handle and does not check that a printer uses the port: a report for any name
// is logged. A wrong level is reported ahead of a missing pointer.
BOOL SetPortW(LPWSTR, LPWSTR portName, DWORD level, LPBYTE portInfo) {
    if (!portName || level != 3 || !portInfo) {
        SetLastError(level != 3 ? ERROR_INVALID_LEVEL : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* info = reinterpret_cast<const PORT_INFO_3W*>(portInfo);
    // Copies the texts, so the caller may free its structure once the call returns. A null status
    // text becomes an empty one.
    luma::spooler::PortStatusReport report{portName, info->dwStatus,
                                           info->pszStatus ? std::u16string(info->pszStatus) : u"",
                                           info->dwSeverity};
    auto& impl = SpoolerImpl();
    std::function<void(const luma::spooler::PortStatusReport&)> listener;
    {
        std::lock_guard lock(impl.mutex);
        impl.portReports.push_back(report);
        listener = impl.portListener;
    }
    if (listener) listener(report);
    return TRUE;
}
