/*
 * Converts an image's pixels in place to sRGB with Little CMS, using the ICC profile that came
 * with it. Each obstacle found before the transform exists returns a warning and leaves the pixels
 * as they were; after that point the conversion runs to its end and the result names the profile.
 * Library errors reach the warnings through a string attached to the Little CMS context.
 */
#include "host/core/color_profile.h"

#include <lcms2.h>

#include <array>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace luma::host {
namespace {

// Little CMS reports its errors to the context's handler: the first one is
// the reason given in the warning.
void KeepFirstError(cmsContext context, cmsUInt32Number, const char* text) {
    // The user data is the string given to cmsCreateContext.
    auto* reason = static_cast<std::string*>(cmsGetContextUserData(context));
    if (reason && reason->empty() && text) *reason = text;
}

struct ContextCloser {
    void operator()(cmsContext context) const { cmsDeleteContext(context); }
};
// Little CMS handles are plain void pointers, so the owning pointers are of void and the deleter's
// type tells a profile from a transform.
struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(static_cast<cmsHPROFILE>(profile)); }
};
struct TransformCloser {
    void operator()(void* transform) const {
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform));
    }
};

// Falls back to a general phrase when the profile has no description, so a successful conversion
// never reports an empty name.
std::string Description(cmsHPROFILE profile) {
    char text[256] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
    std::string description(text, strnlen(text, sizeof text));
    return description.empty() ? "the embedded profile" : description;
}

std::string Because(const std::string& reason) { return reason.empty() ? "" : " (" + reason + ")"; }

}  // namespace

ProfileConversion ConvertToSrgb(Image& image, std::span<const std::uint8_t> profile, bool grey) {
    ProfileConversion outcome;
    if (profile.empty()) return outcome;
    std::string reason;
    // The order of declarations matters: the profiles and the transform are destroyed before the
    // context they were made in, and the context before the string its handler writes to.
    std::unique_ptr<std::remove_pointer_t<cmsContext>, ContextCloser> context(
        cmsCreateContext(nullptr, &reason));
    if (!context) return {"", "no memory for the colour profile; taken as sRGB"};
    cmsSetLogErrorHandlerTHR(context.get(), KeepFirstError);
    std::unique_ptr<void, ProfileCloser> source(cmsOpenProfileFromMemTHR(
        context.get(), profile.data(), static_cast<cmsUInt32Number>(profile.size())));
    if (!source)
        return {"", "the embedded colour profile is damaged" + Because(reason) + "; taken as sRGB"};
    const cmsColorSpaceSignature space = cmsGetColorSpace(source.get());
    const bool greyProfile = space == cmsSigGrayData;
    // A grey profile is accepted only for a file with one channel. An RGB profile also passes for
    // a grey file, since its pixels are already stored as three equal channels.
    if (space != cmsSigRgbData && !(greyProfile && grey))
        return {"",
                "the embedded colour profile does not describe the image's colours; taken as sRGB"};
    // If this fails, no transform is tried and both failures end in the same warning below.
    std::unique_ptr<void, ProfileCloser> srgb(cmsCreate_sRGBProfileTHR(context.get()));
    std::unique_ptr<void, TransformCloser> transform(
        srgb ? cmsCreateTransformTHR(context.get(), source.get(),
                                     greyProfile ? TYPE_GRAY_8 : TYPE_BGR_8, srgb.get(), TYPE_BGR_8,
                                     INTENT_PERCEPTUAL, 0)
             : nullptr);
    if (!transform)
        return {"", "the embedded colour profile \"" + Description(source.get()) +
                        "\" cannot be used" + Because(reason) + "; taken as sRGB"};
    if (greyProfile) {
        // Every grey level once, then each pixel looked up by its level.
        std::array<std::uint8_t, 256> levels;
        for (int i = 0; i < 256; ++i) levels[i] = static_cast<std::uint8_t>(i);
        std::array<std::uint8_t, 256 * 3> bgr;
        cmsDoTransform(transform.get(), levels.data(), bgr.data(), 256);
        for (long y = 0; y < image.height; ++y) {
            std::uint8_t* p = image.Pixel(0, y);
            // The three channels are equal, so the middle byte stands for the level: level 200
            // copies the three bytes from index 600.
            for (long x = 0; x < image.width; ++x, p += 3)
                std::memcpy(p, &bgr[std::size_t{p[1]} * 3], 3);
        }
    } else {
        // One row without padding. Only width times 3 bytes are copied back, so any bytes beyond
        // the pixels of a row stay untouched.
        std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width) * 3);
        for (long y = 0; y < image.height; ++y) {
            cmsDoTransform(transform.get(), image.Pixel(0, y), row.data(),
                           static_cast<cmsUInt32Number>(image.width));
            std::memcpy(image.Pixel(0, y), row.data(), row.size());
        }
    }
    outcome.from = Description(source.get());
    return outcome;
}

}  // namespace luma::host
