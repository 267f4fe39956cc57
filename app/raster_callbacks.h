// How PAPPL hands lumetra-app its pages. PWG and Apple raster arrive line by
// line through the raster callbacks: the lines fill one page, which
// lumarender then renders band by band (memory: one page plus one band).
// JPEG and PNG photos go through lumetra-app's own filter, which places the
// photo on the page exactly as `lumetra print` does, so both leave the same
// sheet. A job stream that lumarender wrote ("application/vnd.veldran.lumetra-job")
// is delivered as it is, as `lumetra send` does.
#pragma once

#include <pappl/pappl.h>

namespace luma::app {

inline constexpr char kJobStreamFormat[] = "application/vnd.veldran.lumetra-job";

bool RasterStartJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);
bool RasterStartPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                     unsigned page);
bool RasterWriteLine(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                     unsigned y, const unsigned char* line);
bool RasterEndPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device,
                   unsigned page);
bool RasterEndJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);

bool PrintJobStream(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t* device);
bool PrinterStatus(pappl_printer_t* printer);

// The filter for image/jpeg and image/png.
bool FilterPhoto(pappl_job_t* job, pappl_device_t* device, void* context);

// The filter for application/pdf: each page rendered by Poppler at the size
// print-scaling gives it on the job's paper (pdf_pages.h); a document
// Poppler cannot read ends the job with its one message before anything is
// spooled.
bool FilterPdf(pappl_job_t* job, pappl_device_t* device, void* context);

}  // namespace luma::app
