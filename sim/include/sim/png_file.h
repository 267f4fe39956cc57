// Sheets as PNG files (8-bit RGB), for the printed output and for tests that
// read a sheet back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "sim/sheet.h"

// libpng's own.
struct png_struct_def;
struct png_info_def;

namespace luma::sim {

// Writes sheets as PNG, lossless: each row filtered by its difference to the
// row above ("up"), strips of rows deflated at once on threads of their own by
// the storage acceleration library's igzip (ISA-L) at level 1, each strip's
// blocks ending on a byte so that they join into the one zlib stream of the
// image data (its check combined from theirs). A W sheet of a photo takes
// 5.9 to 6.5 MB for about 40 ms of processor time; zlib's fastest level takes
// three times as long for 7.3 MB, libdeflate's (which cannot end a part on a
// byte) twice as long for 6.1 MB, and stored the sheet takes 15.8 MB (figures
// in bench/README.md). The writer keeps its buffers from one sheet to the
// next (the deflated data and a few rows a strip); one writer serves one
// thread at a time.
class SheetPngWriter {
  public:
    // `parts`: the strips deflated at once, this thread's among them; 0: half
    // the processors, at most eight.
    explicit SheetPngWriter(unsigned parts = 0);
    ~SheetPngWriter();
    SheetPngWriter(const SheetPngWriter&) = delete;
    SheetPngWriter& operator=(const SheetPngWriter&) = delete;

    // False when the file could not be written whole (every write and the
    // close checked; errno tells why).
    bool Write(const std::filesystem::path& path, const Sheet& sheet);

  private:
    struct Strip;
    void Deflate(const Sheet& sheet, std::uint32_t first, std::uint32_t last, Strip& strip);
    bool WriteChunks(::png_struct_def* png, ::png_info_def* info, std::FILE* file,
                     const Sheet& sheet, std::size_t parts);

    std::vector<Strip> strips_;
};

// One sheet with an encoder of its own.
bool WriteSheetPng(const std::filesystem::path& path, const Sheet& sheet);

// Reads an 8-bit RGB PNG of a size the mechanism can print; empty otherwise.
std::optional<Sheet> ReadSheetPng(const std::filesystem::path& path);

}  // namespace luma::sim
