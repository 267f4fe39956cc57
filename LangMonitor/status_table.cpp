/*
 * Turns the printer's 8-byte replies into a message, a spooler status and job flags. LookUpStatus
 * checks the header and finds the code in the table; DecodeStatus carries the entry to the newest
 * job and the port. PollStatus first calls it without applying, then applies the reply that
 * agrees, and WaitForPrinter acts on what is left behind.
 */
#include "LangMonitor/status_table.h"

#include <cstring>

#include "LangMonitor/job_list.h"
#include "LangMonitor/port_status.h"
#include "platform/spooler.h"

namespace luma::langmon {
namespace {

// Ready and Busy appear only with message 2000, and DecodeStatus relies on this: it looks at the
// effect for that message alone.
constexpr StatusEntry kStatusTable[] = {
    {{0x00, 0x00, 0x00}, 2000, 0, StatusEffect::Ready},
    {{0x00, 0x50, 0x33}, 2000, 0, StatusEffect::Ready},
    {{0x00, 0x50, 0x34}, 2000, 0, StatusEffect::Busy},
    {{0x02, 0x90, 0x00}, 2004, PORT_STATUS_PAPER_JAM, StatusEffect::None},
    {{0x02, 0x91, 0x01}, 2005, PORT_STATUS_NO_TONER, StatusEffect::None},
    {{0x02, 0x91, 0x02}, 2006, PORT_STATUS_NO_TONER, StatusEffect::None},
    {{0x02, 0x91, 0x03}, 2018, PORT_STATUS_NO_TONER, StatusEffect::None},
    {{0x02, 0x91, 0x04}, 2007, PORT_STATUS_PAPER_PROBLEM, StatusEffect::None},
    {{0x02, 0x91, 0x05}, 2019, PORT_STATUS_NO_TONER, StatusEffect::None},
    {{0x02, 0x92, 0x02}, 2008, PORT_STATUS_PAPER_OUT, StatusEffect::None},
    {{0x02, 0x92, 0x09}, 2009, PORT_STATUS_PAPER_PROBLEM, StatusEffect::None},
    {{0x02, 0x93, 0x01}, 2010, PORT_STATUS_WARMING_UP, StatusEffect::None},
    {{0x02, 0x95, 0x01}, 2011, PORT_STATUS_DOOR_OPEN, StatusEffect::None},
    {{0x04, 0x08, 0x00}, 2012, PORT_STATUS_WARMING_UP, StatusEffect::None},
    {{0x04, 0x15, 0x01}, 2013, PORT_STATUS_WARMING_UP, StatusEffect::None},
    {{0x0B, 0x94, 0x02}, 2014, PORT_STATUS_WARMING_UP, StatusEffect::None},
};

// Bytes 0 to 4 must be E4 72, then 00 or 02, then 00 03. The code follows in bytes 5 to 7.
bool HeaderMatches(const BYTE* r) {
    if (r[0] == 0 || r[0] != 0xE4 || r[1] != 0x72) return false;
    return (r[2] == 0x00 || r[2] == 0x02) && r[3] == 0x00 && r[4] == 0x03;
}

}  // namespace

std::optional<StatusEntry> LookUpStatus(const BYTE* reply, std::size_t length) {
    // Missing bytes of a short reply read as zero, as in the zero-filled buffer.
    StatusReply r{};
    // A null or empty reply leaves zeros and fails the header check. A bare five-byte header reads
    // as code 00 00 00, which is Ready.
    if (reply && length) std::memcpy(r.data(), reply, std::min(length, r.size()));
    if (!HeaderMatches(r.data())) return std::nullopt;
    // E4 72 00 00 03 02 92 02 has the code 02 92 02 and gives message 2008 with
    // PORT_STATUS_PAPER_OUT.
    for (const StatusEntry& entry : kStatusTable)
        if (std::memcmp(entry.code, r.data() + 5, 3) == 0) return entry;
    return std::nullopt;
}

DecodeResult DecodeStatus(LangPort* port, const BYTE* reply, std::size_t length, bool apply) {
    JobRef job = NewestJob(port);
    // Cleared first, so an unrecognised reply leaves the job without a known status.
    if (job) job->flags.Clear(kJobStatusKnown);
    std::optional<StatusEntry> entry = LookUpStatus(reply, length);
    if (!entry) return kNotRecognised;
    if (job) {
        job->flags.Set(kJobStatusKnown);
        if (apply) job->flags.Clear(kJobPrinterBusy);
    }
    if (entry->messageId == kMessageNoError) {
        if (!apply) return kRecognised;
        if (job) {
            // Ready is set but not cleared here; WaitForPrinter clears it before it wakes the
            // thread for a poll.
            if (entry->effect == StatusEffect::Ready) job->flags.Set(kJobPrinterReady);
            if (entry->effect == StatusEffect::Busy) job->flags.Set(kJobPrinterBusy);
        }
    }
    if (apply) {
        port->messageId.store(entry->messageId);
        // Spares the spooler repeated reports. A ready reply after paper out brings 0 and so
        // clears the old status; if SetPortW fails, the old value stays and the next applied reply
        // tries again.
        if (entry->portStatus != port->portStatus.load())
            ReportPortStatus(port, entry->portStatus, PORT_STATUS_TYPE_ERROR);
    }
    return kRecognised;
}

}  // namespace luma::langmon
