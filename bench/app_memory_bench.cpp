// lumetra-app's memory over its jobs, as a user runs it: the server in a
// folder of its own, PWG rasters sent with ipptool (which waits for the
// answer as long as PAPPL reads a raster at the printer's pace) to a
// simulated printer, the server's resident memory read from /proc. The
// figures pair measures of one run:
//   * the peak resident memory of a 20-page job against that of a 1-page
//     job (the peak is reset before each through /proc/PID/clear_refs), at
//     the printer's own pace: on the virtual clock the simulated printer
//     would print faster than it files its sheets and queue them, which is
//     the simulator's memory, not the job's;
//   * the resident memory after 50 one-page jobs against after the first,
//     on the virtual clock.
#include <arpa/inet.h>
#include <cups/raster.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/ratio_reporter.h"
#include "tests/support/run_program.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using luma::testing::RunProgram;
using luma::testing::ShellQuote;

// A PWG raster of `pages` pages of M paper (1113 x 1591 dots, sRGB), each
// page a different picture so that no two compress alike.
fs::path MakeRaster(const fs::path& path, int pages) {
    pwg_media_t* media = pwgMediaForPWG("om_m_93x133mm");
    cups_page_header2_t header;
    if (!media ||
        !cupsRasterInitPWGHeader(&header, media, "srgb_8", 304, 304, "one-sided", "normal"))
        throw std::runtime_error("no PWG header");
    header.cupsInteger[0] = static_cast<unsigned>(pages);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    cups_raster_t* raster = fd < 0 ? nullptr : cupsRasterOpen(fd, CUPS_RASTER_WRITE_PWG);
    if (!raster) throw std::runtime_error("cannot write " + path.string());
    std::vector<std::uint8_t> line(header.cupsBytesPerLine);
    bool ok = true;
    for (int page = 0; ok && page < pages; ++page) {
        ok = cupsRasterWriteHeader2(raster, &header);
        for (unsigned y = 0; ok && y < header.cupsHeight; ++y) {
            for (unsigned x = 0; x < header.cupsWidth; ++x) {
                line[3 * x] = static_cast<std::uint8_t>(x * 255 / header.cupsWidth + page * 11);
                line[3 * x + 1] = static_cast<std::uint8_t>(y * 255 / header.cupsHeight);
                line[3 * x + 2] = static_cast<std::uint8_t>(((x / 37 + y / 53 + page) % 2) * 200);
            }
            ok = cupsRasterWritePixels(raster, line.data(), header.cupsBytesPerLine) ==
                 header.cupsBytesPerLine;
        }
    }
    cupsRasterClose(raster);
    if (::close(fd) != 0 || !ok) throw std::runtime_error("cannot write " + path.string());
    return path;
}

// A loopback port no one listens on now.
int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("no free port");
    ::close(s);
    return ntohs(address.sin_port);
}

std::size_t Sheets(const fs::path& folder) {
    std::size_t n = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        n += entry.path().extension() == ".png";
    return n;
}

// The server of one run, stopped by its process id.
class Server {
  public:
    Server(bool virtualClock, std::string printer)
        : printer_(std::move(printer)),
          state_(fs::temp_directory_path() / ("app-memory-" + std::to_string(::getpid()))) {
        fs::remove_all(state_);
        fs::create_directories(state_);
        port_ = FreePort();
        one_ = MakeRaster(state_ / "one.pwg", 1);
        twenty_ = MakeRaster(state_ / "twenty.pwg", 20);
        const std::vector<std::string> args = {LUMETRA_APP_PROGRAM,
                                               "server",
                                               "-o",
                                               "state=" + state_.string(),
                                               "-o",
                                               "server-port=" + std::to_string(port_),
                                               "-o",
                                               virtualClock ? "clock=virtual" : "clock=real"};
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start lumetra-app");
        posix_spawn_file_actions_destroy(&files);
        for (int i = 0; i < 200 && !fs::exists(state_ / "app" / "lumetra-app.sock"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~Server() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        fs::remove_all(state_);
    }

    // Prints `document` and returns once its `pages` sheets are filed.
    void Print(const fs::path& document, std::size_t pages) {
        const std::size_t before = Sheets(state_ / "printouts");
        const auto run = RunProgram(
            "ipptool", "-q -T 600 -f " + ShellQuote(document.string()) +
                           " -d media=om_m_93x133mm ipp://localhost:" + std::to_string(port_) +
                           "/ipp/print/" + printer_ + " " + ShellQuote(PRINT_RASTER_TEST));
        if (run.exitCode != 0) throw std::runtime_error("Print-Job failed: " + run.Both());
        for (int i = 0; i < 15000 && Sheets(state_ / "printouts") < before + pages; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (Sheets(state_ / "printouts") < before + pages)
            throw std::runtime_error("the job did not print");
        // The job ends once its sheets are filed.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    // Resident memory and its peak since the last reset, in MiB.
    double Resident() const { return Status("VmRSS:"); }
    double Peak() const { return Status("VmHWM:"); }
    void ResetPeak() const { std::ofstream(Proc("clear_refs")) << "5"; }

    const fs::path& One() const { return one_; }
    const fs::path& Twenty() const { return twenty_; }

  private:
    std::string Proc(const char* file) const {
        return "/proc/" + std::to_string(pid_) + "/" + file;
    }
    double Status(const std::string& key) const {
        std::ifstream in(Proc("status"));
        for (std::string line; std::getline(in, line);)
            if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
        throw std::runtime_error("no " + key + " for the server");
    }

    std::string printer_;
    int port_ = 0;
    fs::path state_, one_, twenty_;
    pid_t pid_ = -1;
};

void BM_PeakOfTwentyPagesAgainstOne(benchmark::State& state) {
    Server server(false, "lumetra-scsi");
    server.Print(server.One(), 1);  // everything loaded once
    double one = 0, twenty = 0;
    for (auto _ : state) {
        server.ResetPeak();
        server.Print(server.One(), 1);
        one = server.Peak();
        server.ResetPeak();
        server.Print(server.Twenty(), 20);
        twenty = server.Peak();
    }
    state.counters["peak_1_page_MiB"] = one;
    state.counters["peak_20_pages_MiB"] = twenty;
    state.counters["x_one_page"] = twenty / one;
}
BENCHMARK(BM_PeakOfTwentyPagesAgainstOne)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_ResidentAfterFiftyJobs(benchmark::State& state) {
    Server server(true, "lumetra-usb");
    double first = 0, fiftieth = 0;
    for (auto _ : state) {
        server.Print(server.One(), 1);
        first = server.Resident();
        for (int job = 2; job <= 50; ++job) server.Print(server.One(), 1);
        fiftieth = server.Resident();
    }
    state.counters["rss_after_1_MiB"] = first;
    state.counters["rss_after_50_MiB"] = fiftieth;
    state.counters["x_after_one"] = fiftieth / first;
}
BENCHMARK(BM_ResidentAfterFiftyJobs)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    using luma::bench::Goal;
    return luma::bench::RunWithGoals(
        argc, argv,
        {
            Goal{"peak memory of a 20-page job / of a 1-page job", "BM_PeakOfTwentyPagesAgainstOne",
                 "", "x_one_page", 1.10},
            Goal{"resident memory after 50 jobs / after 1", "BM_ResidentAfterFiftyJobs", "",
                 "x_after_one", 1.5},
        });
}
