// The device instance through the hook table: geometry and capability
// records for every paper, the drawing surface, refusals and invalid handles.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/error.h"
#include "platform/services/engine_service.h"
#include "platform/services/spooler_service.h"
#include "render/device_instance.h"
#include "tests/support/render_fixture.h"

namespace luma::render::testing {
namespace {

// Calls the hooks by index through the plug-in's table, in the engine's order: enable the device,
// complete it, enable the surface, then release in reverse. The DHPDEV that Enable returns is the
// address of the DeviceInstance, which the tests cast back to look at fields directly. A test that
// gets a non-null handle has to pass it to Disable itself, as the fixture has no teardown.
class DeviceInstanceContract : public ::testing::Test {
  protected:
    // The type and the index are given separately, so a caller has to name the same hook in both.
    template <typename Proc>
    Proc Hook(ULONG index) {
        return Plugin().Hook<Proc>(index);
    }
    // Returns null when the hook refuses. The two sizes are only what the hook is told: the
    // buffers behind them are always the whole caps_ and info_. A null record asks for the
    // printer's defaults.
    DHPDEV Enable(TestPrinter& printer, const DEVMODEW* record, ULONG capsSize = sizeof(GDIINFO),
                  ULONG infoSize = sizeof(DEVINFO)) {
        // The 0xEE fill makes bytes that the hook left alone recognisable afterwards, and keeps
        // results of an earlier call from passing as new ones.
        std::memset(&caps_, 0xEE, sizeof caps_);
        std::memset(&info_, 0xEE, sizeof info_);
        // The handles start as non-null dummies, so finding them null after a successful call
        // shows that the hook cleared all three.
        HSURF patterns[3] = {reinterpret_cast<HSURF>(1), reinterpret_cast<HSURF>(2),
                             reinterpret_cast<HSURF>(3)};
        DHPDEV pdev = Hook<DrvEnablePDEVProc>(INDEX_DrvEnablePDEV)(
            const_cast<DEVMODEW*>(record), nullptr, 3, patterns, capsSize,
            reinterpret_cast<ULONG*>(&caps_), infoSize, &info_, nullptr, nullptr, printer.Handle());
        if (pdev) {
            for (HSURF p : patterns) EXPECT_EQ(p, nullptr);
        }
        return pdev;
    }
    void Disable(DHPDEV pdev) { Hook<DrvDisablePDEVProc>(INDEX_DrvDisablePDEV)(pdev); }

