// The delivery of one job on a thread of its own, as a spooler despools a
// job while its application still spools it: DeliverJob on a thread made
// with the platform's CreateThread, so that the virtual clock counts it as
// a participant (time stands still while it works and moves when it and
// every other participant wait).
#pragma once

#include <memory>
#include <optional>

#include "error/error.h"
#include "host/core/port_delivery.h"
#include "host/core/spool_reader.h"
#include "platform/types.h"

namespace luma::host {

class DeliveryThread {
  public:
    // Starts the delivery; the watch is called on the new thread. Throws
    // luma::Error (System) when the platform makes no thread.
    DeliveryThread(DeliveryTarget target, std::unique_ptr<SpoolReader> spool, DeliveryWatch watch);
    ~DeliveryThread();  // waits for the end
    DeliveryThread(const DeliveryThread&) = delete;
    DeliveryThread& operator=(const DeliveryThread&) = delete;

    // Whether the delivery has ended, without waiting.
    bool Ended() const;
    // Waits for the end; the delivery's failure, when it failed.
    std::optional<luma::Error> Wait();

  private:
    static DWORD Run(LPVOID self);

    DeliveryTarget target_;
    std::unique_ptr<SpoolReader> spool_;
    DeliveryWatch watch_;
    std::optional<luma::Error> failure_;  // the thread's until it has ended
    HANDLE thread_ = nullptr;
};

}  // namespace luma::host
