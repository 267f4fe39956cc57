// One IPP job on its way to the printer, the way `lumetra print` sends one:
// its settings record formed through lumaui, its pages rendered by
// lumarender band by band into the job's spool data, the spool data
// delivered through the port's monitor. Jobs go one at a time: the platform
// has one message-box responder and one set of spooler listeners.
#pragma once

#include <pappl/pappl.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/core/engine_driver.h"
#include "host/core/image_io.h"
#include "host/core/lumaui_client.h"
#include "host/core/printer_lookup.h"
#include "job_settings.h"
#include "paper_media.h"

namespace luma::app {

class JobSession {
  public:
    // Throws JobRefused (the job's message) when the printer has no spooler
    // printer or the driver refuses the settings; nothing is spooled then.
    JobSession(pappl_job_t* job, const JobChoices& choices);
    ~JobSession();
    JobSession(const JobSession&) = delete;
    JobSession& operator=(const JobSession&) = delete;

    // The page size lumarender draws on, in dots.
    long PageWidth() const;
    long PageHeight() const;
    // Renders one page: the image placed on the page as the job's scaling
    // says, as `lumetra print` places a photo. False once lumarender stopped.
    bool PrintPage(const luma::host::Image& image);
    // Ends the document and delivers it; true when the printer took it all.
    bool Finish();

    const luma::host::DriverDevMode& Record() const { return record_; }

  private:
    void Abort(const std::string& why);

    std::unique_lock<std::mutex> turn_;
    pappl_job_t* job_;
    pappl_printer_t* printer_;
    std::u16string spoolerPrinter_;
    std::u16string driverName_;
    std::u16string portName_;
    std::unique_ptr<luma::host::LumauiClient> lumaui_;
    std::unique_ptr<luma::host::OpenedPrinter> opened_;
    luma::host::DriverDevMode record_{};
    DWORD jobId_ = 0;
    std::unique_ptr<luma::host::RenderPlugin> plugin_;
    std::unique_ptr<luma::host::DeviceContext> dc_;
    bool ok_ = true;
    bool finished_ = false;
    int pages_ = 0;
};

// The printer's model ("VELDRAN LUMETRA-DX(SCSI)"), as its driver names it.
std::u16string ModelOf(pappl_printer_t* printer);

// One job at a time reaches the platform: held for a job's whole way.
std::unique_lock<std::mutex> TakeJobTurn();

// The papers of a driver ("VELDRAN LUMETRA-DX(SCSI)") as media, asked of lumaui once.
const std::vector<PaperMedia>& PapersOfModel(const std::u16string& driverName);

}  // namespace luma::app
