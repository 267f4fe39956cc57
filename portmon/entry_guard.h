// What the spooler calls must not see an exception: an entry point that runs
// out of memory fails with ERROR_NOT_ENOUGH_MEMORY, any other exception with
// ERROR_GEN_FAILURE, and the monitor lock is released on the way out.
#pragma once

#include <new>

#include "platform/error.h"

namespace luma::portmon {

template <auto Function>
struct Guarded;

template <typename Result, typename... Args, Result (*Function)(Args...)>
struct Guarded<Function> {
    static Result Call(Args... args) noexcept {
        try {
            return Function(args...);
        } catch (const std::bad_alloc&) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        } catch (...) {
            SetLastError(ERROR_GEN_FAILURE);
        }
        return Result{};
    }
};

}  // namespace luma::portmon
