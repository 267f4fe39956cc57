// Handles of the platform's kernel objects (threads, events, files). Every
// family closes through CloseHandle; a handle is an opaque token that is
// looked up, never dereferenced, so a stale or foreign value fails cleanly.
#pragma once

#include "platform/types.h"

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
using PSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// FALSE with ERROR_INVALID_HANDLE for a handle that is not open.
LUMA_API BOOL CloseHandle(HANDLE object);
