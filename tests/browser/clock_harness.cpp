// The browser front end with its idle limit on a clock the test moves, for
// the browser tests of the time-out: it shows one message box (OK, Cancel)
// through the same server and page as `lumetra properties`, and reads lines
// "advance SECONDS" on standard input to move the clock. It prints the
// address as lumetra does, and the box's answer when it closes.
#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#include "host/web/browser_front_end.h"
#include "platform/msgbox.h"
#include "platform/ui_automation.h"

int main(int argc, char** argv) {
    using luma::host::web::SessionEnd;
    if (argc != 2) {
        std::cerr << "usage: clock_harness PORT\n";
        return 1;
    }
    static std::atomic<long long> seconds{0};
    luma::host::web::BrowserFrontEndOptions options;
    options.port = std::stoi(argv[1]);
    options.now = [] {
        return luma::host::web::IdleTimeout::Clock::time_point{} + std::chrono::seconds(seconds);
    };
    const auto started = luma::host::web::StartBrowserFrontEnd(options);
    luma::host::web::BrowserFrontEnd& front = *started;
    std::thread([] {
        for (std::string line; std::getline(std::cin, line);) {
            if (line.rfind("advance ", 0) != 0) continue;
            seconds += std::stoll(line.substr(8));
            std::cout << "now " << seconds << std::endl;
        }
    }).detach();
    luma::windows::SetInputSource(front.Source());
    const int answer = MessageBoxW(nullptr, u"Keep the settings?", u"Clock", MB_OKCANCEL);
    luma::windows::SetInputSource(nullptr);
    front.CloseInput();
    std::cout << "answer " << answer << std::endl;
    front.Finish(answer == IDOK ? SessionEnd{SessionEnd::Kind::Stored, "the test printer"}
                                : SessionEnd{SessionEnd::Kind::Cancelled, ""});
    return 0;
}
