// Where printed sheets go: PNG files with a JSON side file in a directory,
// and the most recent sheets in memory for the test that drove the printer.
// Also the printer's media counter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>

#include "sim/print_settings.h"
#include "sim/sheet.h"

namespace luma::sim {

struct PrintedSheet {
    std::size_t number = 0;  // 1 for the printer's first print
    Sheet sheet;
    PrintSettings settings;
    std::filesystem::path pngPath;  // empty when no directory is set
};

class PrintOutput {
public:
    // An empty directory keeps sheets in memory only. Files are named
    // <prefix>-0001.png and <prefix>-0001.json.
    explicit PrintOutput(std::filesystem::path directory = {}, std::string prefix = "sheet");

    // Keeps at most `count` sheets in memory (the oldest go first).
    void SetKeptSheets(std::size_t count);

    // Files the sheet; the media counter goes up by the copies it takes.
    // Hands back a sheet the printer may reuse (empty when all are kept).
    Sheet Print(Sheet sheet, const PrintSettings& settings);

    std::size_t Prints() const;
    std::uint64_t MediaUsed() const;
    std::deque<PrintedSheet> Sheets() const;
    std::filesystem::path Directory() const { return directory_; }

private:
    mutable std::mutex mutex_;
    std::filesystem::path directory_;
    std::string prefix_;
    std::size_t kept_ = 16;
    std::size_t prints_ = 0;
    std::uint64_t mediaUsed_ = 0;
    std::deque<PrintedSheet> sheets_;
};

}  // namespace luma::sim
