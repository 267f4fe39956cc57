/*
 * Prints a luma::Error to standard error and picks its exit code, with cancellation kept apart
 * from failure.
 */
#include <iostream>

#include "host/verbs/verbs.h"

namespace luma::host {

void ShowFailure(const luma::Error& error) { std::cerr << "lumetra: " << error.Text() << "\n"; }

int ExitCodeFor(const luma::Error& error) {
    return error.Kind() == luma::ErrorKind::Cancelled ? kExitCancelled : kExitFailed;
}

}  // namespace luma::host
