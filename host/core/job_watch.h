// The platform's listeners for the life of one job: the monitors' port
// states (SetPortW), job controls (SetJobW) and message boxes, each handed
// on as a PrintEvent. The platform has one set of these, so one job at a
// time is watched.
#pragma once

#include "host/core/job_events.h"

namespace luma::host {

class JobWatch {
  public:
    explicit JobWatch(PrintListener onEvent);
    ~JobWatch();
    JobWatch(const JobWatch&) = delete;
    JobWatch& operator=(const JobWatch&) = delete;
};

}  // namespace luma::host
