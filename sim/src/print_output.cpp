#include "sim/print_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/services/atomic_file.h"
#include "sim/png_file.h"

namespace luma::sim {

namespace {

// Sheets handed to the filing thread and not yet written: a printer that
// prints faster than the disk takes its files waits rather than filling memory.
constexpr std::size_t kMostUnfiled = 2;

}  // namespace

PrintOutput::PrintOutput(std::filesystem::path directory, std::string prefix)
    : directory_(std::move(directory)), prefix_(std::move(prefix)) {}

// Lowering the count drops the oldest sheets at once; zero empties the queue.
void PrintOutput::SetKeptSheets(std::size_t count) {
    std::lock_guard lock(mutex_);
    kept_ = count;
    while (sheets_.size() > kept_) sheets_.pop_front();
}

PrintOutput::~PrintOutput() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (filer_.joinable()) filer_.join();
}

Sheet PrintOutput::Print(Sheet sheet, const PrintSettings& settings) {
    std::unique_lock lock(mutex_);
    ++prints_;
    // A continuous print feeds until the host stops it; the counter books the
    // first sheet of it.
    const int copies = settings.continuousPrint || settings.copies <= 0 ? 1 : settings.copies;
    mediaUsed_ += static_cast<std::uint64_t>(copies);

    if (directory_.empty()) {
        if (kept_ == 0) return sheet;
        sheets_.push_back(PrintedSheet{prints_, std::move(sheet), settings, {}});
        Sheet spare;
        while (sheets_.size() > kept_) {
            spare = std::move(sheets_.front().sheet);
            sheets_.pop_front();
        }
        return spare;
    }
    // Temporaries that dead runs left behind go before this run adds its own:
    // every output's, not only this one's (each run has a prefix of its own).
    if (!swept_) {
        SweepDeadTemporariesIn(directory_);
        swept_ = true;
    }
    changed_.wait(lock, [this] { return unfiled_.size() < kMostUnfiled; });
    unfiled_.push_back(Unfiled{prints_, std::move(sheet), settings, mediaUsed_});
    if (!filer_.joinable()) filer_ = std::thread(&PrintOutput::FileInTurn, this);
    changed_.notify_all();
    return std::exchange(spare_, Sheet{});
}

// The filing thread: one print at a time, in the order printed, so numbers
// and the kept sheets keep that order.
void PrintOutput::FileInTurn() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !unfiled_.empty(); });
        if (unfiled_.empty()) return;
        // The deque's other end may grow meanwhile; this element stays put.
        Unfiled& print = unfiled_.front();
        lock.unlock();
        FiledSheet filed = File(print);
        lock.lock();
        PrintedSheet printed{print.number, std::move(print.sheet), print.settings, filed.png};
        filed_.push_back(std::move(filed));
        unfiled_.pop_front();
        Sheet freed;
        if (kept_ == 0) {
            freed = std::move(printed.sheet);
        } else {
            sheets_.push_back(std::move(printed));
            while (sheets_.size() > kept_) {
                freed = std::move(sheets_.front().sheet);
                sheets_.pop_front();
            }
        }
        changed_.notify_all();
        // The printer's next sheet is made blank here, off the printer's way.
        lock.unlock();
        if (!freed.Empty()) freed.Reset(freed.HeadDots(), freed.FeedDots());
        lock.lock();
        if (spare_.Empty()) spare_ = std::move(freed);
    }
}

void PrintOutput::AwaitFiled(std::unique_lock<std::mutex>& lock) const {
    changed_.wait(lock, [this] { return unfiled_.empty(); });
}

// The sheet first, under the first free number from this output's next one;
// then its side file under the same stem, which the sheet's name now owns.
FiledSheet PrintOutput::File(const Unfiled& print) {
    FiledSheet filed{print.number, {}, {}};
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    if (ec) {
        filed.error = "cannot make the folder " + directory_.string() + ": " + ec.message();
        return filed;
    }
    AtomicFile png(directory_, prefix_);
    errno = 0;
    if (!png.Ok() || !writer_.Write(png.Temporary(), print.sheet)) {
        const int why = png.Ok() ? (errno ? errno : EIO) : png.ErrorNumber();
        filed.error = "cannot write a sheet in " + directory_.string() + ": " + std::strerror(why);
        return filed;
    }
    std::string stem;
    for (int attempt = 0;; ++attempt) {
        char name[96];
        std::snprintf(name, sizeof name, "%s-%04zu", prefix_.c_str(), nextNumber_++);
        stem = name;
        const auto claim = png.CommitAs(directory_ / (stem + ".png"), AtomicFile::Existing::Keep);
        if (claim == AtomicFile::Claim::Done) break;
        if (claim == AtomicFile::Claim::Failed || attempt == 100000) {
            filed.error = png.Ok() ? "no free sheet name in " + directory_.string() : png.Error();
            return filed;
        }
    }
    filed.png = directory_ / (stem + ".png");

    nlohmann::json side = ToJson(print.settings);
    side["sheet"] = print.number;
    side["png"] = filed.png.filename().string();
    side["mediaUsed"] = print.mediaUsed;
    AtomicFile sideFile(directory_ / (stem + ".json"));
    if (!sideFile.Write(side.dump(2) + "\n") || !sideFile.Commit()) filed.error = sideFile.Error();
    return filed;
}

std::vector<FiledSheet> PrintOutput::Filed() const {
    std::unique_lock lock(mutex_);
    AwaitFiled(lock);
    return filed_;
}

std::size_t PrintOutput::Prints() const {
    std::lock_guard lock(mutex_);
    return prints_;
}

std::uint64_t PrintOutput::MediaUsed() const {
    std::lock_guard lock(mutex_);
    return mediaUsed_;
}

std::deque<PrintedSheet> PrintOutput::Sheets() const {
    std::unique_lock lock(mutex_);
    AwaitFiled(lock);
    return sheets_;
}

}  // namespace luma::sim
