// A PDF document's pages as page images for the printer, rendered by
// Poppler: each page at the size its placement gives it, drawn onto a white
// image of the whole page, so that nothing is scaled twice and a page at
// 304 dpi unscaled is rendered at 304 dpi.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "host/core/image_io.h"
#include "host/core/page_placement.h"

namespace poppler {
class document;
}

namespace luma::app {

struct PdfError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class PdfPages {
  public:
    // Throws PdfError with one line when the file is no PDF document Poppler
    // can read (damaged, cut short, locked by a password, without pages).
    explicit PdfPages(const std::filesystem::path& file);
    ~PdfPages();
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;

    int Count() const { return count_; }
    // Page `index` (from 0) in dots at `dpi`, as it shows (its /Rotate applied).
    SIZEL Size(int index, int dpi) const;
    // A white page of pageWidth × pageHeight dots with the part `placed.source`
    // of page `index` (in its dots at `dpi`) drawn at `placed.dest`. Throws
    // PdfError when the page cannot be rendered.
    luma::host::Image Render(int index, int dpi, const luma::host::Placement& placed,
                             long pageWidth, long pageHeight) const;

  private:
    std::unique_ptr<poppler::document> document_;
    int count_ = 0;
};

}  // namespace luma::app
