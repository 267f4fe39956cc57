#include "sim/print_output.h"

#include <cstdio>
#include <fstream>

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
        char stem[64];
        std::snprintf(stem, sizeof stem, "%s-%04zu", prefix_.c_str(), prints_);
        std::error_code ignored;
        std::filesystem::create_directories(directory_, ignored);
        printed.pngPath = directory_ / (std::string(stem) + ".png");
        WriteSheetPng(printed.pngPath, printed.sheet);
        nlohmann::json side = ToJson(settings);
        side["sheet"] = prints_;
        side["png"] = printed.pngPath.filename().string();
        side["mediaUsed"] = mediaUsed_;
        std::ofstream(directory_ / (std::string(stem) + ".json")) << side.dump(2) << '\n';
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
