/*
 * Loads a render plug-in and plays the graphics engine's part in driving it. RenderPlugin turns
 * the function table the plug-in hands back into a map of hooks; DeviceContext uses them to make a
 * device instance and its surface, and then to run documents and pages. The expected order is
 * StartDoc, PrintPage for each page, EndDoc. Setup and drawing failures are thrown, while a
 * failing document or page hook comes back as false. A DeviceContext keeps a reference to its
 * plug-in, which must outlive it.
 */
#include "host/core/engine_driver.h"

#include <algorithm>

#include "error/error.h"
#include "platform/error.h"
#include "platform/services/engine_service.h"
#include "platform/services/text.h"

namespace luma::host {
namespace {

std::string LastErrorText() { return "error " + std::to_string(GetLastError()); }

}  // namespace

RenderPlugin::RenderPlugin(const std::u16string& fileName) {
    module_ = LoadLibraryW(fileName.c_str());
    if (!module_)
        throw Error::System("cannot load " + luma::ToUtf8(fileName) + " (" + LastErrorText() + ")");
    auto enable = Export<DrvEnableDriverProc>("DrvEnableDriver");
    DRVENABLEDATA data{};
    if (!enable || !enable(DDI_DRIVER_VERSION_NT5, sizeof data, &data) || !data.pdrvfn) {
        // The destructor does not run for a constructor that throws, so the module has to be
        // released here.
        FreeLibrary(module_);
        throw Error::System(luma::ToUtf8(fileName) + " refused to be enabled (" + LastErrorText() +
                            ")");
    }
    // Keyed by function index, so the order of the plug-in's table does not matter; if an index
    // came twice, the later entry would win.
    for (ULONG i = 0; i < data.c; ++i) hooks_[data.pdrvfn[i].iFunc] = data.pdrvfn[i].pfn;
}

RenderPlugin::~RenderPlugin() {
    if (auto disable = Export<DrvDisableDriverProc>("DrvDisableDriver")) disable();
    FreeLibrary(module_);
}

PFN RenderPlugin::Hook(ULONG index) const {
    auto it = hooks_.find(index);
    return it == hooks_.end() ? nullptr : it->second;
}

// For a 300 × 200 image on a 1000 × 1000 page, 300000 > 200000, so the width fills the page and
// the height is (400000 + 300) / 600 = 667, rounded to nearest. The top is 333 / 2 = 166, the odd
// dot going below. Equal ratios take the second branch and give exactly the page's width.
RECTL FitAndCentre(long iw, long ih, long pw, long ph) {
    long w = pw, h = ph;
    // Compare the aspect ratios in integers: iw/ih against pw/ph.
    if (iw * ph > pw * ih)
        h = (ih * pw * 2 + iw) / (2 * iw);  // as wide as the page
    else
        w = (iw * ph * 2 + ih) / (2 * ih);  // as tall as the page
    // A very long, thin image could round to 0 dots; it keeps at least one.
    w = std::max(1L, w), h = std::max(1L, h);
    const long left = (pw - w) / 2, top = (ph - h) / 2;
    return RECTL{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + w),
                 static_cast<LONG>(top + h)};
}

DeviceContext::DeviceContext(const RenderPlugin& plugin, HANDLE printer, const DEVMODEW* devMode,
                             const std::u16string& deviceName)
    : plugin_(plugin) {
    auto enablePdev = plugin.Hook<DrvEnablePDEVProc>(INDEX_DrvEnablePDEV);
    auto completePdev = plugin.Hook<DrvCompletePDEVProc>(INDEX_DrvCompletePDEV);
    auto enableSurface = plugin.Hook<DrvEnableSurfaceProc>(INDEX_DrvEnableSurface);
    if (!enablePdev || !completePdev || !enableSurface)
        throw Error::System("the plug-in lacks a device hook");
    std::u16string name = deviceName;
    HSURF patterns[1] = {};
    pdev_ = enablePdev(const_cast<DEVMODEW*>(devMode), nullptr, 0, patterns, sizeof caps_,
                       reinterpret_cast<ULONG*>(&caps_), sizeof info_, &info_, nullptr, name.data(),
                       printer);
    if (!pdev_)
        throw Error::Refused("the plug-in refused the device context (" + LastErrorText() + ")");
    // The plug-in's instance must exist before the engine's device, and it learns that device's
    // handle before it is asked for a surface.
    hdev_ = luma::engine::CreateDevice(pdev_);
    completePdev(pdev_, hdev_);
    hsurf_ = enableSurface(pdev_);
    if (!hsurf_ || !(surface_ = EngLockSurface(hsurf_))) {
        // Taken before the cleanup, whose calls could replace the last error.
        const std::string why = LastErrorText();
        plugin_.Hook<DrvDisablePDEVProc>(INDEX_DrvDisablePDEV)(pdev_);
        luma::engine::DeleteDevice(hdev_);
        throw Error::System("the plug-in made no drawing surface (" + why + ")");
    }
}

