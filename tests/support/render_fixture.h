// What the rendering tests share: a printer of either model in the
// spooler stand-in, its job's spool data, the plug-in loaded as the spooler
// loads it, and settings records formed by the driver's own settings code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/engine_driver.h"
#include "host/core/image_io.h"
#include "platform/spooler.h"
#include "settings/driver_devmode.h"

namespace luma::render::testing {

using luma::settings::DriverDevMode;

inline constexpr int kScsiModel = 1;
inline constexpr int kBlockModel = 2;

struct PaperCase {
    const char* name;
    SHORT code;
    SHORT orientation;
    LONG horzRes, vertRes;
    LONG horzSizeMm, vertSizeMm;
    LONG physWidth, physHeight;
    LONG quarterTurn, halfTurnActive;
    LONG bandHeight;
};

// Every paper in both orientations, with what the instance must compute.
const std::vector<PaperCase>& AllPaperCases();

// A printer of one model in the spooler, open for the test's life.
class TestPrinter {
  public:
    explicit TestPrinter(int model);
    ~TestPrinter();
    HANDLE Handle() const { return handle_; }
    const std::u16string& Name() const { return name_; }

    DWORD StartJob();
    // Ends the job and returns every byte WritePrinter took for it.
    std::vector<std::uint8_t> EndJob();

  private:
    std::u16string name_;
    HANDLE handle_ = nullptr;
    DWORD job_ = 0;
};

// The printer's defaults as the driver's settings code builds them, with the
// paper and orientation chosen as an application chooses them.
DriverDevMode JobRecord(HANDLE printer, SHORT paperCode, SHORT orientation);

// The loaded plug-in, shared by all tests of the process.
const luma::host::RenderPlugin& Plugin();

// A synthetic page: every dot distinct enough that a misplaced one shows.
luma::host::Image SyntheticImage(long width, long height, unsigned seed = 1);

// Renders one page with `image` and returns the job stream.
std::vector<std::uint8_t> RenderPage(int model, const DriverDevMode& record,
                                     const luma::host::Image* image);

}  // namespace luma::render::testing
