#include "LangMonitor/block_writer.h"

#include <algorithm>
#include <limits>

#include "LangMonitor/monitor_state.h"
#include "platform/clock.h"
#include "platform/error.h"

namespace luma::langmon {

inline constexpr DWORD kLptRetryPause = 500;

bool WriteBlock(LangPort* port, const BYTE* data, std::size_t size) {
    const DWORD start = GetTickCount();
    const DWORD limit = Settings().writeTimeout;
    std::size_t done = 0;
    // The tick wraps: elapsed time is the unsigned difference.
    while (static_cast<DWORD>(GetTickCount() - start) < limit) {
        std::size_t chunk = std::min<std::size_t>(size - done, std::numeric_limits<DWORD>::max());
        DWORD written = 0;
        // The lower monitor's verdict is not looked at; only what it took counts.
        port->lower.pfnWritePort(port->lowerPort, const_cast<BYTE*>(data + done),
                                 static_cast<DWORD>(chunk), &written);
        done += std::min<std::size_t>(written, chunk);
        if (done >= size) {
            port->flags.Clear(kPortWriteTimedOut);
            return true;
        }
        if (!port->isUsb) Sleep(kLptRetryPause);
    }
    port->flags.Set(kPortWriteTimedOut);
    SetLastError(ERROR_PRINT_CANCELLED);
    return false;
}

}  // namespace luma::langmon
