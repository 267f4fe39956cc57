// print-scaling as IPP defines it (PWG 5100.16), placed on the job's page:
//   auto      fill for a photo on borderless paper, fit for everything else
//             (a document's page, a raster, a photo on paper with margins)
//   auto-fit  fit what is larger than the printable area, the rest unscaled
//   fill      cover the printable area, the overflow cut off evenly
//   fit       all of it, as large as the printable area allows, centred
//   none      unscaled (one dot of content a dot of the 304-dpi page),
//             centred, cut off at the printable area
// The printable area is the page less the media's margins. `lumetra print`'s
// --scaling fit|fill is the same fit and fill on the whole page.
#pragma once

#include <pappl/pappl.h>

#include "host/core/page_placement.h"

namespace luma::app {

enum class Content { Photo, Page };

enum class Placing { Fit, Fill, None };

// The page's printable area in dots: the page less the media's margins
// (hundredths of a millimetre) at `dpi`.
RECTL PrintableArea(long pageWidth, long pageHeight, const pappl_media_col_t& media, int dpi);

// What print-scaling asks of content of cw × ch dots in that area.
Placing PlacingFor(pappl_scaling_t scaling, Content content, bool borderless, long cw, long ch,
                   const RECTL& area);

// Where content of cw × ch dots lands: the part of it drawn and where on the
// page. Fit and fill in an area that is the whole page are `lumetra print`'s.
luma::host::Placement PlaceInArea(long cw, long ch, const RECTL& area, Placing placing);

// Margins all zero.
bool IsBorderless(const pappl_media_col_t& media);

// The job's dots per inch: its printer-resolution (304, the model's only one).
int ResolutionOf(const pappl_pr_options_t& options);

// All of the above for a job: content of cw × ch dots on its page of
// `page` dots, with its media, print-scaling and resolution.
luma::host::Placement PlaceForJob(const pappl_pr_options_t& options, Content content, long cw,
                                  long ch, SIZEL page);

}  // namespace luma::app
