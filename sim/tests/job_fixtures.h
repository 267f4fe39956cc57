// Pages and the two command sets built by hand from their byte layouts, so
// that the printers can be driven without the rendering plug-in or a monitor.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/parallel_backend.h"
#include "sim/scsi_printer.h"
#include "sim/sheet.h"

namespace luma::sim::testing {

// A page as the engine renders it: rows top down, pixels blue, green, red.
struct PageImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> bgr;
    const std::uint8_t* Pixel(std::uint32_t x, std::uint32_t y) const {
        return &bgr[(y * width + x) * 3];
    }
};

// A page whose every dot differs from its neighbours in all three channels.
PageImage PatternPage(std::uint32_t width, std::uint32_t height, std::uint32_t seed = 1);

struct JobSettings {
    std::uint16_t headDots = 0;
    std::uint16_t feedDots = 0;
    bool quarterTurn = false;
    bool halfTurn = false;
    int copies = 1;
    bool continuousPrint = false;
    int cutCount = -1;
    int cutPositions[3] = {0, 0, 0};
    int marginCut = 1;
    int printingMode = 0;
    int sharpness = 1;
    int sharpnessCoefficient = 0;
    int sharpnessOffset = 0;
    int density = 0;
    int printMethod = 0;
};

// Band heights from the bottom of the page up, as the engine hands them out.
std::vector<std::uint32_t> BandHeights(std::uint32_t pageHeight, std::uint32_t bandHeight);

// --- SCSI model -----------------------------------------------------------

struct PlaneWindow {
    std::uint16_t plane = 0;
    std::uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::vector<std::uint8_t> data;  // (y1 - y0) rows of (x1 - x0) bytes
};

// The plane windows of a page in the SCSI command set, bottom band first.
std::vector<PlaneWindow> ScsiWindows(const PageImage& page, const JobSettings& s,
                                     const std::vector<std::uint32_t>& bands);

std::vector<std::uint8_t> ScsiSetupPage20(const JobSettings& s);
std::vector<std::uint8_t> ScsiSetupPage21(const JobSettings& s);
std::vector<std::uint8_t> ScsiSetupPage22(const JobSettings& s);
std::vector<std::uint8_t> ScsiPlanePage(std::uint16_t plane);

// One command against the printer, as a host passes it through.
struct ScsiReply {
    devices::ScsiOutcome outcome;
    std::vector<std::uint8_t> data;
    std::uint16_t SenseCode() const {
        return static_cast<std::uint16_t>(outcome.sense[12] << 8 | outcome.sense[13]);
    }
    std::uint8_t SenseKey() const { return outcome.sense[2] & 0x0F; }
};
ScsiReply Command(devices::ScsiDeviceBackend& device, std::vector<std::uint8_t> cdb,
                  devices::ScsiDataDirection direction, std::vector<std::uint8_t> data = {});
ScsiReply TestUnitReady(devices::ScsiDeviceBackend& device);
ScsiReply Inquiry(devices::ScsiDeviceBackend& device, std::uint8_t length = 36);
ScsiReply ModeSense20(devices::ScsiDeviceBackend& device);
ScsiReply ModeSelect(devices::ScsiDeviceBackend& device, std::vector<std::uint8_t> page);
ScsiReply WriteImage(devices::ScsiDeviceBackend& device, std::uint16_t x0, std::uint16_t y0,
                     std::uint16_t x1, std::uint16_t y1, std::vector<std::uint8_t> data);

// Page setup, lookup tables, the windows cut into whole-line blocks of at
// most maxTransfer bytes, and the print. Every command must succeed.
void PrintScsiPage(devices::ScsiDeviceBackend& device, const PageImage& page, const JobSettings& s,
                   const std::vector<std::uint32_t>& bands, std::uint32_t maxTransfer = 32768);

// --- LPT/USB model --------------------------------------------------------

std::vector<std::uint8_t> Block(std::initializer_list<std::uint8_t> head);
std::vector<std::uint8_t> StatusRequestBlock();
std::vector<std::uint8_t> BlockPage20(const JobSettings& s);
std::vector<std::uint8_t> BlockPage21(const JobSettings& s);
std::vector<std::uint8_t> BlockPage22(const JobSettings& s);

// A whole page in the block command set: zero block, start of page, the
// parameter pages, sharpness data, lookup tables, bands, print block, the
// 512 zero bytes.
std::vector<std::uint8_t> BlockPageStream(const PageImage& page, const JobSettings& s,
                                          const std::vector<std::uint32_t>& bands);

// Hands the stream to the device in pieces of `chunk` bytes, offering what it
// did not take again; fails the test after `stallLimit` writes in a row that
// take nothing.
void Deliver(devices::ParallelDeviceBackend& device, std::span<const std::uint8_t> stream,
             std::size_t chunk, int stallLimit = 100);

// --- Expected sheets ------------------------------------------------------

// The sheet the page must print as: head across, feed along, after the turn
// that the settings ask for.
Sheet ExpectedSheet(const PageImage& page, const JobSettings& s);

}  // namespace luma::sim::testing
