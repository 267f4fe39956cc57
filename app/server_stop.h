// A stopping server lets its jobs go at once. On SIGTERM or SIGINT PAPPL 1.3
// leaves its loop but waits up to 60 s for a printing job to end, and says
// nothing to the job (papplSystemIsShutdown stays false meanwhile): a job
// waiting for paper would hold the server that long. The app notes the
// signal beside PAPPL's own handler, and a job that sees it stops and is
// kept for the restart (restart_jobs.h).
#pragma once

#include <pappl/pappl.h>

namespace luma::app {

// Once PAPPL runs (its handlers are in place): the signals are noted too.
void NoteStopSignals();

// The server is stopping: by a signal, Shutdown-All-Printers or the end of its loop.
bool ServerStopping(pappl_system_t* system);

}  // namespace luma::app