    GDIINFO caps_;
    DEVINFO info_;
};

// Takes one instance through its whole life for each paper on both models. The steps depend on
// each other: the surface needs the completed device, and the palette is looked up again after the
// instance has gone.
TEST_F(DeviceInstanceContract, GeometryAndCapabilitiesForEveryPaper) {
    for (int model : {kScsiModel, kBlockModel})
        for (const PaperCase& c : AllPaperCases()) {
            SCOPED_TRACE(std::string(c.name) + (c.orientation == 1 ? " portrait" : " landscape") +
                         " model " + std::to_string(model));
            TestPrinter printer(model);
            const DriverDevMode record = JobRecord(printer.Handle(), c.code, c.orientation);
            DHPDEV pdev = Enable(printer, &record.dmPublic);
            ASSERT_NE(pdev, nullptr);
            const auto& d = *reinterpret_cast<const DeviceInstance*>(pdev);
            EXPECT_EQ(d.horzRes, c.horzRes);
            EXPECT_EQ(d.vertRes, c.vertRes);
            EXPECT_EQ(d.quarterTurn, c.quarterTurn);
            EXPECT_EQ(d.halfTurnActive, c.halfTurnActive);
            EXPECT_EQ(d.commandSet, model == kScsiModel ? 0 : 1);
            // EXPECT_STREQ compares the trailing spaces too, so the SCSI name has to keep its
            // padding.
            EXPECT_STREQ(d.modelName, model == kScsiModel ? "LUMETRA         " : "Parallel");

            EXPECT_EQ(caps_.ulVersion, 0x500u);
            EXPECT_EQ(caps_.ulTechnology, 2u);
            EXPECT_EQ(caps_.ulHorzSize, ULONG(c.horzSizeMm));
            EXPECT_EQ(caps_.ulVertSize, ULONG(c.vertSizeMm));
            EXPECT_EQ(caps_.ulHorzRes, ULONG(c.horzRes));
            EXPECT_EQ(caps_.ulVertRes, ULONG(c.vertRes));
            EXPECT_EQ(caps_.cBitsPixel, 24u);
            EXPECT_EQ(caps_.cPlanes, 1u);
            // 2 to the power of 24, one colour for each value of a 24-bit pixel.
            EXPECT_EQ(caps_.ulNumColors, 0x1000000u);
            EXPECT_EQ(caps_.ulLogPixelsX, 304u);
            EXPECT_EQ(caps_.ulLogPixelsY, 304u);
            EXPECT_EQ(caps_.ulAspectX, 304u);
            // The diagonal of a 304 by 304 square is 429.9, cut to 429.
            EXPECT_EQ(caps_.ulAspectXY, 429u);
            EXPECT_EQ(caps_.xStyleStep, 1);
            EXPECT_EQ(caps_.denStyleStep, 12);
            EXPECT_EQ(caps_.ptlPhysOffset.x, 0);
            EXPECT_EQ(caps_.szlPhysSize.cx, c.physWidth);
            EXPECT_EQ(caps_.szlPhysSize.cy, c.physHeight);
            EXPECT_EQ(caps_.ciDevice.Red.x, 6380);
            EXPECT_EQ(caps_.ciDevice.Blue.y, 932);
            EXPECT_EQ(caps_.ciDevice.AlignmentWhite.y, 3290);
            EXPECT_EQ(caps_.ciDevice.GreenGamma, 12500);
            EXPECT_EQ(caps_.ciDevice.MagentaInCyanDye, 585);
            EXPECT_EQ(caps_.ciDevice.YellowInCyanDye, 120);
            EXPECT_EQ(caps_.ciDevice.MagentaInYellowDye, 10000);
            EXPECT_EQ(caps_.ulPrimaryOrder, 4u);
            EXPECT_EQ(caps_.ulHTPatternSize, 17u);
            EXPECT_EQ(caps_.ulHTOutputFormat, 6u);
            EXPECT_EQ(caps_.flHTFlags, 0u);
            EXPECT_EQ(caps_.pHTPatA, nullptr);
            EXPECT_EQ(caps_.ulPhysicalPixelGamma, 0u);

            EXPECT_EQ(info_.flGraphicsCaps, 0u);
            EXPECT_EQ(info_.lfDefaultFont.lfCharSet, 1);
            EXPECT_EQ(info_.lfDefaultFont.lfHeight, 0);
            EXPECT_EQ(info_.lfAnsiVarFont.lfPitchAndFamily, 2);
            EXPECT_EQ(info_.lfAnsiFixFont.lfPitchAndFamily, 1);
            EXPECT_EQ(info_.lfAnsiFixFont.lfCharSet, 1);
            EXPECT_EQ(info_.iDitherFormat, 5u);
            // The engine gets the instance's own palette handle, not a second palette. The copy in
            // info_ is what allows the lookup after Disable.
            ASSERT_EQ(info_.hpalDefault, d.palette);
            auto palette = luma::engine::QueryPalette(info_.hpalDefault);
            ASSERT_TRUE(palette);
            EXPECT_EQ(palette->mode, PAL_BGR);
            EXPECT_TRUE(palette->colors.empty());

            HDEV hdev = luma::engine::CreateDevice(pdev);
            // Hands the engine's device handle to the instance; without it DrvEnableSurface fails,
            // as the failure test below shows.
            Hook<DrvCompletePDEVProc>(INDEX_DrvCompletePDEV)(pdev, hdev);
            EXPECT_EQ(d.engineDevice, hdev);
            HSURF hsurf = Hook<DrvEnableSurfaceProc>(INDEX_DrvEnableSurface)(pdev);
            ASSERT_NE(hsurf, nullptr);
            auto state = luma::engine::QuerySurface(hsurf);
            // Compared for equality, so one more hooked call on the surface would fail here as
            // well.
            EXPECT_EQ(state->hooks, HOOK_STRETCHBLT);
            EXPECT_TRUE(state->banding);
            SURFOBJ* so = EngLockSurface(hsurf);
            EXPECT_EQ(so->dhpdev, pdev);
            EXPECT_EQ(so->sizlBitmap.cx, c.horzRes);
            // The bitmap is as wide as the page but only one band high.
            EXPECT_EQ(so->sizlBitmap.cy, c.bandHeight);
            EXPECT_EQ(so->iBitmapFormat, BMF_24BPP);
            // Rows are padded to a multiple of four bytes: 1112 dots take 3336 bytes and need no
            // padding, while 1113 would take 3339 and be padded to 3340. The stride is negative
            // because the top row lies last in memory.
            EXPECT_EQ(so->lDelta, -((3 * c.horzRes + 3) / 4 * 4)) << "bottom-up rows";
            EXPECT_EQ(so->cjBits, ULONG((3 * c.horzRes + 3) / 4 * 4 * c.bandHeight));
            // The lock is given back before the surface is released, and the surface before its
            // instance.
            EngUnlockSurface(so);
            Hook<DrvDisableSurfaceProc>(INDEX_DrvDisableSurface)(pdev);
            EXPECT_FALSE(luma::engine::QuerySurface(hsurf));
            // The reference d points into the instance, so nothing may read it from here on; the
            // checks that follow use handles kept elsewhere.
            Disable(pdev);
            EXPECT_FALSE(luma::engine::QueryPalette(info_.hpalDefault))
                << "the palette goes with the instance";
            luma::engine::DeleteDevice(hdev);
        }
}

TEST_F(DeviceInstanceContract, RecordsAreCutToTheSizeTheEngineGives) {
    TestPrinter printer(kBlockModel);
    // The hook is told 100 bytes for the capabilities, less than the record, and 400 for DEVINFO,
    // more than info_ really has. It must therefore stop at the end of its own record, or it would
    // write past info_.
    DHPDEV pdev = Enable(printer, nullptr, 100, 400);
    ASSERT_NE(pdev, nullptr);
    const auto* bytes = reinterpret_cast<const BYTE*>(&caps_);
    EXPECT_EQ(caps_.ulVersion, 0x500u);
    // From byte 100 on, the fill from Enable has to be intact.
    for (std::size_t i = 100; i < sizeof caps_; ++i) ASSERT_EQ(bytes[i], 0xEE) << i;
    EXPECT_EQ(info_.iDitherFormat, 5u) << "a larger DEVINFO buffer gets the whole record";
    Disable(pdev);

    // Now the sizes are the other way round. The default font's lfCharSet is at byte 27 of
    // DEVINFO, 4 for the flags and 23 into the font, so it still arrives within 50 bytes; byte 50
    // is the first that must stay untouched.
    pdev = Enable(printer, nullptr, sizeof caps_, 50);
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(caps_.ulPhysicalPixelGamma, 0u);
    EXPECT_EQ(info_.lfDefaultFont.lfCharSet, 1);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(&info_)[50], 0xEE);
    Disable(pdev);
}

TEST_F(DeviceInstanceContract, DefaultsWithoutARecordAndForeignModelsGiveOnlyOrientationAndCopies) {
    TestPrinter scsi(kScsiModel);
    DHPDEV pdev = Enable(scsi, nullptr);
    ASSERT_NE(pdev, nullptr);
    const auto& d = *reinterpret_cast<const DeviceInstance*>(pdev);
    EXPECT_EQ(d.horzRes, 1112) << "the first paper, M portrait";
    EXPECT_EQ(d.commandSet, 0);
    EXPECT_EQ(d.copies, 1);
    Disable(pdev);

    TestPrinter usb(kBlockModel);
    // A record made for the block model is given to the SCSI printer. The values differ from the
    // defaults, so each result tells whether its field was taken: 7 copies against 1, sharpness 2
    // against 1, and a width of 1592 instead of 1112 for landscape.
    DriverDevMode other = JobRecord(usb.Handle(), 294, 2);
    other.dmPublic.dmCopies = 7;
    other.dmPrivate.sharpness = 2;
    pdev = Enable(scsi, &other.dmPublic);
    ASSERT_NE(pdev, nullptr);
    const auto& e = *reinterpret_cast<const DeviceInstance*>(pdev);
    EXPECT_EQ(e.horzRes, 1592) << "M landscape: the orientation is taken, the paper is not";
    EXPECT_EQ(e.copies, 7);
    EXPECT_EQ(e.sharpness, 1);
    EXPECT_EQ(e.commandSet, 0);
    Disable(pdev);
}

TEST_F(DeviceInstanceContract, ScaleChangesTheLogicalResolutionNotTheDots) {
    TestPrinter printer(kScsiModel);
    DriverDevMode record = JobRecord(printer.Handle(), 292, 1);
    // Half scale halves the logical resolution, 304 * 50 / 100 = 152, while the dots stay the
    // same. The reported size grows to match: 1112 dots * 25.4 / 152 is 185.8 mm, cut to 185.
    record.dmPublic.dmScale = 50;
    DHPDEV pdev = Enable(printer, &record.dmPublic);
    ASSERT_NE(pdev, nullptr);
    EXPECT_EQ(caps_.ulLogPixelsX, 152u);
    EXPECT_EQ(caps_.ulHorzSize, 185u);
    EXPECT_EQ(caps_.ulVertSize, 266u);
    EXPECT_EQ(caps_.ulHorzRes, 1112u);
    Disable(pdev);
}

TEST_F(DeviceInstanceContract, RefusesAnInstanceThatWouldDivideByZero) {
    TestPrinter printer(kScsiModel);
    DriverDevMode record = JobRecord(printer.Handle(), 292, 1);
    // A scale of 0 would make the logical resolution 0, by which the size in millimetres is
    // divided.
    record.dmPublic.dmScale = 0;
    // Counted before the call, so a palette left behind by the refused instance would show up.
    const std::size_t palettes = luma::engine::LivePaletteCount();
    // Cleared first, so that an error code from an earlier call cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(Enable(printer, &record.dmPublic), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(luma::engine::LivePaletteCount(), palettes);

    // A printer whose driver name is no model of this driver has no defaults to build on.
    luma::spooler::PrinterRecord stranger{
        u"render test stranger", u"Some Other Driver", u"LPT1:", u"", {}};
    // The printer is registered, so opening it succeeds and the refusal below comes from the
    // driver name.
    luma::spooler::Spooler::Instance().AddPrinter(stranger);
    HANDLE handle = nullptr;
    ASSERT_TRUE(OpenPrinterW(stranger.name.data(), &handle, nullptr));
    HSURF patterns[1];
    EXPECT_EQ(Hook<DrvEnablePDEVProc>(INDEX_DrvEnablePDEV)(
                  nullptr, nullptr, 0, patterns, sizeof caps_, reinterpret_cast<ULONG*>(&caps_),
                  sizeof info_, &info_, nullptr, nullptr, handle),
              nullptr);
    ClosePrinter(handle);
    // The spooler is shared by the whole process, so the extra printer must not stay for later
    // tests.
    luma::spooler::Spooler::Instance().RemovePrinter(stranger.name);
}

// Makes the palette, the association and the bitmap fail in turn, then lets the same instance
// succeed, to show that a failed attempt neither leaks a surface nor spoils the instance.
TEST_F(DeviceInstanceContract, PaletteAndSurfaceFailuresLeaveNothingBehind) {
    TestPrinter printer(kScsiModel);
    const std::size_t surfaces = luma::engine::LiveSurfaceCount();
    // The switch stays on until it is turned off, so it is reset before the next Enable.
    luma::engine::FailPaletteCreation(true);
    EXPECT_EQ(Enable(printer, nullptr), nullptr);
    luma::engine::FailPaletteCreation(false);

    DHPDEV pdev = Enable(printer, nullptr);
    ASSERT_NE(pdev, nullptr);
    // Not completed: the engine device is unknown, so the association fails.
    EXPECT_EQ(Hook<DrvEnableSurfaceProc>(INDEX_DrvEnableSurface)(pdev), nullptr);
    EXPECT_EQ(luma::engine::LiveSurfaceCount(), surfaces);
    // Completing the device removes the first cause of failure, leaving the bitmap as the only one
    // in the next attempt.
    HDEV hdev = luma::engine::CreateDevice(pdev);
    Hook<DrvCompletePDEVProc>(INDEX_DrvCompletePDEV)(pdev, hdev);
    luma::engine::FailBitmapCreation(true);
    EXPECT_EQ(Hook<DrvEnableSurfaceProc>(INDEX_DrvEnableSurface)(pdev), nullptr);
    luma::engine::FailBitmapCreation(false);
    // A stale handle here would later be released a second time or taken for a live surface.
    EXPECT_EQ(reinterpret_cast<const DeviceInstance*>(pdev)->surface, nullptr);
    // The returned handle need not be kept, because DrvDisableSurface finds the surface through
    // the instance.
    EXPECT_NE(Hook<DrvEnableSurfaceProc>(INDEX_DrvEnableSurface)(pdev), nullptr);
    Hook<DrvDisableSurfaceProc>(INDEX_DrvDisableSurface)(pdev);
    Disable(pdev);
    luma::engine::DeleteDevice(hdev);
    EXPECT_EQ(luma::engine::LiveSurfaceCount(), surfaces);
}

TEST_F(DeviceInstanceContract, EveryHookRefusesAnInvalidInstance) {
    TestPrinter printer(kScsiModel);
    DHPDEV pdev = Enable(printer, nullptr);
    ASSERT_NE(pdev, nullptr);
    auto& d = *reinterpret_cast<DeviceInstance*>(pdev);
    HDEV hdev = luma::engine::CreateDevice(pdev);
    Hook<DrvCompletePDEVProc>(INDEX_DrvCompletePDEV)(pdev, hdev);
    HSURF hsurf = Hook<DrvEnableSurfaceProc>(INDEX_DrvEnableSurface)(pdev);
    ASSERT_NE(hsurf, nullptr);
    SURFOBJ* so = EngLockSurface(hsurf);
    // This call succeeds on the intact instance, so the refusals below can be put down to the
    // damage.
    ASSERT_TRUE(Hook<DrvStartDocProc>(INDEX_DrvStartDoc)(so, nullptr, 1));

    // Only the closing signature is changed; the opening one stays valid, so a check of the first
    // alone would miss it.
    d.endSignature = 0x12345678;  // damaged
    // A plain copy of the locked surface object that differs in its instance pointer. It holds no
    // lock of its own, so only so is unlocked at the end.
    SURFOBJ nullInstance = *so;
    nullInstance.dhpdev = nullptr;
    POINTL origin{};
    for (SURFOBJ* s : {so, &nullInstance}) {
        // The hook has already run when its result arrives here as an argument, so the error code
        // read is the one it set. Clearing the code afterwards makes the next hook set its own.
        auto expectRefused = [&](BOOL result, const char* hook) {
            EXPECT_FALSE(result) << hook;
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << hook;
            SetLastError(0);
        };
        SetLastError(0);
        expectRefused(Hook<DrvStartDocProc>(INDEX_DrvStartDoc)(s, nullptr, 1), "StartDoc");
        expectRefused(Hook<DrvStartPageProc>(INDEX_DrvStartPage)(s), "StartPage");
        expectRefused(Hook<DrvStartBandingProc>(INDEX_DrvStartBanding)(s, &origin), "StartBanding");
        expectRefused(Hook<DrvNextBandProc>(INDEX_DrvNextBand)(s, &origin), "NextBand");
        expectRefused(Hook<DrvSendPageProc>(INDEX_DrvSendPage)(s), "SendPage");
        expectRefused(Hook<DrvEndDocProc>(INDEX_DrvEndDoc)(s, 0), "EndDoc");
    }
    SetLastError(0);
    EXPECT_EQ(Hook<DrvEnableSurfaceProc>(INDEX_DrvEnableSurface)(pdev), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_FALSE(Hook<DrvResetPDEVProc>(INDEX_DrvResetPDEV)(pdev, pdev));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    // Passes a null device on purpose: if the hook went on despite the damage, it would overwrite
    // engineDevice, which the check after it would notice.
    Hook<DrvCompletePDEVProc>(INDEX_DrvCompletePDEV)(pdev, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(d.engineDevice, hdev);
    SetLastError(0);
    // The refusal must also leave the memory alone, since d is read and repaired further down.
    Hook<DrvDisablePDEVProc>(INDEX_DrvDisablePDEV)(pdev);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    Hook<DrvDisableSurfaceProc>(INDEX_DrvDisableSurface)(pdev);
    EXPECT_EQ(GetLastError(), 0u) << "DrvDisableSurface ignores an invalid instance silently";
    EXPECT_TRUE(luma::engine::QuerySurface(hsurf))
        << "nothing was released through the damaged instance";

    d.endSignature = kInstanceSignature;  // repaired, so it can be released
    // The same call was refused above; its success now shows that the signature alone decided.
    EXPECT_TRUE(Hook<DrvResetPDEVProc>(INDEX_DrvResetPDEV)(pdev, pdev));
    // With the instance valid again, the release goes in the usual order: lock, surface, instance,
    // engine device.
    EngUnlockSurface(so);
    Hook<DrvDisableSurfaceProc>(INDEX_DrvDisableSurface)(pdev);
    Disable(pdev);
    luma::engine::DeleteDevice(hdev);
}

}  // namespace
}  // namespace luma::render::testing
