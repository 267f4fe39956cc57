// What the host shows of an LPT/USB port while a job goes to it: every port
// status the language monitor reports to the spooler, as it happens.
#pragma once

#include <cstdio>
#include <string>

#include "platform/types.h"

namespace luma::host {

// The words for a port status of the spooler (0: ready).
std::string PortStatusWords(DWORD status);

// Prints "lumetra: <port>: <status>" for each report on `port` while it
// lives (nothing when quiet); repeats of the same status are left out.
class PortStatusEcho {
  public:
    PortStatusEcho(std::u16string port, bool quiet, std::FILE* stream = stderr);
    ~PortStatusEcho();
    PortStatusEcho(const PortStatusEcho&) = delete;
    PortStatusEcho& operator=(const PortStatusEcho&) = delete;
};

}  // namespace luma::host
