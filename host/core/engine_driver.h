// The host as graphics engine and application: it loads lumarender the way
// the spooler does (LoadLibraryW, GetProcAddress), enables it, and drives one
// device context through documents, pages and bands, placing one photo per
// page through the plug-in's hooked stretched blit.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "host/core/image_io.h"
#include "host/core/page_placement.h"
#include "platform/engine.h"
#include "platform/module.h"

namespace luma::host {

// The plug-in file, loaded and enabled as the engine enables a driver.
class RenderPlugin {
  public:
    // A bare name is looked up beside the program. Throws luma::Error.
    explicit RenderPlugin(const std::u16string& fileName = u"lumarender.so");
    ~RenderPlugin();
    RenderPlugin(const RenderPlugin&) = delete;
    RenderPlugin& operator=(const RenderPlugin&) = delete;

    HMODULE Module() const { return module_; }
    // The hook of that function index, or null when the table has none.
    PFN Hook(ULONG index) const;
    template <typename Proc>
    Proc Hook(ULONG index) const {
        return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(Hook(index)));
    }
    template <typename Proc>
    Proc Export(const char* name) const {
        return reinterpret_cast<Proc>(GetProcAddress(module_, name));
    }

  private:
    HMODULE module_ = nullptr;
    std::map<ULONG, PFN> hooks_;
};

// Where an image of iw × ih lands on a page of pw × ph dots: scaled to fit,
// aspect kept, centred. An image of the page's size lands on it exactly.
RECTL FitAndCentre(long iw, long ih, long pw, long ph);

// One device context: the plug-in's instance, the engine's device, the
// banding surface.
class DeviceContext {
  public:
    // devMode may be null (the printer's defaults). Throws luma::Error with the
    // plug-in's last error when it refuses the instance or the surface.
    DeviceContext(const RenderPlugin& plugin, HANDLE printer, const DEVMODEW* devMode,
                  const std::u16string& deviceName = u"");
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    const GDIINFO& Caps() const { return caps_; }
    const DEVINFO& Info() const { return info_; }
    DHPDEV Instance() const { return pdev_; }
    SURFOBJ* Surface() const { return surface_; }
    LONG PageWidth() const { return static_cast<LONG>(caps_.ulHorzRes); }
    LONG PageHeight() const { return static_cast<LONG>(caps_.ulVertRes); }

    // The engine's calls; each returns the hook's result.
    bool StartDoc(const std::u16string& name, DWORD jobId);
    bool EndDoc(bool aborted = false);
    // One page: start page, start banding, each band rendered (the image
    // placed at `placed`, else as `scaling` says, clipped to the band; none
    // for a blank page) and handed back until the plug-in says (-1, -1),
    // send page. Stops at the first hook that fails. `onBand` sees each
    // band's origin before it is rendered.
    bool PrintPage(const Image* image, const std::function<void(POINTL)>& onBand = {},
                   const Placement* placed = nullptr);

    // The stretching mode the application asks for; the plug-in may change it.
    ULONG applicationMode = HALFTONE;
    // How the image of each page is placed on it.
    Scaling scaling = Scaling::Fit;

  private:
    void DrawImage(const Image& image, const Placement& placed, POINTL origin);

    const RenderPlugin& plugin_;
    DHPDEV pdev_ = nullptr;
    HDEV hdev_ = nullptr;
    HSURF hsurf_ = nullptr;
    SURFOBJ* surface_ = nullptr;
    GDIINFO caps_{};
    DEVINFO info_{};
};

}  // namespace luma::host
