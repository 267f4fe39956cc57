#include "server_stop.h"

#include <signal.h>

#include <atomic>

namespace luma::app {
namespace {

std::atomic<bool> signalled{false};
struct sigaction papplTerm {
}, papplInt{};

void Noted(int number) {
    signalled.store(true);
    const struct sigaction& pappl = number == SIGTERM ? papplTerm : papplInt;
    if (pappl.sa_handler != SIG_DFL && pappl.sa_handler != SIG_IGN) pappl.sa_handler(number);
}

}  // namespace

void NoteStopSignals() {
    struct sigaction noted {};
    noted.sa_handler = &Noted;
    sigemptyset(&noted.sa_mask);
    sigaction(SIGTERM, &noted, &papplTerm);
    sigaction(SIGINT, &noted, &papplInt);
}

bool ServerStopping(pappl_system_t* system) {
    return signalled.load() || papplSystemIsShutdown(system);
}

}  // namespace luma::app
