// The 64-byte blocks of the block command set: commands, the printer's
// parameter pages and the sharpness data. Numbers are 16-bit big-endian.
#pragma once

#include <array>
#include <initializer_list>

#include "platform/types.h"
#include "render/device_instance.h"

namespace luma::render {

inline constexpr std::size_t kBlockSize = 64;
using Block = std::array<BYTE, kBlockSize>;

inline constexpr BYTE kParameterPageLength = 0x2E;
inline constexpr BYTE kImageSizePage = 0x20;
inline constexpr BYTE kPrintOptionsPage = 0x21;
inline constexpr BYTE kImageQualityPage = 0x22;
inline constexpr BYTE kUserDefinedSharpness = 3;

// A command block: the letters, zeros to the end.
Block CommandBlock(std::initializer_list<BYTE> letters);
inline Block StartOfPageBlock() { return CommandBlock({0x1B, 'Z', 'C'}); }
inline Block ParameterPageBlock() { return CommandBlock({0x1B, 'W'}); }
inline Block SharpnessBlock() { return CommandBlock({0x1B, 'c', 0x05, 0x00, 0x0E}); }
inline Block LookupTablesBlock() { return CommandBlock({0x1B, 'G'}); }
inline Block PrintBlock() { return CommandBlock({0x1B, 'P'}); }

void PutBigEndian16(Block& block, std::size_t offset, LONG value);

Block ImageSizePage(const DeviceInstance& instance);
Block PrintOptionsPage(const DeviceInstance& instance);
Block ImageQualityPage(const DeviceInstance& instance);
Block SharpnessDataBlock(const DeviceInstance& instance);
// ZT (colour) or Zt (monochrome) with the band's position and size on the page.
Block BandBlock(const DeviceInstance& instance, LONG x, LONG y, LONG w, LONG h);

}  // namespace luma::render
