/*
 * Collects JSON records of what the simulation does, in a file with one record per line, in
 * memory, or both. One mutex guards all state, so threads may share a trace. A failed write does
 * not stop Record; the first error is remembered and Flush throws it.
 */
#include "sim/trace.h"

#include <cerrno>
#include <cstring>

#include "error/error.h"

namespace luma::sim {

void Trace::OpenFile(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    file_.close();
    file_.open(path, std::ios::out | std::ios::trunc);
    path_ = path;
    // A new file starts without the old one's error, while seq_ runs on across files.
    writeError_ = 0;
    if (!file_.is_open()) throw Error::System("cannot write the trace file " + path.string());
}

void Trace::KeepInMemory(bool keep) {
    std::lock_guard lock(mutex_);
    keep_ = keep;
}

void Trace::SetBulkHexLimit(std::size_t limit) {
    std::lock_guard lock(mutex_);
    bulkHexLimit_ = limit;
}

std::size_t Trace::BulkHexLimit() const {
    std::lock_guard lock(mutex_);
    return bulkHexLimit_;
}

bool Trace::Enabled() const {
    std::lock_guard lock(mutex_);
    return keep_ || file_.is_open();
}

void Trace::Record(nlohmann::json record) {
    std::lock_guard lock(mutex_);
    if (!keep_ && !file_.is_open()) return;
    // Numbers are given only to records that are kept, so a disabled trace leaves no gaps.
    record["seq"] = ++seq_;
    if (file_.is_open()) {
        file_ << record.dump() << '\n';
        if (file_.fail() && writeError_ == 0) writeError_ = errno ? errno : EIO;
    }
    // The move comes last because the file output above still needs the record.
    if (keep_) records_.push_back(std::move(record));
}

std::vector<nlohmann::json> Trace::Records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

void Trace::Flush() {
    std::lock_guard lock(mutex_);
    if (!file_.is_open()) return;
    errno = 0;
    file_.flush();
    if (file_.fail() && writeError_ == 0) writeError_ = errno ? errno : EIO;
    // The error stays set, so each later Flush throws as well until OpenFile clears it.
    if (writeError_)
        throw Error::System("cannot write the trace file " + path_.string() + ": " +
                            std::strerror(writeError_));
}

std::filesystem::path Trace::Path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

}  // namespace luma::sim
