/*
 * Keeps a separate code per thread, so no locking is needed.
 */
#include "platform/error.h"

namespace {
thread_local DWORD lastError = ERROR_SUCCESS;
}

void SetLastError(DWORD code) { lastError = code; }
DWORD GetLastError() { return lastError; }
