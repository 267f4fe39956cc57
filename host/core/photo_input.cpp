/*
 * Reads an image file and makes it the upright photo the host prints, converted to sRGB when
 * colour management is chosen. ReadPhoto does this in one call. PhotoReading splits it: the
 * constructor gives the dimensions and starts decoding on another thread, and Take waits for the
 * pixels. Both end in Finish, which applies the metadata to the decoded image.
 */
#include "host/core/photo_input.h"

#include "host/core/color_profile.h"
#include "host/core/exif_orientation.h"
#include "host/core/image_metadata.h"

namespace luma::host {

namespace {

// The pixels made into the photo the host prints.
Photo Finish(Image image, const ImageMetadata& metadata, const std::string& name,
             const PhotoChoices& choices) {
    Photo photo;
    photo.image = std::move(image);
    if (choices.colorManagement) {
        if (!metadata.profileRefused.empty()) {
            photo.warning = name + ": the embedded colour profile is damaged (" +
                            metadata.profileRefused + "); taken as sRGB";
        } else {
            ProfileConversion conversion =
                ConvertToSrgb(photo.image, metadata.iccProfile, metadata.grey);
            photo.profile = conversion.from;
            if (!conversion.warning.empty()) photo.warning = name + ": " + conversion.warning;
        }
    }
    // There is room for one warning, so damage to the file replaces any about its colours.
    if (metadata.damaged)
        photo.warning =
            name +
            ": the file is damaged (cut short or corrupt); what could be read of it is on the page";
    photo.exifOrientation = ExifOrientationOf(metadata.exif);
    if (photo.exifOrientation != 1) photo.image = Upright(photo.image, photo.exifOrientation);
    return photo;
}

}  // namespace

Photo ReadPhoto(const std::filesystem::path& path, const PhotoChoices& choices) {
    ImageMetadata metadata;
    const ImageFile file(path, &metadata);
    return Finish(file.Decode(), metadata, path.filename().string(), choices);
}

PhotoReading::PhotoReading(const std::filesystem::path& path, const PhotoChoices& choices)
    : name_(path.filename().string()),
      choices_(choices),
      metadata_(std::make_unique<ImageMetadata>()),
      file_(std::make_unique<ImageFile>(path, metadata_.get())) {
    // Orientations 5 to 8 swap the sides, so a 4000 × 3000 image with orientation 6 is announced
    // as 3000 × 4000, matching what Take returns later.
    const bool swapped = ExifOrientationOf(metadata_->exif) >= 5;
    width_ = swapped ? file_->Header().height : file_->Header().width;
    height_ = swapped ? file_->Header().width : file_->Header().height;
    pixels_ = std::async(std::launch::async, [file = file_.get()] { return file->Decode(); });
}

PhotoReading::~PhotoReading() {
    // The decoding task holds a bare pointer to file_, so it must end before the members go. After
    // Take the future is no longer valid and there is nothing to wait for.
    if (pixels_.valid()) pixels_.wait();
}

// Call this once, as get() empties the future. An exception thrown while decoding comes out here.
Photo PhotoReading::Take() { return Finish(pixels_.get(), *metadata_, name_, choices_); }

std::string PhotoLine(const std::string& name, const Photo& photo, Scaling scaling,
                      const std::string& paper, bool landscape, bool turned, bool overStored) {
    std::string line = name + ": ";
    if (photo.exifOrientation != 1)
        line += "EXIF orientation " + std::to_string(photo.exifOrientation) + ", ";
    if (!photo.profile.empty()) line += photo.profile + " \u2192 sRGB, ";
    line += scaling == Scaling::Fill ? "filled " : "fitted ";
    line += paper + (landscape ? " landscape" : " portrait");
    if (overStored)
        line += std::string(", the photo's orientation rather than the stored ") +
                (landscape ? "portrait" : "landscape");
    if (turned) line += ", turned a quarter";
    return line;
}

// Turns without checking the proportions; TurnsOnto tells whether a turn is needed.
Image TurnedForPage(const Image& image, bool pageLandscape) {
    // A quarter turn clockwise is what orientation 6 undoes; anticlockwise, 8.
    return Upright(image, pageLandscape ? 6 : 8);
}

}  // namespace luma::host
