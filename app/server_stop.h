// A stopping server lets its jobs go at once. On SIGTERM or SIGINT PAPPL 1.3
// leaves its loop but waits up to 60 s for a printing job to end, and says
// nothing to the job (papplSystemIsShutdown stays false meanwhile): a job
// waiting for paper would hold the server that long. The app notes the
// signal beside PAPPL's own handler, and a job that sees it stops and is
// kept for the restart (restart_jobs.h).
#pragma once

#include <pappl/pappl.h>

#include <functional>

namespace luma::app {

// At the first turn of PAPPL's loop the signals are noted too, and then
// `then` runs on a thread of its own. PAPPL marks its system running before
// it puts its handlers in place, so a note put in on papplSystemIsRunning
// may be replaced by them and never hear a signal; by its loop they are
// there. False when PAPPL takes no timer (out of memory).
bool NoteStopSignalsOnceRunning(pappl_system_t* system, std::function<void()> then);

// A SIGTERM or SIGINT came since the signals are noted.
bool StopSignalled();

// The server is stopping: by a signal, Shutdown-All-Printers or the end of its loop.
bool ServerStopping(pappl_system_t* system);

}  // namespace luma::app
