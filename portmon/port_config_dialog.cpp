#include "portmon/port_config_dialog.h"

#include <string_view>

#include "platform/controls.h"
#include "platform/msgbox.h"
#include "platform/registry.h"
#include "portmon/port_list.h"
#include "ui/framework/format_text.h"

namespace luma::portmon {
namespace {

using namespace ids::port_config_dialog;
constexpr int kLongestCaption = 100;
// Enough for any number the field can hold and a little more, so that a
// longer one is still seen as a number.
constexpr int kLongestSecondsText = 64;
// What a typed number beyond the 32-bit signed range reads as: out of range.
constexpr DWORD kSecondsBeyondRange = 0xFFFFFFFF;

// True when the text starts, after blanks and a minus sign, with a digit.
bool StartsWithNumber(std::u16string_view text) {
    std::size_t at = text.find_first_not_of(u" \t");
    if (at != std::u16string_view::npos && text[at] == u'-') ++at;
    return at < text.size() && text[at] >= u'0' && text[at] <= u'9';
}

// The monitor key and the port's subkey below it; both closed when it goes.
class PortKey {
  public:
    // Both keys are opened with the same access. If either fails, Port() is null, and callers must
    // test it before Read or Write.
    PortKey(const std::u16string& portName, REGSAM access) {
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, MonitorKey().c_str(), 0, access, &monitor_) !=
            ERROR_SUCCESS) {
            monitor_ = nullptr;
            return;
        }
        if (RegOpenKeyExW(monitor_, portName.c_str(), 0, access, &port_) != ERROR_SUCCESS)
            port_ = nullptr;
    }
    ~PortKey() {
        if (port_) RegCloseKey(port_);
        if (monitor_) RegCloseKey(monitor_);
    }
    PortKey(const PortKey&) = delete;
    PortKey& operator=(const PortKey&) = delete;

    HKEY Port() const { return port_; }

    // Leaves value untouched when the entry is missing or is not exactly four bytes long, so a
    // default set beforehand survives.
    void Read(const char16_t* name, DWORD& value) const {
        DWORD data = 0;
        DWORD size = sizeof data;
        if (RegQueryValueExW(port_, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(&data),
                             &size) == ERROR_SUCCESS &&
            size == sizeof data)
            value = data;
    }
    bool Write(const char16_t* name, DWORD value) const {
        return RegSetValueExW(port_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                              sizeof value) == ERROR_SUCCESS;
    }

  private:
    HKEY monitor_ = nullptr;
    HKEY port_ = nullptr;
};

}  // namespace

BOOL PortConfigDialog::OnInitDialog() {
    std::u16string caption(kLongestCaption + 1, u'\0');
    const int length = GetWindowTextW(Window(), caption.data(), kLongestCaption + 1);
    caption.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    SetWindowTextW(Window(), luma::framework::FormatText(caption, {portName_}).c_str());

    enableTimeOut_ = 1;
    timeOutSeconds_ = kDefaultTimeOutSeconds;
    {
        PortKey key(portName_, KEY_READ);
        if (key.Port()) {
            key.Read(u"EnableTimeOut", enableTimeOut_);
            key.Read(u"TimeOutSec", timeOutSeconds_);
        }
    }
    CentreOnParent();
    // The spooler shows it from the background: it comes to the front itself.
    SetForegroundWindow(Window());
    return TRUE;
}

BOOL PortConfigDialog::ExchangeData(BOOL toValues) {
    if (toValues) {
        enableTimeOut_ = IsChecked(kTimeOutBox) ? 1 : 0;
        BOOL translated = FALSE;
        timeOutSeconds_ = GetDlgItemInt(Window(), kSecondsEdit, &translated, TRUE);
        // A number too large for the signed read is out of range, not the 0
        // that GetDlgItemInt gives for it (text that is no number stays 0).
        if (!translated && StartsWithNumber(ItemText(kSecondsEdit, kLongestSecondsText)))
            timeOutSeconds_ = kSecondsBeyondRange;
    } else {
        CheckItem(kTimeOutBox, enableTimeOut_ != 0);
        SetDlgItemInt(Window(), kSecondsEdit, timeOutSeconds_, TRUE);
    }
    EnableItem(kSecondsEdit, enableTimeOut_ != 0);
    return TRUE;
}

BOOL PortConfigDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    // Reading the controls back at once is what enables or greys the seconds box on a click.
    if (LOWORD(wParam) == kTimeOutBox && HIWORD(wParam) == BN_CLICKED) {
        ExchangeData(TRUE);
        return TRUE;
    }
    return DialogBase::OnCommand(wParam, lParam);
}

void PortConfigDialog::OnOK() {
    PortKey key(portName_, KEY_ALL_ACCESS);
    if (!key.Port()) {
        // The port is gone: the dialog closes as if saved.
        EndDialog(Window(), 1);
        return;
    }
    ExchangeData(TRUE);
    // Taken as unsigned, a negative number is out of range too.
    if (timeOutSeconds_ > kLongestTimeOutSeconds) {
        // An entry of -5 arrives as 4294967291 and is refused only while the time-out is on. With
        // it off, 180 is stored instead and the dialog can close.
        if (enableTimeOut_) {
            MessageBeep(MB_ICONQUESTION);
            SetFocus(Item(kSecondsEdit));
            SendItem(kSecondsEdit, EM_SETSEL, 0, -65536);
            return;
        }
        timeOutSeconds_ = kDefaultTimeOutSeconds;
    }
    if (!key.Write(u"EnableTimeOut", enableTimeOut_) ||
        !key.Write(u"TimeOutSec", timeOutSeconds_)) {
        // Not saved: the dialog stays, so that closing it never passes for saving.
        MessageBeep(MB_ICONHAND);
        return;
    }
    EndDialog(Window(), 1);
}

}  // namespace luma::portmon
