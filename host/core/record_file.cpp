#include "host/core/record_file.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "host/core/command_error.h"
#include "settings/driver_devmode.h"

namespace luma::host {
namespace {
// Records are small; anything far larger is not one.
constexpr std::uintmax_t kLargestRecordFile = 1 << 20;
}  // namespace

RecordFile::RecordFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw CommandError(path.string() + ": no such settings record file");
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kLargestRecordFile)
        throw CommandError(path.string() + ": not a settings record (too large)");
    std::ifstream in(path, std::ios::binary);
    bytes_.resize(static_cast<std::size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes_.data()), static_cast<std::streamsize>(size)))
        throw CommandError(path.string() + ": cannot read the settings record");
    fileSize_ = bytes_.size();
    if (fileSize_ < sizeof(DEVMODEW))
        throw CommandError(path.string() + ": not a settings record (" + std::to_string(fileSize_) +
                           " bytes; a record has at least " + std::to_string(sizeof(DEVMODEW)) + ")");
    const auto* header = reinterpret_cast<const DEVMODEW*>(bytes_.data());
    std::size_t claimed = static_cast<std::size_t>(header->dmSize) + header->dmDriverExtra;
    bytes_.resize(std::max({bytes_.size(), claimed, luma::settings::kRecordSize}), 0);
}

void WriteFileWhole(const std::filesystem::path& path, const void* data, std::size_t size) {
    auto temporary = path;
    temporary += ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size)) || !out.flush()) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw CommandError(path.string() + ": cannot write the file");
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        throw CommandError(path.string() + ": cannot write the file");
    }
}

}  // namespace luma::host
