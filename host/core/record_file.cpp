/*
 * Loads a settings record into a zero-padded buffer that the record's own header cannot outrun,
 * and saves bytes through OutputFile, where Commit comes last.
 */
#include "host/core/record_file.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "error/error.h"
#include "host/core/input_file.h"
#include "host/core/output_file.h"
#include "settings/driver_devmode.h"

namespace luma::host {

RecordFile::RecordFile(const std::filesystem::path& path) {
    bytes_ = ReadInput(path, "settings record", kMaxRecordBytes);
    fileSize_ = bytes_.size();
    if (fileSize_ < sizeof(DEVMODEW))
        throw Error::Input(path.string() + ": not a settings record (" + std::to_string(fileSize_) +
                           " bytes; a record has at least " + std::to_string(sizeof(DEVMODEW)) +
                           ")");
    const auto* header = reinterpret_cast<const DEVMODEW*>(bytes_.data());
    // Both fields are 16 bits wide, so a false header can ask for at most 131070 bytes. A 300-byte
    // file claiming 220 + 1000 is held in at least 1220 bytes, while fileSize_ still says 300.
    std::size_t claimed = static_cast<std::size_t>(header->dmSize) + header->dmDriverExtra;
    bytes_.resize(std::max({bytes_.size(), claimed, luma::settings::kRecordSize}), 0);
}

void WriteFileWhole(const std::filesystem::path& path, const void* data, std::size_t size) {
    OutputFile file(path);
    if (!file.Write(data, size)) throw Error::System(file.Error());
    file.Commit();
}

}  // namespace luma::host
