/*
 * Decides, from the printer's running counters, when a scripted fault replaces a status reply or
 * shortens a write. Entries are tried in list order and the first that is armed and not done wins,
 * so at most one fault acts per call. Spend then uses up part of its duration.
 */
#include "sim/lpt_fault_schedule.h"

#include <algorithm>

namespace luma::sim {
namespace {

// Kinds listed here are served by NextReply; the others are left to Accept.
bool IsReplyFault(LptFaultKind kind) {
    return kind == LptFaultKind::Status || kind == LptFaultKind::Alternate ||
           kind == LptFaultKind::Raw || kind == LptFaultKind::Silent;
}

// The two agreeing replies a host needs before it acts on a status.
constexpr std::uint64_t kRepliesUntilRetry = 2;

}  // namespace

LptFaultSchedule::LptFaultSchedule(std::vector<LptFault> faults) {
    for (LptFault& f : faults) {
        Entry e;
        e.remaining = f.duration.count;
        e.done = e.remaining == 0 && !f.duration.untilRetry;
        e.fault = std::move(f);
        entries_.push_back(std::move(e));
    }
}

// A zero request, block or byte threshold sets no condition, and the conditions must hold
// together.
bool LptFaultSchedule::Armed(const LptFault& f, const LptCounters& c) {
    return (f.atRequest == 0 || c.requests >= f.atRequest) &&
           (f.atBlock == 0 || c.blocks >= f.atBlock) && (f.atByte == 0 || c.bytes >= f.atByte) &&
           c.printsDone >= f.afterPrints;
}

void LptFaultSchedule::Spend(Entry& e, bool counts) {
    if (!counts) return;
    if (e.fault.duration.untilRetry) {
        if (++e.given >= kRepliesUntilRetry) e.done = true;
    } else if (e.remaining > 0 && --e.remaining == 0) {
        e.done = true;
    }
}

std::optional<LptFaultSchedule::Reply> LptFaultSchedule::NextReply(const LptCounters& counters,
                                                                   bool afterDeviceId) {
    for (Entry& e : entries_) {
        if (e.done || !IsReplyFault(e.fault.kind) || !Armed(e.fault, counters)) continue;
        Reply reply;
        if (e.fault.kind == LptFaultKind::Silent) {
            reply.silent = true;
            Spend(e, true);
        } else {
            const auto& replies = e.fault.replies;
            // Replies repeat in turn: with two of them the order is 0, 1, 0, 1.
            reply.bytes = replies[e.cycle++ % replies.size()];
            // With untilRetry, a reply right after a device ID read is given but not counted
            // towards the two that end the fault.
            const bool counts = !(e.fault.duration.untilRetry && afterDeviceId);
            Spend(e, counts);
        }
        return reply;
    }
    return std::nullopt;
}

std::size_t LptFaultSchedule::Accept(const LptCounters& counters, std::size_t offered) {
    for (Entry& e : entries_) {
        if (e.done || IsReplyFault(e.fault.kind) || !Armed(e.fault, counters)) continue;
        Spend(e, true);
        if (e.fault.kind == LptFaultKind::Stall) return 0;
        return std::min(offered, e.fault.bytes);
    }
    return offered;
}

}  // namespace luma::sim
