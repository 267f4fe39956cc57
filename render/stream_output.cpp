/*
 * Passes bytes to WritePrinter and records the outcome in the instance's streamOk, which both
 * write methods test first; once it is 0, nothing here sets it back to 1.
 */
#include "render/stream_output.h"

#include "platform/spooler.h"
#include "render/device_instance.h"

namespace luma::render {

bool PrinterOutput::Write(const void* data, DWORD size) {
    if (instance_.streamOk != 1) return false;
    DWORD written = 0;
    const BOOL ok = WritePrinter(instance_.printer, const_cast<void*>(data), size, &written);
    instance_.streamOk = (ok && written == size) ? 1 : 0;
    return instance_.streamOk == 1;
}

bool PrinterOutput::Ok() const { return instance_.streamOk == 1; }

// Calls WritePrinter directly with the same checks as Write, stopping at the first failed line;
// with a count of 0 it just reports the latch.
bool PrinterOutput::WriteLines(const BYTE* first, DWORD size, std::ptrdiff_t stride, LONG count) {
    if (instance_.streamOk != 1) return false;
    for (LONG k = 0; k < count; ++k) {
        DWORD written = 0;
        if (!WritePrinter(instance_.printer, const_cast<BYTE*>(first + k * stride), size,
                          &written) ||
            written != size) {
            instance_.streamOk = 0;
            return false;
        }
    }
    return true;
}

}  // namespace luma::render
