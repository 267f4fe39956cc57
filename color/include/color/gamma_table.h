// The gamma table: 11 rows of 256 bytes, row r for gamma step r − 5, carried
// as a resource (type 2002) by both plug-ins. Each plug-in finds it in its
// own module in its own way: the user interface through FindResourceW, the
// rendering plug-in through the graphics engine's EngFindResource.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace luma::color {

inline constexpr int kGammaTableType = 2002;
inline constexpr int kGammaTableIdUi = 116;
inline constexpr int kGammaTableIdRender = 177;
inline constexpr int kGammaSteps = 11;
inline constexpr std::size_t kGammaTableSize = kGammaSteps * 256;

class GammaTableSource {
  public:
    // No table: the gamma step is left out.
    static GammaTableSource None() { return GammaTableSource(Lookup::None, nullptr, 0); }
    // lumaui: its own module, id 116, through FindResourceW and LoadResource.
    static GammaTableSource UserInterface(HMODULE module) {
        return GammaTableSource(Lookup::Module, module, kGammaTableIdUi);
    }
    // lumarender: the device instance's resource module, id 177, through EngFindResource.
    static GammaTableSource Rendering(HANDLE resourceModule) {
        return GammaTableSource(Lookup::Engine, resourceModule, kGammaTableIdRender);
    }

    // The table's 2816 bytes, or null when the module does not carry it. A
    // resource shorter than 11 rows counts as missing: reading a row of it
    // would run past its end.
    const BYTE* Find() const;

  private:
    enum class Lookup : BYTE { None, Module, Engine };
    GammaTableSource(Lookup lookup, HANDLE module, int id)
        : lookup_(lookup), module_(module), id_(id) {}

    Lookup lookup_;
    HANDLE module_;
    int id_;
};

}  // namespace luma::color
