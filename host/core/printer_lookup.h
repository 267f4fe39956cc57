// Finding a printer the way a user names it, and holding it open.
#pragma once

#include <optional>
#include <string>

#include "platform/services/spooler_service.h"
#include "platform/types.h"

namespace luma::host {

// `name` empty: the default printer. Otherwise the printer of that name,
// compared without regard to case, else the one printer whose name contains
// it ("scsi", "usb"). Throws luma::Error naming the printers there are.
luma::spooler::PrinterRecord ResolvePrinter(const std::string& name);

// A spooler printer handle for the life of the object.
class OpenedPrinter {
  public:
    explicit OpenedPrinter(const std::u16string& name);  // throws luma::Error
    ~OpenedPrinter();
    OpenedPrinter(const OpenedPrinter&) = delete;
    OpenedPrinter& operator=(const OpenedPrinter&) = delete;
    HANDLE Handle() const { return handle_; }

  private:
    HANDLE handle_ = nullptr;
};

}  // namespace luma::host
