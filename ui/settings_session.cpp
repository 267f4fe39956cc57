/*
 * Wraps a SettingsHolder for the length of one entry call. A factory opens the holder and records
 * whether that worked; a failure shows when LoadDefaults returns false. Merge and AdoptOutput then
 * work on the holder's record, and the accessors read from it. The destructor releases the holder.
 */
#include "ui/settings_session.h"

#include "settings/settings_holder.h"
#include "ui/framework/module_handle.h"

namespace luma::ui {

struct SettingsSession::Holder {
    luma::settings::SettingsHolder holder;
    bool opened = false;
};

SettingsSession::SettingsSession(std::unique_ptr<Holder> holder) : holder_(std::move(holder)) {}
// Defaulted here and not in the header, because destroying the unique_ptr needs Holder to be a
// complete type.
SettingsSession::SettingsSession(SettingsSession&&) noexcept = default;
SettingsSession::~SettingsSession() {
    // A moved-from session has a null holder_ and must not release; its other methods would
    // dereference that null pointer.
    if (holder_) holder_->holder.Release();
}

SettingsSession SettingsSession::ForHandle(HANDLE printer) {
    auto holder = std::make_unique<Holder>();
    holder->opened = holder->holder.OpenForHandle(framework::ResourceModule(), printer) != FALSE;
    return SettingsSession(std::move(holder));
}

SettingsSession SettingsSession::ForName(LPCWSTR printerName) {
    auto holder = std::make_unique<Holder>();
    holder->opened = holder->holder.OpenForName(framework::ResourceModule(), printerName) != FALSE;
    return SettingsSession(std::move(holder));
}

bool SettingsSession::LoadDefaults() {
    return holder_->opened && holder_->holder.LoadDefaults() != FALSE;
}

void SettingsSession::Merge(const DEVMODEW* in) {
    // For the driver's own record this adds up to 220 + 2148 = 2368 bytes.
    if (!in) return;
    // The record says how long it is; nothing past that is read.
    std::size_t claimed = static_cast<std::size_t>(in->dmSize) + in->dmDriverExtra;
    holder_->holder.Merge(in, claimed);
}

void SettingsSession::AdoptOutput(DEVMODEW* out) {
    holder_->holder.AdoptOutput(reinterpret_cast<luma::settings::DriverDevMode*>(out));
}

const DEVMODEW& SettingsSession::Public() const { return holder_->holder.Record()->dmPublic; }

SHORT SettingsSession::ModelNumber() const {
    return holder_->holder.Record()->dmPrivate.modelNumber;
}

}  // namespace luma::ui
