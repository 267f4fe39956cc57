// The port's settings dialog (dialog 110 of lumaport): the time-out switch
// and its length in seconds, read from and written to the port's subkey of
// the monitor key, where the next job's StartDocPort finds them.
#pragma once

#include <string>

#include "platform/types.h"
#include "resources/lumaport_ids.h"
#include "settings/port_time_out.h"
#include "ui/framework/dialog_base.h"

namespace luma::portmon {

using luma::settings::kDefaultTimeOutSeconds;
using luma::settings::kLongestTimeOutSeconds;

class PortConfigDialog : public luma::framework::DialogBase {
  public:
    PortConfigDialog(HMODULE module, std::u16string portName)
        : DialogBase(module, ids::port_config_dialog::kTemplate), portName_(std::move(portName)) {}

    BOOL ExchangeData(BOOL toValues) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

  private:
    std::u16string portName_;
    DWORD enableTimeOut_ = 1;
    DWORD timeOutSeconds_ = kDefaultTimeOutSeconds;
};

}  // namespace luma::portmon
