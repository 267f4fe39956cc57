// A failure the user can act on: the program prints it as one line,
// "lumetra: <what>", and exits with its code.
#pragma once

#include <stdexcept>
#include <string>

namespace luma::host {

struct CommandError : std::runtime_error {
    explicit CommandError(const std::string& what, int code = 1)
        : std::runtime_error(what), exitCode(code) {}
    int exitCode;
};

}  // namespace luma::host
