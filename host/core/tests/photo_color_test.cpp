// Photos with an embedded colour profile reach the driver as sRGB, converted
// exactly as Little CMS converts them; damaged profiles are reported and
// ignored; colour management can be turned off.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstring>

#include "host/core/color_profile.h"
#include "host/core/photo_input.h"
#include "tests/support/photo_files.h"

namespace luma::host::testing {
namespace {

// Saturated and grey colours, every pixel different.
Image Colors() {
    // Column and row can each be read back from a pixel: blue is x * 6, at most 234, and green is
    // 255 - y * 10, at least 25, so neither wraps and no two pixels are equal. A larger image
    // would need smaller steps.
    Image image = MakeImage(40, 24);
    for (long y = 0; y < image.height; ++y)
        for (long x = 0; x < image.width; ++x) {
            std::uint8_t* p = image.Pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 6);
            p[1] = static_cast<std::uint8_t>(255 - y * 10);
            p[2] = static_cast<std::uint8_t>((x * 13 + y * 7) % 256);
        }
    return image;
}

// Little CMS's own conversion of `image` from `profile` to sRGB, pixel by
// pixel in red-green-blue order.
Image ConvertedByLittleCms(const Image& image, const Bytes& profile) {
    cmsHPROFILE from =
        cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    cmsHPROFILE to = cmsCreate_sRGBProfile();
    // Differences of zero are expected against this transform, so its intent, flags and 8-bit
    // formats matter: another choice here could round some channels differently.
    cmsHTRANSFORM transform =
        cmsCreateTransform(from, TYPE_RGB_8, to, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    Image out = MakeImage(image.width, image.height);
    for (long y = 0; y < image.height; ++y)
        for (long x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.Pixel(x, y);
            // Images hold blue first while TYPE_RGB_8 wants red first, so the channels are swapped
            // going in and swapped back coming out.
            const std::uint8_t rgb[3] = {p[2], p[1], p[0]};
            std::uint8_t converted[3];
            cmsDoTransform(transform, rgb, converted, 1);
            std::uint8_t* q = out.Pixel(x, y);
            q[0] = converted[2], q[1] = converted[1], q[2] = converted[0];
        }
    cmsDeleteTransform(transform);
    cmsCloseProfile(to);
    cmsCloseProfile(from);
    return out;
}

long Differing(const Image& a, const Image& b) {
    // Sizes that differ give -1, which fails a check for 0 as well as one for "more than", and
    // keeps the loop from reading outside the smaller image.
    if (a.width != b.width || a.height != b.height) return -1;
    long n = 0;
    // Counts pixels, not channels: a pixel wrong in all three bytes adds one.
    for (long y = 0; y < a.height; ++y)
        for (long x = 0; x < a.width; ++x) n += std::memcmp(a.Pixel(x, y), b.Pixel(x, y), 3) != 0;
    return n;
}

TEST(PhotoColor, AnEmbeddedWideGamutProfileIsConvertedAsLittleCmsConvertsIt) {
    TestFolder folder;
    const Image stored = Colors();
    const struct {
        const char* name;
        int curvePoints;  // a large profile takes several APP2 chunks in a JPEG
    } cases[] = {{"photo.png", 0}, {"photo.jpg", 0}, {"large.jpg", 20000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes profile = WideGamutProfile(c.curvePoints);
        if (c.curvePoints) {
            // A JPEG segment's length field allows 65533 bytes of data, and the chunk header takes
            // 14 of them, leaving 65519 for the profile. Above that it must be split, which is
            // what this case is there to exercise.
            ASSERT_GT(profile.size(), 65519u) << "more than one marker holds";
        }
        const auto path = folder.path / c.name;
        const bool png = std::string(c.name).ends_with(".png");
        WriteFile(path,
                  png ? PngFile(stored, {{}, profile, {}}) : JpegFile(stored, {{}, profile, {}}));
        // Read with colour management off, this gives the decoded pixels. The expected result is
        // computed from them and not from `stored`, because JPEG compression has already altered
        // the colours.
        const Photo asStored = ReadPhoto(path, {false});
        EXPECT_TRUE(asStored.profile.empty());
        // Only PNG is lossless, so only there must decoding give back the stored pixels exactly.
        if (png) {
            EXPECT_EQ(Differing(asStored.image, stored), 0);
        }
        const Photo photo = ReadPhoto(path, {});
        EXPECT_EQ(photo.profile, "Adobe RGB (1998)");
        EXPECT_EQ(photo.warning, "");
        const Image expected = ConvertedByLittleCms(asStored.image, profile);
        EXPECT_EQ(Differing(photo.image, expected), 0);
        // Guards the check above against passing with a conversion that does nothing: more than
        // 480 of the 960 pixels have to change.
        EXPECT_GT(Differing(photo.image, asStored.image), 40 * 24 / 2)
            << "the conversion changes most colours";
    }
}

TEST(PhotoColor, ADamagedProfileIsOneWarningAndThePhotoIsTakenAsSrgb) {
    TestFolder folder;
    const Image stored = Colors();
    Bytes cutShort = WideGamutProfile();
    // The beginning stays intact and the last two thirds are lost, so the damage is not in the
    // first bytes.
    cutShort.resize(cutShort.size() / 3);
    // Longer than the 128 bytes of an ICC header, so it is the content that is wrong and not a
    // header too short to read.
    Bytes noProfile(300, 0x5A);
    // One chunk of two: "ICC_PROFILE\0", sequence 1, count 2.
    Bytes lonelyChunk = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, 1, 2};
    const Bytes whole = WideGamutProfile();
    // 14 bytes of chunk header and 200 of profile. It goes in the third field of Embedded because
    // it already carries its own header, with a count promising a second chunk that never comes.
    lonelyChunk.insert(lonelyChunk.end(), whole.begin(), whole.begin() + 200);
    const struct {
        const char* what;
        Embedded embedded;
    } cases[] = {{"cut short", {{}, cutShort, {}}},
                 {"not a profile", {{}, noProfile, {}}},
                 {"a chunk missing", {{}, {}, {lonelyChunk}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = folder.path / "photo.jpg";
        WriteFile(path, JpegFile(stored, c.embedded));
        const Photo photo = ReadPhoto(path, {});
        EXPECT_TRUE(photo.profile.empty());
        // The start and the end of the warning are fixed and the reason between them may vary, but
        // it has to stay on one line and name the file without its folder.
        EXPECT_EQ(photo.warning.find('\n'), std::string::npos);
        EXPECT_TRUE(photo.warning.starts_with("photo.jpg: the embedded colour profile"))
            << photo.warning;
        EXPECT_TRUE(photo.warning.ends_with("; taken as sRGB")) << photo.warning;
        // Compared with an unmanaged read of the same file, since the JPEG's pixels are not those
        // of `stored`.
        EXPECT_EQ(Differing(photo.image, ReadPhoto(path, {false}).image), 0);
    }
}

TEST(PhotoColor, WithoutColorManagementThePixelsAreAsDecoded) {
    TestFolder folder;
    const Image stored = Colors();
    const auto path = folder.path / "photo.png";
    WriteFile(path, PngFile(stored, {{}, WideGamutProfile(), {}}));
    const Photo photo = ReadPhoto(path, {false});
    EXPECT_EQ(photo.profile, "");
    EXPECT_EQ(photo.warning, "");
    EXPECT_EQ(Differing(photo.image, stored), 0);
    // The file has no EXIF block, so nothing is turned either and the plain image reader must
    // agree.
    EXPECT_EQ(Differing(photo.image, ReadImage(path)), 0);
}

TEST(PhotoColor, APhotoWithoutAProfileIsTakenAsSrgb) {
    TestFolder folder;
    const Image stored = Colors();
    const auto path = folder.path / "photo.png";
    WriteFile(path, PngFile(stored, {}));
    const Photo photo = ReadPhoto(path, {});
    EXPECT_EQ(photo.profile, "");
    // Having no profile is normal and gives no warning, unlike having a damaged one.
    EXPECT_EQ(photo.warning, "");
    EXPECT_EQ(Differing(photo.image, stored), 0);
}

TEST(PhotoColor, AProfileOfAnotherColorSpaceIsNotApplied) {
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsUInt32Number size = 0;
    // Called without a buffer, this only reports the size needed; the second call writes the
    // bytes.
    cmsSaveProfileToMem(lab, nullptr, &size);
    Bytes profile(size);
    cmsSaveProfileToMem(lab, profile.data(), &size);
    cmsCloseProfile(lab);
    Image image = Colors();
    // ConvertToSrgb works in place, so the copy must be taken before the call.
    const Image before = image;
    const ProfileConversion outcome = ConvertToSrgb(image, profile, false);
    // An empty `from` says that no conversion took place; the warning tells why and the pixels
    // stay untouched.
    EXPECT_EQ(outcome.from, "");
    EXPECT_NE(outcome.warning.find("taken as sRGB"), std::string::npos) << outcome.warning;
    EXPECT_EQ(Differing(image, before), 0);
}

}  // namespace
}  // namespace luma::host::testing

namespace luma::host::testing {
namespace {

TEST(PhotoColor, AGreyProfileConvertsTheGreyLevelsOfAOneChannelPhoto) {
    cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
    cmsHPROFILE grey = cmsCreateGrayProfile(cmsD50_xyY(), linear);
    // The profile keeps its own copy of the curve, so this one can be freed at once.
    cmsFreeToneCurve(linear);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(grey, nullptr, &size);
    Bytes profile(size);
    cmsSaveProfileToMem(grey, profile.data(), &size);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform =
        cmsCreateTransform(grey, TYPE_GRAY_8, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
    Image levels = MakeImage(256, 1);
    // Every level from 0 to 255 appears once, with its three channels equal as in a decoded grey
    // photo.
    for (long x = 0; x < 256; ++x) std::memset(levels.Pixel(x, 0), static_cast<int>(x), 3);
    Image converted = levels;
    // The last argument marks the pixels as coming from a one-channel photo; the refusal further
    // down differs only in passing false.
    EXPECT_NE(ConvertToSrgb(converted, profile, true).from, "");
    long differing = 0;
    for (long x = 0; x < 256; ++x) {
        const std::uint8_t level = static_cast<std::uint8_t>(x);
        std::uint8_t rgb[3];
        cmsDoTransform(transform, &level, rgb, 1);
        const std::uint8_t* p = converted.Pixel(x, 0);
        // The image is blue first and `rgb` red first, hence the crossed indexes.
        differing += p[0] != rgb[2] || p[1] != rgb[1] || p[2] != rgb[0];
    }
    EXPECT_EQ(differing, 0);
    // Linear 64 is about a quarter of full light, which sRGB encodes near 137, so an unchanged 64
    // would mean that the profile was ignored.
    EXPECT_NE(converted.Pixel(64, 0)[1], 64) << "a linear grey is lighter in sRGB";
    // The same profile on a colour photo does not describe it.
    Image color = levels;
    const ProfileConversion refused = ConvertToSrgb(color, profile, false);
    EXPECT_EQ(refused.from, "");
    EXPECT_NE(refused.warning.find("taken as sRGB"), std::string::npos);
    cmsDeleteTransform(transform);
    cmsCloseProfile(srgb);
    cmsCloseProfile(grey);
}

}  // namespace
}  // namespace luma::host::testing
