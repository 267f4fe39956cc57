/*
 * Sends each step of a page to the writer of the instance's command set. The form is worked out
 * anew from the instance on every call and nothing is kept between calls, so commandSet must stay
 * the same from page start to page end, or the stream would mix two command sets.
 */
#include "render/job_stream.h"

#include "render/block_stream.h"
#include "render/scsi_stream.h"
#include "settings/driver_devmode.h"

namespace luma::render {
namespace {

enum class Form { Scsi, Block, None };

// Both block values share one form here; the block page-start and band writers receive the
// instance and can tell them apart. Any other value becomes None, for which all three functions
// below return without touching the output.
Form FormOf(const DeviceInstance& instance) {
    switch (instance.commandSet) {
        case luma::settings::CommandSetScsi:
            return Form::Scsi;
        case luma::settings::CommandSetBlock:
        case luma::settings::CommandSetBlockOffset:
            return Form::Block;
        default:
            return Form::None;
    }
}

}  // namespace

void WritePageStart(const DeviceInstance& instance, StreamOutput& out) {
    switch (FormOf(instance)) {
        case Form::Scsi:
            WriteScsiPageStart(instance, out);
            break;
        case Form::Block:
            WriteBlockPageStart(instance, out);
            break;
        case Form::None:
            break;
    }
}

void WriteBand(const DeviceInstance& instance, const BandImage& band, LONG x, LONG y,
               StreamOutput& out) {
    switch (FormOf(instance)) {
        case Form::Scsi:
            WriteScsiBand(instance, band, x, y, out);
            break;
        case Form::Block:
            WriteBlockBand(instance, band, x, y, out);
            break;
        case Form::None:
            break;
    }
}

void WritePageEnd(const DeviceInstance& instance, StreamOutput& out) {
    switch (FormOf(instance)) {
        case Form::Scsi:
            WriteScsiPageEnd(out);
            break;
        case Form::Block:
            WriteBlockPageEnd(out);
            break;
        case Form::None:
            break;
    }
}

}  // namespace luma::render
