/*
 * Replaces the stream's print command with the monitor's own, with a status wait before and after
 * it when the printer can report status.
 */
#include "LangMonitor/print_command.h"

#include "LangMonitor/block_writer.h"
#include "LangMonitor/printer_wait.h"
#include "LangMonitor/status_table.h"
#include "platform/clock.h"
#include "platform/error.h"

namespace luma::langmon {
namespace {

inline constexpr DWORD kUsbPrintStart = 3000;
inline constexpr DWORD kLptPrintStart = 200;

}  // namespace

bool RunPrintCommand(LangPort* port, LangJob* job) {
    const bool withStatus = port->flags.Has(kPortStatusCapable);
    if (withStatus) {
        if (DWORD result = WaitForPrinter(port, true)) {
            SetLastError(result);
            return false;
        }
        // ParseStream tells this case from a sent command by looking at the same messageId.
        if (port->messageId.load() == kMessageHighTemperature) return true;
    }
    if (!WriteCommand(port, withStatus ? kStatusPrint : kPlainPrint)) {
        SetLastError(ERROR_PRINT_CANCELLED);
        return false;
    }
    if (!withStatus) return true;

    Sleep(port->isUsb ? kUsbPrintStart : kLptPrintStart);
    // Set before the wait, because it makes WaitForPrinter return 0 on a known status without
    // showing the printer's error.
    job->flags.Set(kJobPrintPhase);
    if (DWORD result = WaitForPrinter(port, false)) {
        // PrintPhase stays set: EndDocPort sends the end command.
        SetLastError(result);
        return false;
    }
    WriteCommand(port, kPrintEnd);
    job->flags.Clear(kJobPrintPhase);
    return true;
}

}  // namespace luma::langmon
