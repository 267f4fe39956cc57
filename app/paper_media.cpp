/*
 * Turns the driver's paper list into media with PWG names, and finds the paper a client's choice
 * means. PapersAsMedia joins two driver answers by index and names each paper through
 * PwgMediaName; FindPaper later searches that list.
 */
#include "paper_media.h"

#include <cstdlib>
#include <cstring>

#include "platform/printer_ui.h"
#include "platform/services/text.h"

namespace luma::app {
namespace {

// Drops a zero fraction: 1580 gives "158", 1016 gives "101.6".
std::string Millimetres(int tenths) {
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10) text += "." + std::to_string(tenths % 10);
    return text;
}

}  // namespace

// For example "4x6 S" at 1016 by 1524 gives "om_4x6-s_101.6x152.4mm".
std::string PwgMediaName(const std::string& paperName, int widthTenthsMm, int lengthTenthsMm) {
    std::string keyword;
    for (char c : paperName) {
        if (c >= 'A' && c <= 'Z')
            keyword += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            keyword += c;
        else
            keyword += '-';
    }
    if (keyword.empty()) keyword = "paper";
    return "om_" + keyword + "_" + Millimetres(widthTenthsMm) + "x" + Millimetres(lengthTenthsMm) +
           "mm";
}

std::vector<PaperMedia> PapersAsMedia(const luma::host::LumauiClient& lumaui, HANDLE printer) {
    std::vector<PaperMedia> media;
    const auto papers = lumaui.Papers(printer);
    std::vector<std::uint8_t> sizes;
    const DWORD count = lumaui.Capability(printer, DC_PAPERSIZE, nullptr, &sizes);
    // Names and sizes are paired by index, so lists of different length would give papers wrong
    // sizes; the result is then empty.
    if (count == GDI_ERROR || count != papers.size()) return media;
    for (DWORD i = 0; i < count; ++i) {
        std::int32_t size[2];
        std::memcpy(size, sizes.data() + 8 * i, sizeof size);
        PaperMedia paper;
        paper.code = papers[i].code;
        paper.name = luma::ToUtf8(papers[i].name);
        paper.widthTenthsMm = size[0];
        paper.lengthTenthsMm = size[1];
        paper.pwgName = PwgMediaName(paper.name, size[0], size[1]);
        media.push_back(std::move(paper));
    }
    return media;
}

const PaperMedia* FindPaper(const std::vector<PaperMedia>& papers, const std::string& pwgName,
                            int widthHundredthsMm, int lengthHundredthsMm) {
    for (const auto& paper : papers)
        if (paper.pwgName == pwgName) return &paper;
    // A second pass, so that an exact name wins over an earlier paper of similar size. Against
    // 15800, a width of 15840 matches and 15860 does not. The returned pointer lives as long as
    // the caller's vector.
    for (const auto& paper : papers)
        if (std::abs(paper.widthTenthsMm * 10 - widthHundredthsMm) <= 50 &&
            std::abs(paper.lengthTenthsMm * 10 - lengthHundredthsMm) <= 50)
            return &paper;
    return nullptr;
}

}  // namespace luma::app
