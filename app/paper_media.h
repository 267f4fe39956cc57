// The model's papers as IPP media, from the driver's own capability answers
// (DC_PAPERS, DC_PAPERNAMES, DC_PAPERSIZE): each paper a self-describing
// PWG media name with its size in millimetres, e.g. "om_w_158x233mm".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/core/lumaui_client.h"

namespace luma::app {

struct PaperMedia {
    SHORT code = 0;         // the driver's paper code
    std::string name;       // the driver's name for it ("W")
    int widthTenthsMm = 0;  // as DC_PAPERSIZE answers
    int lengthTenthsMm = 0;
    std::string pwgName;  // "om_w_158x233mm"
};

// The papers of the printer's model, in the model's order; empty when the
// driver does not answer.
std::vector<PaperMedia> PapersAsMedia(const luma::host::LumauiClient& lumaui, HANDLE printer);

// "om_<name>_<W>x<L>mm" with the name in lower case and any character that
// a keyword cannot hold turned into '-'.
std::string PwgMediaName(const std::string& paperName, int widthTenthsMm, int lengthTenthsMm);

// The paper an IPP media choice names: by PWG name, else by size (within
// half a millimetre) when only the size matches.
const PaperMedia* FindPaper(const std::vector<PaperMedia>& papers, const std::string& pwgName,
                            int widthHundredthsMm, int lengthHundredthsMm);

}  // namespace luma::app
