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

#include "engine_driver.h"
#include "image_io.h"
#include "lumaui_client.h"
#include "paper_media.h"
#include "printer_lookup.h"

namespace luma::app {

class JobSession {
public:
    // Throws JobRefused (the job's message) when the printer has no spooler
    // printer or the driver refuses the settings; nothing is spooled then.
    JobSession(pappl_job_t* job, pappl_pr_options_t* options);
    ~JobSession();
    JobSession(const JobSession&) = delete;
    JobSession& operator=(const JobSession&) = delete;

    // The page size lumarender draws on, in dots.
    long PageWidth() const;
    long PageHeight() const;
    // Renders one page: the image fitted and centred on the page, as
    // `lumetra print` places a photo. False once lumarender stopped.
    bool PrintPage(const lumetra::Image& image);
    // Ends the document and delivers it; true when the printer took it all.
    bool Finish();

    const lumetra::DriverDevMode& Record() const { return record_; }

private:
    void Abort(const std::string& why);

    std::unique_lock<std::mutex> turn_;
    pappl_job_t* job_;
    pappl_printer_t* printer_;
    std::u16string spoolerPrinter_;
    std::u16string driverName_;
    std::u16string portName_;
    std::unique_ptr<lumetra::LumauiClient> lumaui_;
    std::unique_ptr<lumetra::OpenedPrinter> opened_;
    lumetra::DriverDevMode record_{};
    DWORD jobId_ = 0;
    std::unique_ptr<lumetra::RenderPlugin> plugin_;
    std::unique_ptr<lumetra::DeviceContext> dc_;
    bool ok_ = true;
    bool finished_ = false;
    int pages_ = 0;
};

// One job at a time reaches the platform: held for a job's whole way.
std::unique_lock<std::mutex> TakeJobTurn();

// The papers of a driver ("VELDRAN LUMETRA-DX(SCSI)") as media, asked of lumaui once.
const std::vector<PaperMedia>& PapersOfModel(const std::u16string& driverName);

}  // namespace luma::app
