#include "restart_jobs.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "error/error.h"
#include "platform/services/atomic_file.h"
#include "platform/services/dead_runs.h"
#include "queue_order.h"

namespace luma::app {
namespace {

// The value of name="..." in one of PAPPL's state lines, "" when absent.
std::string Attribute(const std::string& line, const std::string& name) {
    const std::string key = " " + name + "=\"";
    const auto at = line.find(key);
    if (at == std::string::npos) return {};
    const auto end = line.find('"', at + key.size());
    return end == std::string::npos ? std::string()
                                    : line.substr(at + key.size(), end - at - key.size());
}

// Sets name="value", or removes it for an empty value.
void SetAttribute(std::string& line, const std::string& name, const std::string& value) {
    const std::string key = " " + name + "=\"";
    const auto at = line.find(key);
    if (at != std::string::npos) {
        const auto end = line.find('"', at + key.size());
        line.erase(at, end + 1 - at);
    }
    if (!value.empty()) line += key + value + "\"";
}

int Number(const std::string& text) {
    try {
        return text.empty() ? 0 : std::stoi(text);
    } catch (const std::exception&) {
        return 0;
    }
}

// PAPPL's names of a job's files in its spool folder start so.
std::string SpoolPrefix(int printerId, int jobId) {
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "p%05dj%09d-", printerId, jobId);
    return prefix;
}

std::filesystem::path JournalOf(const std::filesystem::path& jobs, int printerId, int jobId,
                                const char* kind) {
    return jobs / ("p" + std::to_string(printerId) + "-j" + std::to_string(jobId) + kind);
}

constexpr char kDelivering[] = ".delivering";
constexpr char kPrinted[] = ".printed";
constexpr char kUnsavedReason[] =
    "the server stopped before it had saved the job; it is not printed";
constexpr char kMayHavePrinted[] =
    "the server stopped while the job went to the printer; it may have printed, so it is not "
    "printed again";

// A kept job's document and saved attributes, under their spool names.
constexpr char kKept[] = "kept.";
constexpr std::size_t kPrefixLength = 17;  // "p00001j000000001-"

// PAPPL adds these to a restored job's attributes as to a new job's.
constexpr const char* kGivenOnLoad[] = {
    "job-name", "job-originating-user-name", "job-id", "job-uri", "job-uuid", "job-printer-uri"};

void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
    AtomicFile file(path);
    if (!file.Write(bytes) || !file.Commit()) throw Error::System(file.Error());
}

// A job's saved attributes without those PAPPL gives it again.
void DropGivenAttributes(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ipp_t* attrs = ippNew();
    const bool read = ippReadFile(fd, attrs) == IPP_STATE_DATA;
    ::close(fd);
    bool changed = false;
    for (const char* name : kGivenOnLoad)
        while (ipp_attribute_t* attr = ippFindAttribute(attrs, name, IPP_TAG_ZERO)) {
            ippDeleteAttribute(attrs, attr);
            changed = true;
        }
    std::string bytes;
    if (read && changed) {
        ippSetState(attrs, IPP_STATE_IDLE);
        ippWriteIO(
            &bytes,
            [](void* out, ipp_uchar_t* data, size_t size) -> ssize_t {
                static_cast<std::string*>(out)->append(reinterpret_cast<char*>(data), size);
                return static_cast<ssize_t>(size);
            },
            1, nullptr, attrs);
    }
    ippDelete(attrs);
    if (read && changed) WriteAll(path, bytes);
}

