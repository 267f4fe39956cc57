#include "sim/print_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/services/atomic_file.h"
#include "sim/png_file.h"

namespace luma::sim {

PrintOutput::PrintOutput(std::filesystem::path directory, std::string prefix)
    : directory_(std::move(directory)), prefix_(std::move(prefix)) {}

void PrintOutput::SetKeptSheets(std::size_t count) {
    std::lock_guard lock(mutex_);
    kept_ = count;
    while (sheets_.size() > kept_) sheets_.pop_front();
}

Sheet PrintOutput::Print(Sheet sheet, const PrintSettings& settings) {
    std::lock_guard lock(mutex_);
    ++prints_;
    // A continuous print feeds until the host stops it; the counter books the
    // first sheet of it.
    const int copies = settings.continuousPrint || settings.copies <= 0 ? 1 : settings.copies;
    mediaUsed_ += static_cast<std::uint64_t>(copies);

    PrintedSheet printed{prints_, std::move(sheet), settings, {}};
    if (!directory_.empty()) {
        FiledSheet filed = File(printed.sheet, settings);
        printed.pngPath = filed.png;
        filed_.push_back(std::move(filed));
    }
    if (kept_ == 0) return std::move(printed.sheet);
    sheets_.push_back(std::move(printed));
    Sheet spare;
    while (sheets_.size() > kept_) {
        spare = std::move(sheets_.front().sheet);
        sheets_.pop_front();
    }
    return spare;
}

// The sheet first, under the first free number from this output's next one;
// then its side file under the same stem, which the sheet's name now owns.
FiledSheet PrintOutput::File(const Sheet& sheet, const PrintSettings& settings) {
    FiledSheet filed{prints_, {}, {}};
    std::error_code ec;
    std::filesystem::create_directories(directory_, ec);
    if (ec) {
        filed.error = "cannot make the folder " + directory_.string() + ": " + ec.message();
        return filed;
    }
    if (!swept_) {
        // Every output's, not only this one's: each run of the printer has a prefix of its own.
        SweepDeadTemporariesIn(directory_);
        swept_ = true;
    }
    AtomicFile png(directory_, prefix_);
    errno = 0;
    if (!png.Ok() || !WriteSheetPng(png.Temporary(), sheet)) {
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

    nlohmann::json side = ToJson(settings);
    side["sheet"] = prints_;
    side["png"] = filed.png.filename().string();
    side["mediaUsed"] = mediaUsed_;
    AtomicFile sideFile(directory_ / (stem + ".json"));
    if (!sideFile.Write(side.dump(2) + "\n") || !sideFile.Commit()) filed.error = sideFile.Error();
    return filed;
}

std::vector<FiledSheet> PrintOutput::Filed() const {
    std::lock_guard lock(mutex_);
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
    std::lock_guard lock(mutex_);
    return sheets_;
}

}  // namespace luma::sim
