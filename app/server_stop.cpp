/*
 * Puts a handler in front of the SIGTERM and SIGINT handlers already in place: it sets a flag,
 * then passes the signal on. A zero-delay PAPPL timer makes the swap and then starts the caller's
 * function on a detached thread. The flag is never cleared, so a stop once seen stays seen.
 */
#include "server_stop.h"

#include <signal.h>

#include <atomic>
#include <memory>
#include <system_error>
#include <thread>

namespace luma::app {
namespace {

std::atomic<bool> signalled{false};
struct sigaction papplTerm {
}, papplInt{};

void Noted(int number) {
    signalled.store(true);
    const struct sigaction& pappl = number == SIGTERM ? papplTerm : papplInt;
    // SIG_DFL and SIG_IGN are markers, not functions, so only a real earlier handler is called.
    if (pappl.sa_handler != SIG_DFL && pappl.sa_handler != SIG_IGN) pappl.sa_handler(number);
}

void NoteStopSignals() {
    struct sigaction noted {};
    noted.sa_handler = &Noted;
    sigemptyset(&noted.sa_mask);
    sigaction(SIGTERM, &noted, &papplTerm);
    sigaction(SIGINT, &noted, &papplInt);
}

// On PAPPL's main thread, under its system's lock: `then` goes elsewhere.
bool NoteOnce(pappl_system_t* system, void* data) {
    std::unique_ptr<std::function<void()>> then(static_cast<std::function<void()>*>(data));
    NoteStopSignals();
    try {
        std::thread(std::move(*then)).detach();
    } catch (const std::system_error& e) {
        papplLog(system, PAPPL_LOGLEVEL_ERROR, "the pending jobs do not resume: %s", e.what());
    }
    return false;  // not again
}

}  // namespace

bool NoteStopSignalsOnceRunning(pappl_system_t* system, std::function<void()> then) {
    auto owned = std::make_unique<std::function<void()>>(std::move(then));
    // Due at once: PAPPL runs it in its loop's first turn.
    if (!papplSystemAddTimerCallback(system, 0, 0, &NoteOnce, owned.get())) return false;
    // The timer was accepted, so NoteOnce now owns the function and deletes it; on refusal `owned`
    // frees it.
    owned.release();
    return true;
}

bool StopSignalled() { return signalled.load(); }

bool ServerStopping(pappl_system_t* system) {
    return StopSignalled() || papplSystemIsShutdown(system);
}

}  // namespace luma::app
