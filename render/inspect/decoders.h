// The two page decoders behind DecodeJobStream.
#pragma once

#include "render/inspect/job_inspect.h"
#include "render/inspect/stream_reader.h"

namespace luma::render::inspect {

Page DecodeScsiPage(StreamReader& reader, const DecodeOptions& options);
Page DecodeBlockPage(StreamReader& reader, const DecodeOptions& options);

// A white sheet of width × height dots; refused when it has no dots or more
// than the options allow.
Sheet NewSheet(long width, long height, const DecodeOptions& options, std::size_t offset);

// Refuses, at `offset`, a sheet of head × feed dots that no printer of the
// options' bound prints.
void CheckPrintable(long head, long feed, const DecodeOptions& options, std::size_t offset);

}  // namespace luma::render::inspect
