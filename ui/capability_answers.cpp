// The capability answers of DrvDeviceCapabilities, computed from the formed
// record and the model and paper tables.
#include "ui/capability_answers.h"

#include <algorithm>

#include "platform/printer_ui.h"
#include "settings/paper_names.h"
#include "ui/framework/module_handle.h"
#include "ui/framework/string_loader.h"
#include "ui/paper_tables.h"

namespace luma::ui {
namespace {

constexpr UINT kBinNameString = 106;
constexpr DWORD kOrientationTurn = 90;

// A text slot of `width` characters: zero-filled, then as much of the
// string as fits with its terminator.
void WriteTextSlot(WCHAR* slot, int width, UINT stringId) {
    // Zeroing comes before the load, so a string that is not found leaves an empty slot, not
    // leftover bytes of the caller's buffer.
    std::fill(slot, slot + width, u'\0');
    framework::StringLoader text(framework::ResourceModule());
    if (!text.Load(stringId)) return;
    // One character is kept back for the terminator: a 24-character bin name slot takes at most 23
    // characters, and longer text is cut.
    int count = std::min(text.Length(), width - 1);
    std::copy(text.Text(), text.Text() + count, slot);
}

// Asks for the model's facts on each call. With a null output the list queries return just their
// count, so a caller can size its buffer and ask again. Codes, sizes and names are written in
// table order, so entry i of each list is the same paper. Refusing an empty paper list here is
// what lets the cases below call front().
DWORD AnswerFromTables(WORD capability, PVOID output, SHORT modelNumber) {
    auto model = LoadModelFacts(modelNumber);
    if (!model || model->papers.empty()) return GDI_ERROR;
    const auto& papers = model->papers;
    const auto count = static_cast<DWORD>(papers.size());
    switch (capability) {
        case DC_PAPERS:
            if (output) {
                auto* codes = static_cast<WORD*>(output);
                for (const auto& paper : papers) *codes++ = static_cast<WORD>(paper.code);
            }
            return count;
        case DC_PAPERSIZE:
            if (output) {
                auto* sizes = static_cast<POINT*>(output);
                for (const auto& paper : papers)
                    *sizes++ = {paper.widthTenthsMm, paper.lengthTenthsMm};
            }
            return count;
        case DC_MINEXTENT:
        case DC_MAXEXTENT: {
            bool smallest = capability == DC_MINEXTENT;
            LONG width = papers.front().widthTenthsMm;
            LONG length = papers.front().lengthTenthsMm;
            // Width and length are reduced separately, so the answer may match no single paper:
            // 1000 x 3000 and 2000 x 1500 give a minimum of 1000 x 1500 and a maximum of 2000 x
            // 3000.
            for (const auto& paper : papers) {
                width = smallest ? std::min(width, paper.widthTenthsMm)
                                 : std::max(width, paper.widthTenthsMm);
                length = smallest ? std::min(length, paper.lengthTenthsMm)
                                  : std::max(length, paper.lengthTenthsMm);
            }
            return static_cast<DWORD>(MAKELONG(width, length));
        }
        case DC_ENUMRESOLUTIONS: {
            // Always the first paper's entries, whatever paper the record selects.
            const auto& entries = papers.front().resolutions;
            if (output) {
                auto* pairs = static_cast<LONG*>(output);
                for (const auto& entry : entries) {
                    *pairs++ = entry.x;
                    *pairs++ = entry.y;
                }
            }
            // The count is of x, y pairs: three entries return 3 but fill six LONGs.
            return static_cast<DWORD>(entries.size());
        }
        case DC_PAPERNAMES:
        case DC_MEDIAREADY:
            if (output) {
                auto* slot = static_cast<WCHAR*>(output);
                for (const auto& paper : papers) {
                    WriteTextSlot(slot, CCHPAPERNAME,
                                  static_cast<UINT>(settings::PaperNameId(paper.code)));
                    slot += CCHPAPERNAME;
                }
            }
            return count;
        case DC_COPIES:
            return static_cast<DWORD>(model->maximumCopies);
        default:
            return GDI_ERROR;
    }
}

}  // namespace

// Answers what the record or a constant can settle, and passes the rest to AnswerFromTables. The
// answers given here therefore need no model tables and succeed even for a model that has none.
DWORD AnswerCapability(WORD capability, PVOID output, const DEVMODEW& formed, SHORT modelNumber) {
    switch (capability) {
        case DC_FIELDS:
            return formed.dmFields;
        // There is one bin; its count here and under DC_BINNAMES must agree, as callers pair codes
        // with names by position.
        case DC_BINS:
            if (output) *static_cast<WORD*>(output) = static_cast<WORD>(formed.dmDefaultSource);
            return 1;
        case DC_DUPLEX:
        case DC_COLLATE:
        case DC_STAPLE:
        case DC_NUP:
            return 0;
        case DC_SIZE:
            return formed.dmSize;
        case DC_EXTRA:
            return formed.dmDriverExtra;
        case DC_VERSION:
            return formed.dmSpecVersion;
        case DC_DRIVER:
            return formed.dmDriverVersion;
        case DC_BINNAMES:
            if (output) WriteTextSlot(static_cast<WCHAR*>(output), CCHBINNAME, kBinNameString);
            return 1;
        case DC_FILEDEPENDENCIES:
        case DC_PERSONALITY:
            // The zero count goes with an empty string, so a caller that reads the buffer anyway
            // finds a terminator.
            if (output) *static_cast<WCHAR*>(output) = u'\0';
            return 0;
        case DC_TRUETYPE:
            return DCTT_BITMAP;
        case DC_ORIENTATION:
            // Degrees by which landscape is turned from portrait.
            return kOrientationTurn;
        case DC_COLORDEVICE:
            return 1;
        case DC_PAPERS:
        case DC_PAPERSIZE:
        case DC_MINEXTENT:
        case DC_MAXEXTENT:
        case DC_ENUMRESOLUTIONS:
        case DC_PAPERNAMES:
        case DC_MEDIAREADY:
        case DC_COPIES:
            return AnswerFromTables(capability, output, modelNumber);
        default:
            return GDI_ERROR;
    }
}

}  // namespace luma::ui
