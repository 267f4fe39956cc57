// Stretched images on the plug-in's surface are drawn by the engine itself,
// always colour-on-colour: a photo's pixels are copied, dropped or repeated,
// never blended or halftoned, whatever the application asked for.
#include "platform/engine.h"
#include "render/device_instance.h"
#include "render/hooks.h"

namespace luma::render {

BOOL DrvStretchBlt(SURFOBJ* dest, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   COLORADJUSTMENT* colorAdjustment, POINTL* halftoneOrigin, RECTL* destRect,
                   RECTL* sourceRect, POINTL* maskOrigin, ULONG mode) {
    if (dest && InstanceOf(dest->dhpdev)) mode = COLORONCOLOR;
    return EngStretchBlt(dest, source, mask, clip, xlate, colorAdjustment, halftoneOrigin, destRect,
                         sourceRect, maskOrigin, mode);
}

}  // namespace luma::render
