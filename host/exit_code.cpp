/*
 * Keeps one process-wide exit code, zero until SetExitCode replaces it.
 */
#include "commands.h"

namespace lumetra {
namespace {
int exitCode = 0;
}
int ExitCode() { return exitCode; }
void SetExitCode(int code) { exitCode = code; }
}  // namespace lumetra
