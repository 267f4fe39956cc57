// A photo as the host prints it: decoded, its colours converted to sRGB
// from its embedded profile, turned upright by its EXIF orientation. What
// was applied is kept so that the job can say so.
#pragma once

#include <filesystem>
#include <future>
#include <memory>
#include <string>

#include "host/core/image_io.h"
#include "host/core/page_placement.h"

namespace luma::host {

struct PhotoChoices {
    bool colorManagement = true;  // false: the pixels are taken as they are stored
};

struct Photo {
    Image image;
    int exifOrientation = 1;  // as the file said; already applied
    std::string profile;      // the description of the profile converted from; empty: none
    std::string warning;      // one line, empty when there is nothing to warn of
};

// Throws luma::Error as ReadImage does.
Photo ReadPhoto(const std::filesystem::path& path, const PhotoChoices& choices);

// A photo read in two steps: its file and header at once, so that its
// upright size is known, and its pixels on a thread of their own while the
// caller prepares the page; Take() waits for them. Both throw as ReadPhoto.
class PhotoReading {
  public:
    PhotoReading(const std::filesystem::path& path, const PhotoChoices& choices);
    ~PhotoReading();  // waits for the thread
    PhotoReading(const PhotoReading&) = delete;
    PhotoReading& operator=(const PhotoReading&) = delete;

    long UprightWidth() const { return width_; }
    long UprightHeight() const { return height_; }
    // Once.
    Photo Take();

  private:
    std::string name_;
    PhotoChoices choices_;
    // Where the thread reads and writes: fixed places.
    std::unique_ptr<ImageMetadata> metadata_;
    std::unique_ptr<ImageFile> file_;
    long width_ = 0;
    long height_ = 0;
    std::future<Image> pixels_;
};

// What was done to the photo, for the job's progress, e.g.
// "photo.jpg: EXIF orientation 6, Adobe RGB (1998) → sRGB, filled M portrait".
// `turned`: the page's orientation differs from the photo's, so it was
// printed turned by a quarter. `overStored`: the page took the photo's
// orientation although the printing preferences keep the other one.
std::string PhotoLine(const std::string& name, const Photo& photo, Scaling scaling,
                      const std::string& paper, bool landscape, bool turned,
                      bool overStored = false);

// A photo turned a quarter to lie on a page of the other orientation: a wide
// photo on an upright page has its top along the page's left edge.
Image TurnedForPage(const Image& image, bool pageLandscape);

}  // namespace luma::host