bool Exists(const std::filesystem::path& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// A job's saved settings are whole: PAPPL writes them in place, so a kill
// may leave them empty or half, and the job must not print with others.
bool SettingsWhole(const std::filesystem::path& document) {
    std::filesystem::path attributes = document;
    attributes.replace_extension(".ipp");
    const int fd = ::open(attributes.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    ipp_t* attrs = ippNew();
    const bool whole = ippReadFile(fd, attrs) == IPP_STATE_DATA && ippFirstAttribute(attrs);
    ippDelete(attrs);
    ::close(fd);
    return whole;
}

// One saved job as it comes back: printed again from the start (its kept
// document restored), or ended aborted with the reason (returned).
EndedJob RepairJob(std::string& line, int printerId, const std::filesystem::path& spool,
                   const std::filesystem::path& jobs) {
    std::error_code ec;
    const int jobId = Number(Attribute(line, "id"));
    const int state = Number(Attribute(line, "state"));
    const std::filesystem::path document = Attribute(line, "filename");
    const auto delivering = JournalOf(jobs, printerId, jobId, kDelivering);
    const std::string prefix = SpoolPrefix(printerId, jobId);
    const bool active = state >= IPP_JSTATE_PENDING && state <= IPP_JSTATE_PROCESSING;
    std::string reason;
    std::filesystem::path restored;
    for (const auto& entry : std::filesystem::directory_iterator(jobs, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(std::string(kKept) + prefix, 0) != 0) continue;
        const auto to = spool / name.substr(sizeof kKept - 1);
        std::filesystem::rename(entry.path(), to, ec);
        if (to.extension() != ".ipp") restored = to;
    }
    if (!restored.empty()) {
        SetAttribute(line, "filename", restored.string());
    } else if (!active) {
        return {};
    } else if (Exists(JournalOf(jobs, printerId, jobId, kPrinted))) {
        // It printed; only its end was not saved.
        SetAttribute(line, "state", std::to_string(IPP_JSTATE_COMPLETED));
        if (Attribute(line, "completed").empty())
            SetAttribute(line, "completed", Attribute(line, "created"));
        SetAttribute(line, "filename", "");
        SetAttribute(line, "processing", "");
        if (!document.empty()) std::filesystem::remove(document, ec);
        return {};
    } else if (Exists(delivering)) {
        reason = kMayHavePrinted;
    } else if (!Exists(document)) {
        reason = "the server stopped before the document was kept; it cannot print again";
    } else if (!SettingsWhole(document)) {
        reason = kUnsavedReason;
    }
    SetAttribute(line, "processing", "");
    SetAttribute(line, "impressions", "");
    std::filesystem::remove(delivering, ec);
    if (reason.empty()) {
        // Printed again from the start.
        SetAttribute(line, "state", std::to_string(IPP_JSTATE_PENDING));
        SetAttribute(line, "completed", "");
        SetAttribute(line, "state_reasons", "");
        return {};
    }
    // It never prints again: its document goes.
    SetAttribute(line, "state", std::to_string(IPP_JSTATE_ABORTED));
    SetAttribute(line, "filename", "");
    if (!document.empty()) std::filesystem::remove(document, ec);
    if (Attribute(line, "completed").empty())
        SetAttribute(line, "completed", Attribute(line, "created"));
    return {printerId, jobId, reason};
}

// PAPPL's spool name "pPPPPPjJJJJJJJJJ-NAME.EXT": the printer and job it is of.
bool SpoolNameOf(const std::string& name, int& printerId, int& jobId) {
    if (name.size() <= kPrefixLength || name[0] != 'p' || name[6] != 'j' ||
        name[kPrefixLength - 1] != '-')
        return false;
    printerId = Number(name.substr(1, 5));
    jobId = Number(name.substr(7, 9));
    return printerId > 0 && jobId > 0;
}

// A line for a job PAPPL gave an id but had not saved when its server died
// (it saves a moment after it takes a job), ended with what the app knows
// of it: printed, sent (it may have printed), or not printed.
std::string UnsavedJobLine(int jobId, const std::string& journal, ipp_jstate_t state) {
    std::string name = "Untitled", user = "unknown";
    {
        std::ifstream in(journal);
        if (std::getline(in, name)) std::getline(in, user);
    }
    std::erase(name, '"');
    std::erase(user, '"');
    const auto now = std::to_string(std::time(nullptr));
    return "Job completed=\"" + now + "\" created=\"" + now +
           "\" format=\"application/octet-stream\" id=\"" + std::to_string(jobId) + "\" name=\"" +
           name + "\" state=\"" + std::to_string(state) + "\" username=\"" + user + "\"";
}

// The last job id each printer gave, as noted when it gave it (NoteJobCreated),
// in the app's folder beside the jobs' one.
std::filesystem::path GivenIds(const std::filesystem::path& jobs, int printerId) {
    return jobs.parent_path() / ("printer-" + std::to_string(printerId) + ".last-job");
}

}  // namespace

RepairedJobs RepairJobsBeforeLoad(const std::filesystem::path& stateFile,
                                  const std::filesystem::path& spool,
                                  const std::filesystem::path& jobs) {
    RepairedJobs repaired;
    std::error_code ec;
    SweepDeadRuns(jobs, "job");
    SweepDeadRuns(jobs, ".job");
    SweepDeadRuns(stateFile.parent_path(), "." + stateFile.filename().string());
    std::vector<std::string> lines;
    std::set<std::pair<int, int>> saved;  // printer, job
    std::map<int, int> nextIds;           // by printer: the next job id when PAPPL saved
    {
        std::ifstream in(stateFile);
        int printerId = 0;
        for (std::string line; in && std::getline(in, line);) {
            if (line.rfind("<Printer ", 0) == 0) nextIds[printerId = Number(Attribute(line, "id"))];
            if (line.rfind("NextJobId ", 0) == 0) nextIds[printerId] = Number(line.substr(10));
            if (line.rfind("Job ", 0) == 0)
                saved.insert({printerId, Number(Attribute(line, "id"))});
            lines.push_back(line);
        }
        if (in.bad()) throw Error::System("cannot read " + stateFile.string());
    }
    // Job ids are never given twice, also those of jobs that are gone.
    for (const auto& entry : std::filesystem::directory_iterator(spool, ec)) {
        int printerId = 0, jobId = 0;
        if (!SpoolNameOf(entry.path().filename().string(), printerId, jobId)) continue;
        int& last = repaired.lastJobIds[printerId];
        last = std::max(last, jobId);
    }
    // The jobs given an id after PAPPL's last save: none vanishes.
    std::map<int, std::vector<std::string>> unsaved;
    for (const auto& [printerId, next] : nextIds) {
        int given = 0;
        std::ifstream(GivenIds(jobs, printerId)) >> given;
        int& last = repaired.lastJobIds[printerId];
        last = std::max(last, given);
        for (int jobId = std::max(next, 1); jobId <= given; ++jobId) {
            if (saved.count({printerId, jobId})) continue;
            const auto printed = JournalOf(jobs, printerId, jobId, kPrinted);
            const auto sent = JournalOf(jobs, printerId, jobId, kDelivering);
            if (Exists(printed)) {
                unsaved[printerId].push_back(
                    UnsavedJobLine(jobId, printed.string(), IPP_JSTATE_COMPLETED));
                continue;
            }
            unsaved[printerId].push_back(UnsavedJobLine(jobId, sent.string(), IPP_JSTATE_ABORTED));
            repaired.ended.push_back(
                {printerId, jobId, Exists(sent) ? kMayHavePrinted : kUnsavedReason});
        }
    }

    std::set<std::string> owned;  // spool prefixes of the jobs kept
    std::ostringstream out;
    int printerId = 0;
    for (std::string line : lines) {
        if (line.rfind("<Printer ", 0) == 0) printerId = Number(Attribute(line, "id"));
        std::vector<std::string> jobLines;
        if (line == "</Printer>") jobLines = unsaved[printerId];
        if (line.rfind("Job ", 0) == 0) jobLines.push_back(line);
        for (std::string job : jobLines) {
            if (printerId <= 0) break;
            const int jobId = Number(Attribute(job, "id"));
            int& last = repaired.lastJobIds[printerId];
            last = std::max(last, jobId);
            // An unsaved job's files go with the orphans.
            if (line.rfind("Job ", 0) == 0) owned.insert(SpoolPrefix(printerId, jobId));
            if (EndedJob ended = RepairJob(job, printerId, spool, jobs); ended.jobId)
                repaired.ended.push_back(ended);
            out << job << '\n';
        }
        if (line.rfind("Job ", 0) != 0) out << line << '\n';
    }
    if (!lines.empty()) WriteAll(stateFile, out.str());

    // What no job owns: PAPPL's files of jobs it no longer has, journals of the past.
    for (const auto& entry : std::filesystem::directory_iterator(spool, ec)) {
        const std::string name = entry.path().filename().string();
        const std::string prefix = name.substr(0, kPrefixLength);
        int p = 0, j = 0;
        if (SpoolNameOf(name, p, j) && !owned.count(prefix))
            std::filesystem::remove(entry.path(), ec);
        else if (owned.count(prefix) && entry.path().extension() == ".ipp")
            DropGivenAttributes(entry.path());
    }
    for (const auto& entry : std::filesystem::directory_iterator(jobs, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == kDelivering || entry.path().extension() == kPrinted ||
            name.rfind(kKept, 0) == 0)
            std::filesystem::remove(entry.path(), ec);
    }
    return repaired;
}

void ResumeJobsAfterLoad(pappl_system_t* system, const RepairedJobs& repaired) {
    for (const auto& [printerId, last] : repaired.lastJobIds)
        if (pappl_printer_t* printer = papplSystemFindPrinter(system, nullptr, printerId, nullptr);
            printer && papplPrinterGetNextJobID(printer) <= last)
            papplPrinterSetNextJobID(printer, last + 1);
    for (const EndedJob& job : repaired.ended) {
        pappl_printer_t* printer = papplSystemFindPrinter(system, nullptr, job.printerId, nullptr);
        pappl_job_t* found = printer ? papplPrinterFindJob(printer, job.jobId) : nullptr;
        if (!found) continue;
        papplJobSetMessage(found, "%s", job.reason.c_str());
        papplJobSetReasons(found, PAPPL_JREASON_ABORTED_BY_SYSTEM, PAPPL_JREASON_NONE);
    }
    // Outside the iteration, which holds the lock a release takes.
    std::vector<pappl_printer_t*> printers;
    papplSystemIteratePrinters(
        system,
        [](pappl_printer_t* printer, void* list) {
            static_cast<std::vector<pappl_printer_t*>*>(list)->push_back(printer);
        },
        &printers);
    for (pappl_printer_t* printer : printers) StartPendingJobs(printer);
}

DeliveryJournal::DeliveryJournal(const std::filesystem::path& jobs, pappl_job_t* job)
    : path_(JournalOf(jobs, papplPrinterGetID(papplJobGetPrinter(job)), papplJobGetID(job),
                      kDelivering)) {
    const char* name = papplJobGetName(job);
    const char* user = papplJobGetUsername(job);
    WriteAll(path_,
             std::string(name ? name : "Untitled") + "\n" + (user ? user : "unknown") + "\n");
}

void NoteJobCreated(const std::filesystem::path& jobs, pappl_job_t* job) {
    WriteAll(GivenIds(jobs, papplPrinterGetID(papplJobGetPrinter(job))),
             std::to_string(papplJobGetID(job)) + "\n");
}

void DeliveryJournal::Printed() {
    auto printed = path_;
    printed.replace_extension(kPrinted);
    std::error_code ec;
    std::filesystem::rename(path_, printed, ec);
    if (ec) throw Error::System("cannot note the printed job: " + ec.message());
}

bool SaveStateWithJournals(pappl_system_t* system, const std::filesystem::path& jobs,
                           const std::function<bool()>& save) {
    // The ended jobs are found before the save, so that the save holds their end.
    std::vector<std::filesystem::path> ended;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(jobs, ec)) {
        const auto extension = entry.path().extension();
        if (extension != kDelivering && extension != kPrinted) continue;
        int printerId = 0, jobId = 0;
        const std::string name = entry.path().stem().string();  // "pP-jJ"
        if (std::sscanf(name.c_str(), "p%d-j%d", &printerId, &jobId) != 2) continue;
        pappl_printer_t* printer = papplSystemFindPrinter(system, nullptr, printerId, nullptr);
        pappl_job_t* job = printer ? papplPrinterFindJob(printer, jobId) : nullptr;
        if (!job || papplJobGetState(job) >= IPP_JSTATE_CANCELED) ended.push_back(entry.path());
    }
    if (!save()) return false;
    for (const auto& journal : ended) std::filesystem::remove(journal, ec);
    return true;
}

void KeepForRestart(const std::filesystem::path& jobs, pappl_job_t* job) {
    const char* file = papplJobGetFilename(job);
    if (!file) return;
    std::filesystem::path document(file), attributes(file);
    attributes.replace_extension(".ipp");
    for (const auto& path : {document, attributes}) {
        std::error_code ec;
        if (path == attributes && !Exists(path)) continue;
        std::filesystem::create_hard_link(path, jobs / (kKept + path.filename().string()), ec);
        if (ec) throw Error::System("cannot keep the job for the restart: " + ec.message());
    }
}

}  // namespace luma::app
