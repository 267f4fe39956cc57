// The browser front end's speed as a person meets it: the time from an input
// in the browser (a click on a check box, a step of a slider) to the first
// paint of the picture drawn after it, beside the same requests made bare in
// the same run (POST action, GET state, GET picture.png, each on a fresh
// connection, as curl makes them). Goal: at most 3 x.
//
// It runs `lumetra properties` with the browser front end and drives Debian's
// chromium through bench/browser/input_to_picture.js (node and
// tests/browser's playwright-core).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr int kBrightnessSlider = 1148;
constexpr int kBrightnessSame = 1142;
constexpr int kAdjustBox = 1091;

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A child with its standard input and output as pipes, ended by its pid.
class Child {
  public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& env) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> environment(env);
        for (char** e = environ; *e; ++e) environment.emplace_back(*e);
        std::vector<char*> argv, envp;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const int failed =
            ::posix_spawnp(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        if (failed) throw std::runtime_error("cannot start " + args[0]);
        in_ = ::fdopen(in[1], "w");
        out_ = ::fdopen(out[0], "r");
    }
    // The end of its input ends the browser's driver; lumetra is stopped.
    ~Child() {
        if (in_) std::fclose(in_);
        int status = 0;
        for (int i = 0; i < 50 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, &status, 0);
        }
        if (out_) std::fclose(out_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    void Say(const std::string& line) {
        std::fputs((line + "\n").c_str(), in_);
        std::fflush(in_);
    }
    // The next line it prints; throws at its end.
    std::string Line() {
        char buffer[4096];
        if (!std::fgets(buffer, sizeof buffer, out_)) throw std::runtime_error("the child ended");
        std::string line = buffer;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        return line;
    }

  private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

// The sheet and the browser showing it, for the whole run.
struct Session {
    std::filesystem::path state;
    std::unique_ptr<Child> sheet;
    std::unique_ptr<Child> browser;
    int port = 0;      // the free one lumetra took
    std::string path;  // "/TOKEN/"

    Session() {
        state = std::filesystem::temp_directory_path() /
                ("lumetra-browser-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(state);
        sheet = std::make_unique<Child>(
            std::vector<std::string>{LUMETRA_PROGRAM, "--state", state.string(), "properties"},
            std::vector<std::string>{"DISPLAY=", "WAYLAND_DISPLAY=", "HOME=" + state.string()});
        static const std::regex address("Open http://127\\.0\\.0\\.1:([0-9]+)(/[0-9a-f]{32}/) in");
        for (std::smatch found;;) {
            const std::string line = sheet->Line();
            if (std::regex_search(line, found, address)) {
                port = std::stoi(found[1]);
                path = found[2];
                break;
            }
        }
        browser = std::make_unique<Child>(
            std::vector<std::string>{"node", BROWSER_DRIVER,
                                     "http://127.0.0.1:" + std::to_string(port) + path},
            std::vector<std::string>{});
        if (browser->Line() != "ready")
            throw std::runtime_error("the browser did not open the sheet");
        // The Color Adjust page with its sliders enabled; the page then looks again.
        Bare("tab 2");
        Bare("click " + std::to_string(kAdjustBox));
        browser->Say("reload");
        if (browser->Line() != "ready") throw std::runtime_error("the browser did not reload");
    }
    ~Session() {
        browser.reset();
        sheet.reset();
        std::error_code ignored;
        std::filesystem::remove_all(state, ignored);
    }

    // One input as the page makes it, each request on a connection of its
    // own: the action, the state, the picture. Its seconds.
    double Bare(const std::string& line) {
        const auto start = std::chrono::steady_clock::now();
        {
            httplib::Client client("127.0.0.1", port);
            auto reply = client.Post(path + "action", line, "text/plain");
            if (!reply) throw std::runtime_error("no answer to the action");
        }
        for (const char* what : {"state", "picture.png"}) {
            httplib::Client client("127.0.0.1", port);
            auto reply = client.Get(path + what);
            if (!reply || reply->status != 200) throw std::runtime_error("no answer to a look");
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // The same input given in the browser: its seconds to the new picture's paint.
    double InBrowser(const std::string& line) {
        browser->Say(line);
        return std::stod(browser->Line()) / 1000.0;
    }
};

Session& TheSession() {
    static Session session;
    return session;
}

// 0: a click on the Same box of Brightness; 1: a step of the Brightness R slider.
void BM_InputToPictureInTheBrowser(benchmark::State& state) {
    Session& session = TheSession();
    const bool slider = state.range(0) == 1;
    int position = 0;
    std::vector<double> ratios, bare;
    for (auto _ : state) {
        std::string line;
        std::string browserLine;
        if (slider) {
            position = (position + 1) % 100;
            line = "slide " + std::to_string(kBrightnessSlider) + " " + std::to_string(position);
            browserLine = "step " + std::to_string(kBrightnessSlider);
        } else {
            line = browserLine = "click " + std::to_string(kBrightnessSame);
        }
        // Turns of a box differ in cost (on, the box makes two more rows
        // follow): bare and browser take each turn equally often.
        const bool bareFirst = ratios.size() % 2 == 0;
        const double yardstick = bareFirst ? session.Bare(line) : 0;
        const double seconds = session.InBrowser(browserLine);
        const double bareSeconds = bareFirst ? yardstick : session.Bare(line);
        state.SetIterationTime(seconds);
        ratios.push_back(seconds / bareSeconds);
        bare.push_back(bareSeconds);
    }
    state.counters["x_bare"] = Median(ratios);
    state.counters["bare_ms"] = Median(bare) * 1000;
    state.SetLabel(slider ? "slider step" : "check box");
}
BENCHMARK(BM_InputToPictureInTheBrowser)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
