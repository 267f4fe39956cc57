// The 64-byte blocks of the block command set: commands, the printer's
// parameter pages and the sharpness data. Numbers are 16-bit big-endian.
#pragma once

#include <array>
#include <span>

#include "platform/types.h"
#include "render/device_instance.h"
#include "wire/block_records.h"

namespace luma::render {

using Block = std::array<BYTE, wire::block::kBlockBytes>;

inline constexpr BYTE kUserDefinedSharpness = 3;

// A command block: the letters, zeros to the end.
Block CommandBlock(std::span<const BYTE> letters);
inline Block StartOfPageBlock() { return CommandBlock(wire::block::kStartOfPage); }
inline Block ParameterPageBlock() { return CommandBlock(wire::block::kParameterPageCommand); }
inline Block SharpnessBlock() { return CommandBlock(wire::block::kSharpnessCommand); }
inline Block LookupTablesBlock() { return CommandBlock(wire::block::kLookupTablesCommand); }
inline Block PrintBlock() { return CommandBlock(wire::block::kPrint); }

Block ImageSizePage(const DeviceInstance& instance);
Block PrintOptionsPage(const DeviceInstance& instance);
Block ImageQualityPage(const DeviceInstance& instance);
Block SharpnessDataBlock(const DeviceInstance& instance);
// ZT (colour) or Zt (monochrome) with the band's position and size on the page.
Block BandBlock(const DeviceInstance& instance, LONG x, LONG y, LONG w, LONG h);

}  // namespace luma::render
