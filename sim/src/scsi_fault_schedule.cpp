/*
 * Decides for each command whether a scripted fault applies to it. The constructor gives every
 * fault an entry with its own countdown and match counter; Next walks the entries in list order
 * and returns the first that is armed. Those counters live on between calls, so Next has to be
 * called once per command and in command order.
 */
#include "sim/scsi_fault_schedule.h"

#include <algorithm>

#include "sim/scsi_commands.h"

namespace luma::sim {

ScsiFaultSchedule::ScsiFaultSchedule(std::vector<ScsiFault> faults) {
    for (ScsiFault& f : faults) {
        Entry e;
        e.remaining = f.duration.count;
        // A count of zero retires the entry at once, until-retry faults included.
        e.done = e.remaining == 0;
        e.fault = std::move(f);
        entries_.push_back(std::move(e));
    }
}

bool ScsiFaultSchedule::Matches(const ScsiFault& fault, std::uint8_t opcode) {
    // An explicit opcode list replaces the defaults by kind below, the INQUIRY exemption included.
    if (!fault.opcodes.empty())
        return std::find(fault.opcodes.begin(), fault.opcodes.end(), opcode) != fault.opcodes.end();
    switch (fault.kind) {
        case ScsiFaultKind::Sense:
        case ScsiFaultKind::BusyStatus:
            return opcode == scsi::kTestUnitReady;
        case ScsiFaultKind::Busy:
            return opcode == scsi::kModeSense;
        // A unit attention is never reported to INQUIRY, so that a host can
        // always find out what the device is.
        case ScsiFaultKind::UnitAttention:
            return opcode != scsi::kInquiry;
        case ScsiFaultKind::NotReady:
        case ScsiFaultKind::Vanish:
            return true;
    }
    return false;
}

std::optional<ScsiFault> ScsiFaultSchedule::Next(std::uint64_t commandNumber, std::uint8_t opcode,
                                                 std::uint64_t prints) {
    Entry* chosen = nullptr;
    for (Entry& e : entries_) {
        if (e.done) continue;
        const bool matches = Matches(e.fault, opcode);
        if (!matches) {
            // The host has moved on to another command since it was told.
            if (e.fault.duration.untilRetry && e.reported) e.done = true;
            continue;
        }
        // Counted even if an earlier entry is chosen, so occurrence refers to matching commands
        // seen, not to faults delivered.
        ++e.matches;
        const bool armed = (e.fault.atCommand == 0 || commandNumber >= e.fault.atCommand) &&
                           (e.fault.occurrence == 0 || e.matches >= e.fault.occurrence) &&
                           prints >= e.fault.afterPrints;
        if (armed && chosen == nullptr) chosen = &e;
    }
    if (chosen == nullptr) return std::nullopt;
    chosen->reported = true;
    // An until-retry fault is not counted down; it repeats until a command that doesn't match
    // retires it above.
    if (!chosen->fault.duration.untilRetry && chosen->remaining > 0 && --chosen->remaining == 0)
        chosen->done = true;
    return chosen->fault;
}

}  // namespace luma::sim
