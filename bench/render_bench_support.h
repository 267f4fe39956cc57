// What the rendering benchmarks share: a printer whose jobs go nowhere, the
// plug-in, settings records and a clock for ratios against memcpy.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host/core/engine_driver.h"
#include "platform/resource.h"
#include "platform/services/spooler_service.h"
#include "platform/spooler.h"
#include "settings/driver_devmode.h"
#include "settings/settings_holder.h"

LUMA_DECLARE_RESOURCES(lumarender);

namespace luma::render::bench {

inline double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The yardstick of a page: a memcpy of its bytes, the best of three made
// right before the page, so that both meet the shared machine's same load.
class MemcpyYardstick {
  public:
    explicit MemcpyYardstick(std::size_t bytes) : from_(bytes, 0x5A), to_(bytes, 0) {}
    double Seconds() {
        double best = 1e9;
        for (int i = 0; i < 3; ++i) {
            const auto start = std::chrono::steady_clock::now();
            std::memcpy(to_.data(), from_.data(), from_.size());
            best = std::min(best,
                            luma::render::bench::Seconds(std::chrono::steady_clock::now() - start));
            from_[static_cast<std::size_t>(i)] =
                to_[from_.size() - 1 - static_cast<std::size_t>(i)];
        }
        return best;
    }

  private:
    std::vector<std::uint8_t> from_, to_;
};

// The middle of a list of ratios: each ratio pairs a run with a baseline run
// made right before it, so that a shared machine's changing load cancels out.
inline double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A printer of one model in the spooler; each job started on it discards
// its data, so a benchmark measures the plug-in and not a growing buffer.
class BenchPrinter {
  public:
    explicit BenchPrinter(int model) {
        name_ = model == 1 ? u"bench SCSI" : u"bench LPT/USB";
        luma::spooler::PrinterRecord record{
            name_,
            model == 1 ? u"VELDRAN LUMETRA-DX(SCSI)" : u"VELDRAN LUMETRA-DX(LPT/USB)",
            model == 1 ? u"SCSI" : u"USB001",
            u"",
            {}};
        luma::spooler::Spooler::Instance().AddPrinter(record);
        OpenPrinterW(name_.data(), &handle_, nullptr);
    }
    ~BenchPrinter() {
        ClosePrinter(handle_);
        luma::spooler::Spooler::Instance().RemovePrinter(name_);
    }
    HANDLE Handle() const { return handle_; }
    std::uint64_t* bytes = nullptr;
    DWORD StartJob(std::uint64_t& counter) {
        luma::spooler::Spooler::Instance().SetNextJobSink(
            [&counter](const std::uint8_t*, std::size_t size) {
                counter += size;
                return size;
            });
        std::u16string doc = u"bench";
        DOC_INFO_1W info{doc.data(), nullptr, nullptr};
        return StartDocPrinterW(handle_, 1, reinterpret_cast<LPBYTE>(&info));
    }
    void EndJob(DWORD job) {
        EndDocPrinter(handle_);
        luma::spooler::Spooler::Instance().ForgetJob(job);
    }

  private:
    std::u16string name_;
    HANDLE handle_ = nullptr;
};

inline luma::settings::DriverDevMode Record(HANDLE printer, SHORT paper, SHORT orientation,
                                            bool color) {
    static HMODULE tables = LumaOpenResourceBlob(luma_resources_lumarender, u"lumarender-tables");
    luma::settings::SettingsHolder holder;
    holder.OpenForHandle(tables, printer);
    holder.LoadDefaults();
    luma::settings::DriverDevMode record = *holder.Record();
    record.dmPublic.dmPaperSize = paper;
    record.dmPublic.dmOrientation = orientation;
    if (color) {
        // Gamma, contrast and brightness on every channel, and an S-shaped curve through all.
        BYTE* adjust = record.dmPrivate.colorAdjust;
        adjust[0] = 1;
        const SHORT values[9] = {2, -1, 1, 20, 10, -30, -8, 12, 5};
        std::memcpy(adjust + 4, values, sizeof values);
        BYTE* curves = record.dmPrivate.toneCurves;
        curves[0] = 1;
        curves[1] = 0;
        BYTE* all = curves + 3 + 3 * 516;
        all[0] = 1, all[3] = 4;
        const BYTE in[4] = {0, 64, 192, 255}, out[4] = {0, 50, 210, 255};
        std::memcpy(all + 4, in, 4);
        std::memcpy(all + 260, out, 4);
    }
    return record;
}

}  // namespace luma::render::bench
