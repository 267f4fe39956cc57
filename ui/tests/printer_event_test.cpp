// DrvPrinterEvent through the export.
#include "platform/error.h"
#include "ui_fixture.h"

namespace luma::ui::testing {
namespace {

using PrinterEventTest = LumauiTest;

// Plants ERROR_BUSY before each call, so the ERROR_SUCCESS read afterwards must have been set by
// the export and cannot be left over from the event before.
TEST_F(PrinterEventTest, KnownEventsSucceedAndClearTheLastError) {
    for (INT event :
         {PRINTER_EVENT_ADD_CONNECTION, PRINTER_EVENT_DELETE_CONNECTION, PRINTER_EVENT_INITIALIZE,
          PRINTER_EVENT_DELETE, PRINTER_EVENT_CACHE_REFRESH, PRINTER_EVENT_CACHE_DELETE}) {
        SetLastError(ERROR_BUSY);
        EXPECT_TRUE(printerEvent(const_cast<LPWSTR>(kScsiPrinter), event, 0, 0)) << event;
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << event;
    }
}

// The reverse of the test above: a refused event returns false and the planted ERROR_BUSY must
// survive. The list mixes two named events with bare numbers, one of them negative.
TEST_F(PrinterEventTest, OtherEventsFailAndLeaveTheLastError) {
    for (INT event :
         {PRINTER_EVENT_CONFIGURATION_CHANGE, PRINTER_EVENT_ATTRIBUTES_CHANGED, 8, -1, 1000}) {
        SetLastError(ERROR_BUSY);
        EXPECT_FALSE(printerEvent(const_cast<LPWSTR>(kScsiPrinter), event, 0, 0)) << event;
        EXPECT_EQ(GetLastError(), ERROR_BUSY) << event;
    }
}

}  // namespace
}  // namespace luma::ui::testing
