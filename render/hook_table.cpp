/*
 * Pairs each engine index with the function that serves it; DrvEnableDriver passes the table and
 * kHookCount to the engine.
 */
#include "render/hooks.h"

namespace luma::render {
namespace {

// Through the one function type that every function pointer converts to and from.
template <typename Function>
PFN Entry(Function function) {
    return reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(function));
}

}  // namespace

// An entry beyond kHookCount does not compile, but a count raised without an entry leaves a zeroed
// row that the engine would still be told about.
const DRVFN kHookTable[kHookCount] = {
    {INDEX_DrvEnablePDEV, Entry(&DrvEnablePDEV)},
    {INDEX_DrvResetPDEV, Entry(&DrvResetPDEV)},
    {INDEX_DrvCompletePDEV, Entry(&DrvCompletePDEV)},
    {INDEX_DrvDisablePDEV, Entry(&DrvDisablePDEV)},
    {INDEX_DrvEnableSurface, Entry(&DrvEnableSurface)},
    {INDEX_DrvDisableSurface, Entry(&DrvDisableSurface)},
    {INDEX_DrvSendPage, Entry(&DrvSendPage)},
    {INDEX_DrvStartPage, Entry(&DrvStartPage)},
    {INDEX_DrvStartDoc, Entry(&DrvStartDoc)},
    {INDEX_DrvEndDoc, Entry(&DrvEndDoc)},
    {INDEX_DrvNextBand, Entry(&DrvNextBand)},
    {INDEX_DrvStartBanding, Entry(&DrvStartBanding)},
    {INDEX_DrvStretchBlt, Entry(&DrvStretchBlt)},
};

}  // namespace luma::render
