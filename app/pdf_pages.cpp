/*
 * Opens a PDF with Poppler and turns its pages into images in printer dots. The constructor loads
 * the file and fixes the page count, throwing for a file that cannot be used, so Size and Render
 * work on an open document. Size gives a page's extent in dots at a resolution, and the placement
 * given to Render must be expressed in those same dots. Render turns the placement into a Poppler
 * resolution and a window, then copies the pixels onto the sheet.
 */
#include "pdf_pages.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace luma::app {
namespace {

// Poppler's complaints about a document go nowhere: its faults are reported
// once, as the job's message.
void Quiet(const std::string&, void*) {}

std::unique_ptr<poppler::page> PageAt(const poppler::document& document, int index) {
    std::unique_ptr<poppler::page> page(document.create_page(index));
    if (!page) throw PdfError("page " + std::to_string(index + 1) + " of the PDF cannot be read");
    return page;
}

// Landscape and seascape are the quarter turns, which exchange width and height. An upside-down
// page keeps its sides, so it does not count as turned.
bool Turned(const poppler::page& page) {
    return page.orientation() == poppler::page::landscape ||
           page.orientation() == poppler::page::seascape;
}

}  // namespace

PdfPages::PdfPages(const std::filesystem::path& file) {
    poppler::set_debug_error_function(&Quiet, nullptr);
    document_.reset(poppler::document::load_from_file(file.string()));
    if (!document_)
        throw PdfError("the document is not a PDF that can be read (damaged or cut short)");
    if (document_->is_locked()) throw PdfError("the PDF is locked with a password");
    count_ = document_->pages();
    if (count_ < 1) throw PdfError("the PDF has no pages");
}

PdfPages::~PdfPages() = default;

SIZEL PdfPages::Size(int index, int dpi) const {
    const auto page = PageAt(*document_, index);
    const poppler::rectf box = page->page_rect(poppler::crop_box);
    // PDF boxes are measured in points, 72 to the inch: a box 432 points wide at 304 dpi gives 432
    // * 304 / 72 = 1824 dots.
    LONG w = static_cast<LONG>(std::lround(box.width() * dpi / 72.0));
    LONG h = static_cast<LONG>(std::lround(box.height() * dpi / 72.0));
    // The crop box is that of the page before its rotation, so a page shown on its side needs its
    // sides exchanged.
    if (Turned(*page)) std::swap(w, h);
    if (w < 1 || h < 1)
        throw PdfError("page " + std::to_string(index + 1) + " of the PDF is empty");
    return SIZEL{w, h};
}

luma::host::Image PdfPages::Render(int index, int dpi, const luma::host::Placement& placed,
                                   long pageWidth, long pageHeight) const {
    const auto page = PageAt(*document_, index);
    luma::host::Image sheet = luma::host::MakeImage(pageWidth, pageHeight);
    // The part of the page on the sheet, clipped to the sheet.
    const LONG left = std::max<LONG>(placed.dest.left, 0);
    const LONG top = std::max<LONG>(placed.dest.top, 0);
    const LONG right = std::min<LONG>(placed.dest.right, static_cast<LONG>(pageWidth));
    const LONG bottom = std::min<LONG>(placed.dest.bottom, static_cast<LONG>(pageHeight));
    const long sw = placed.source.right - placed.source.left;
    const long dw = placed.dest.right - placed.dest.left;
    // A placement wholly off the sheet, or without width, gives the sheet with nothing drawn.
    // Leaving here also keeps sw from being zero in the division below.
    if (right <= left || bottom <= top || sw <= 0 || dw <= 0) return sheet;
    // One resolution for both directions: the placement keeps proportions.
    const double scale = static_cast<double>(dw) / static_cast<double>(sw);
    // Poppler scales by resolution: 1824 source dots placed on 912 give a scale of 0.5, so a 304
    // dpi page is rendered at 152 dpi.
    const double resolution = dpi * scale;
    // The window starts at the scaled source corner plus whatever the sheet's edge cut off. With
    // source.left 100, scale 0.5 and dest.left -20, left is 0 and x is 50 + 20 = 70.
    const int x =
        static_cast<int>(std::lround(placed.source.left * scale)) + (left - placed.dest.left);
    const int y =
        static_cast<int>(std::lround(placed.source.top * scale)) + (top - placed.dest.top);
    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
    renderer.set_image_format(poppler::image::format_argb32);
    renderer.set_paper_color(0xffffffff);
    const poppler::image drawn =
        renderer.render_page(page.get(), resolution, resolution, x, y, right - left, bottom - top);
    if (!drawn.is_valid() || drawn.format() != poppler::image::format_argb32)
        throw PdfError("page " + std::to_string(index + 1) + " of the PDF cannot be rendered");
    // Each pixel one 32-bit 0xAARRGGBB on an opaque white paper.
    const long w = std::min<long>(drawn.width(), right - left);
    const long h = std::min<long>(drawn.height(), bottom - top);
    for (long row = 0; row < h; ++row) {
        // Rows are stepped by bytes_per_row, not by width times four, because an image row may be
        // longer than its pixels.
        const char* from = drawn.const_data() + row * drawn.bytes_per_row();
        std::uint8_t* to = sheet.Pixel(left, top + row);
        for (long col = 0; col < w; ++col, from += 4, to += 3) {
            std::uint32_t argb;
            std::memcpy(&argb, from, sizeof argb);
            // Read as a whole integer, the pixel has blue in its lowest byte, and the sheet takes
            // blue, green, red: 0xFF112233 is stored as 33 22 11. The alpha byte is dropped.
            to[0] = static_cast<std::uint8_t>(argb);
            to[1] = static_cast<std::uint8_t>(argb >> 8);
            to[2] = static_cast<std::uint8_t>(argb >> 16);
        }
    }
    return sheet;
}

}  // namespace luma::app
