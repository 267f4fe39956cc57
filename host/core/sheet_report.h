// What a printer behind a port makes known of the sheets it printed. The
// simulated printers file each sheet as a PNG file and say so; a real
// printer says nothing, and a job on its port counts no sheets. The device
// side registers its report under the port name the spooler's printers use.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "error/error.h"

namespace luma::host {

struct FiledSheets {
    std::vector<std::filesystem::path> files;  // in print order
    // The first sheet that could not be filed, else a record the printer
    // keeps beside them (its wire trace) that could not be written.
    std::optional<luma::Error> failure;
};

class SheetReport {
  public:
    virtual ~SheetReport() = default;
    // Where the sheets land.
    virtual std::filesystem::path Folder() const = 0;
    // A mark before a job: the sheets after it are the job's.
    virtual std::size_t Mark() const = 0;
    // The sheets filed since `mark`, the printer's records written out.
    virtual FiledSheets Since(std::size_t mark) = 0;
};

// The report of the printer behind `port` (null: it makes none known).
void SetSheetReport(const std::u16string& port, std::shared_ptr<SheetReport> report);
std::shared_ptr<SheetReport> SheetReportAt(const std::u16string& port);

}  // namespace luma::host
