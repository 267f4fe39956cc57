#include "host/core/spool_file.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "error/error.h"

namespace luma::host {
namespace {

// Spool files (and their parts) of runs that were killed: "job.<pid>." at
// the start of the name, after a leading dot for a part.
void SweepDeadRuns(const std::filesystem::path& folder) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!name.empty() && name.front() == '.') name.erase(0, 1);
        if (name.rfind("job.", 0) != 0) continue;
        const std::size_t dot = name.find('.', 4);
        const std::string digits = name.substr(4, dot == std::string::npos ? 0 : dot - 4);
        if (digits.empty() || digits.size() > 10 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const long long pid = std::atoll(digits.c_str());
        if (pid <= 0 || pid > 0x7FFFFFFF || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        std::filesystem::remove(it->path(), ignored);
    }
}

}  // namespace

SpoolFile::SpoolFile(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    SweepDeadRuns(folder);
    std::string pattern = (folder / ("job." + std::to_string(::getpid()) + ".XXXXXX.spl")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0)
        throw Error::System("cannot make a spool file in " + folder.string() + ": " +
                            std::strerror(errno));
    path_ = name.data();
    try {
        writer_ = std::make_unique<OutputFile>(path_);
    } catch (...) {
        ::close(fd);
        std::filesystem::remove(path_, ec);
        throw;
    }
    ::close(fd);
}

SpoolFile::~SpoolFile() {
    writer_.reset();
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

}  // namespace luma::host
