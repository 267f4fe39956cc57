// How `lumetra print` shows a job as it runs: a live line on a terminal
// (pages and bands, bytes delivered), and a line for each thing the printer
// says (its state, waiting, its messages and the answers given).
#pragma once

#include <cstdio>
#include <string>

#include "host/core/job_events.h"

namespace luma::host {

class PrintProgress {
  public:
    // `live`: the stream is a terminal and may be redrawn in place.
    PrintProgress(std::FILE* stream, bool live, bool quiet);
    ~PrintProgress();
    void operator()(const PrintEvent& event);
    // Ends the live line so that what follows starts on a fresh one.
    void Finish();

  private:
    void Live(const std::string& text);
    void Line(const std::string& text);
    // Shown also when quiet: something the user should know about the result.
    void Warn(const std::string& text);

    std::FILE* stream_;
    bool live_;
    bool quiet_;
    bool lineOpen_ = false;
    int lastPage_ = 0;
    int lastPercent_ = 0;  // a line at every quarter delivered
    std::string lastStatus_;
};

}  // namespace luma::host
