/*
 * Passes stream bytes to the spooler and keeps the outcome in the instance, so outputs over the
 * same instance share one latch.
 */
#include "render/stream_output.h"

#include "platform/spooler.h"
#include "render/device_instance.h"

namespace luma::render {

bool PrinterOutput::Write(const void* data, DWORD size) {
    if (instance_.streamOk != 1) return false;
    DWORD written = 0;
    // WritePrinter takes a non-const pointer, hence the cast.
    const BOOL ok = WritePrinter(instance_.printer, const_cast<void*>(data), size, &written);
    instance_.streamOk = (ok && written == size) ? 1 : 0;
    return instance_.streamOk == 1;
}

bool PrinterOutput::Ok() const { return instance_.streamOk == 1; }

}  // namespace luma::render