// Undoes the constructor in reverse: the surface goes before the instance it belongs to, and the
// engine's device goes last.
DeviceContext::~DeviceContext() {
    if (surface_) EngUnlockSurface(surface_);
    if (auto disable = plugin_.Hook<DrvDisableSurfaceProc>(INDEX_DrvDisableSurface)) disable(pdev_);
    if (auto disable = plugin_.Hook<DrvDisablePDEVProc>(INDEX_DrvDisablePDEV)) disable(pdev_);
    luma::engine::DeleteDevice(hdev_);
}

bool DeviceContext::StartDoc(const std::u16string& name, DWORD jobId) {
    // The hook takes a writable string, so it gets a copy that lives until the call returns.
    std::u16string doc = name;
    return plugin_.Hook<DrvStartDocProc>(INDEX_DrvStartDoc)(surface_, doc.data(), jobId);
}

bool DeviceContext::EndDoc(bool aborted) {
    return plugin_.Hook<DrvEndDocProc>(INDEX_DrvEndDoc)(surface_, aborted ? ED_ABORTDOC : 0);
}

void DeviceContext::DrawImage(const Image& image, const Placement& placed, POINTL origin) {
    HBITMAP source =
        EngCreateBitmap(SIZEL{static_cast<LONG>(image.width), static_cast<LONG>(image.height)},
                        static_cast<LONG>(image.stride), BMF_24BPP, BMF_TOPDOWN,
                        const_cast<std::uint8_t*>(image.bgr.data()));
    if (!source) throw Error::System("the engine cannot hold the image (" + LastErrorText() + ")");
    SURFOBJ* src = EngLockSurface(SurfaceOf(source));
    const RECTL& onPage = placed.dest;
    // The band's surface holds the page from `origin` on; nothing may land
    // below the page's edge in the lowest band.
    RECTL dest{onPage.left - origin.x, onPage.top - origin.y, onPage.right - origin.x,
               onPage.bottom - origin.y};
    RECTL from = placed.source;
    // Bounds are in the band's own coordinates. On a page 2000 high, a 600-row band at origin 1800
    // is clipped to 200 rows.
    CLIPOBJ clip{};
    clip.iDComplexity = DC_RECT;
    clip.iFComplexity = FC_RECT;
    clip.rclBounds = RECTL{0, 0, surface_->sizlBitmap.cx,
                           std::min<LONG>(surface_->sizlBitmap.cy, PageHeight() - origin.y)};
    XLATEOBJ identity{};
    identity.flXlate = XO_TRIVIAL;
    const auto state = luma::engine::QuerySurface(hsurf_);
    auto hooked = plugin_.Hook<DrvStretchBltProc>(INDEX_DrvStretchBlt);
    // The plug-in's blit is used only if the surface asks for it and the table has it; otherwise
    // the engine draws with the same arguments. The surface is queried anew for each band.
    const bool useHook = state && (state->hooks & HOOK_STRETCHBLT) && hooked;
    const BOOL drawn = useHook ? hooked(surface_, src, nullptr, &clip, &identity, nullptr, nullptr,
                                        &dest, &from, nullptr, applicationMode)
                               : EngStretchBlt(surface_, src, nullptr, &clip, &identity, nullptr,
                                               nullptr, &dest, &from, nullptr, applicationMode);
    // Released before the result is tested, so a failed blit does not leave the source bitmap
    // behind.
    EngUnlockSurface(src);
    EngDeleteSurface(SurfaceOf(source));
    if (!drawn) throw Error::System("the image could not be drawn (" + LastErrorText() + ")");
}

// A failing hook ends the page with false, whereas a failure in DrawImage passes through as an
// exception; either way the page is not sent.
bool DeviceContext::PrintPage(const Image* image, const std::function<void(POINTL)>& onBand,
                              const Placement* placed) {
    auto startPage = plugin_.Hook<DrvStartPageProc>(INDEX_DrvStartPage);
    auto startBanding = plugin_.Hook<DrvStartBandingProc>(INDEX_DrvStartBanding);
    auto nextBand = plugin_.Hook<DrvNextBandProc>(INDEX_DrvNextBand);
    auto sendPage = plugin_.Hook<DrvSendPageProc>(INDEX_DrvSendPage);
    if (!startPage(surface_)) return false;
    POINTL origin{};
    if (!startBanding(surface_, &origin)) return false;
    // Both coordinates must be -1 to end the loop. The test comes first, so a plug-in that reports
    // this at the start gets no band drawn.
    while (origin.x != -1 || origin.y != -1) {
        if (onBand) onBand(origin);
        if (image)
            DrawImage(*image,
                      placed ? *placed
                             : PlaceOnPage(image->width, image->height, PageWidth(), PageHeight(),
                                           scaling),
                      origin);
        if (!nextBand(surface_, &origin)) return false;
    }
    return sendPage(surface_);
}

}  // namespace luma::host
