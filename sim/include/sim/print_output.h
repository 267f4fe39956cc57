// Where printed sheets go: PNG files with a JSON side file in a directory,
// and the most recent sheets in memory for the test that drove the printer.
// Also the printer's media counter.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/png_file.h"
#include "sim/print_settings.h"
#include "sim/sheet.h"

namespace luma::sim {

struct PrintedSheet {
    std::size_t number = 0;  // 1 for the printer's first print
    Sheet sheet;
    PrintSettings settings;
    std::filesystem::path
        pngPath;  // empty when no directory is set or the sheet could not be filed
};

// What became of one print in the directory.
struct FiledSheet {
    std::size_t number = 0;
    std::filesystem::path png;  // the sheet under its final name; empty when it could not be filed
    std::string error;  // why a file could not be written, naming it; empty when all went well
};

class PrintOutput {
  public:
    // An empty directory keeps sheets in memory only. Files are named
    // <prefix>-0001.png and <prefix>-0001.json; a number taken by another
    // output (another run) is skipped, so no file is ever shared. Each file is
    // written beside its final name and renamed when complete. The files of a
    // sheet are written on a thread of the output's own while the printer
    // takes the next page; Sheets(), Filed() and the destructor wait for them.
    explicit PrintOutput(std::filesystem::path directory = {}, std::string prefix = "sheet");
    ~PrintOutput();
    PrintOutput(const PrintOutput&) = delete;
    PrintOutput& operator=(const PrintOutput&) = delete;

    // Keeps at most `count` sheets in memory (the oldest go first).
    void SetKeptSheets(std::size_t count);

    // Files the sheet; the media counter goes up by the copies it takes.
    // Hands back a sheet the printer may reuse (empty when all are kept).
    Sheet Print(Sheet sheet, const PrintSettings& settings);

    std::size_t Prints() const;
    std::uint64_t MediaUsed() const;
    std::deque<PrintedSheet> Sheets() const;
    // Every print filed in the directory, in order, with its outcome.
    std::vector<FiledSheet> Filed() const;
    std::filesystem::path Directory() const { return directory_; }

  private:
    // A print whose files are still to be written, with what its side file says.
    struct Unfiled {
        std::size_t number;
        Sheet sheet;
        PrintSettings settings;
        std::uint64_t mediaUsed;
    };

    void FileInTurn();
    void AwaitFiled(std::unique_lock<std::mutex>& lock) const;
    FiledSheet File(const Unfiled& print);

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::filesystem::path directory_;
    std::string prefix_;
    std::size_t kept_ = 16;
    std::size_t prints_ = 0;
    std::size_t nextNumber_ = 1;
    bool swept_ = false;
    std::uint64_t mediaUsed_ = 0;
    std::deque<PrintedSheet> sheets_;
    std::vector<FiledSheet> filed_;
    std::deque<Unfiled> unfiled_;  // the front one is being written while the thread runs
    Sheet spare_;                  // a filed sheet's memory, for the printer's next page
    SheetPngWriter writer_;        // the filing thread's
    bool stopping_ = false;
    std::thread filer_;
};

}  // namespace luma::sim
