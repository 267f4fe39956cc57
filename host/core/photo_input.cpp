#include "host/core/photo_input.h"

#include "host/core/color_profile.h"
#include "host/core/exif_orientation.h"
#include "host/core/image_metadata.h"

namespace luma::host {

Photo ReadPhoto(const std::filesystem::path& path, const PhotoChoices& choices) {
    ImageMetadata metadata;
    Photo photo;
    photo.image = ReadImage(path, &metadata);
    const std::string name = path.filename().string();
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
    if (metadata.damaged)
        photo.warning =
            name +
            ": the file is damaged (cut short or corrupt); what could be read of it is on the page";
    photo.exifOrientation = ExifOrientationOf(metadata.exif);
    if (photo.exifOrientation != 1) photo.image = Upright(photo.image, photo.exifOrientation);
    return photo;
}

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

Image TurnedForPage(const Image& image, bool pageLandscape) {
    // A quarter turn clockwise is what orientation 6 undoes; anticlockwise, 8.
    return Upright(image, pageLandscape ? 6 : 8);
}

}  // namespace luma::host
