// Font files and glyph images. The faces are looked for where Debian installs
// them and, failing that, through fontconfig.
#include "fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_TABLES_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <tuple>

#ifdef LUMA_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace luma::gdi::detail {

namespace {

// A face to load: `path` is tried first, and `family` with `bold` describes it to fontconfig when
// no file is there.
struct FaceFile {
    const char* path;
    const char* family;  // the family to ask fontconfig for, and to pick from a collection
    bool bold;
};

// The order is fixed: index = 2 for a CJK face plus 1 for bold. Fonts::Face computes it that way,
// and the constructor relies on each bold face following its regular one.
constexpr FaceFile kFaces[4] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVu Sans", false},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "DejaVu Sans", true},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "Noto Sans CJK JP", false},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", "Noto Sans CJK JP", true},
};

// An empty answer covers every failure: a build without fontconfig, no match, or a match of
// another family.
std::string FindWithFontconfig([[maybe_unused]] const FaceFile& file) {
#ifdef LUMA_HAVE_FONTCONFIG
    std::string found;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return found;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(file.family));
    FcPatternAddInteger(pattern, FC_WEIGHT, file.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    // fontconfig expects both substitutions to be applied to the pattern before FcFontMatch.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    if (match) {
        FcChar8* family = nullptr;
        FcChar8* path = nullptr;
        // fontconfig always answers something; only the asked-for family counts.
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
            std::string_view(reinterpret_cast<const char*>(family)) == file.family &&
            FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
            found = reinterpret_cast<const char*>(path);
        // The strings belong to the match, so `found` had to take its copy before this.
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
#else
    return {};
#endif
}

// `ppem` remembers the size last set on the face, 0 for none yet, which lets Face skip setting it
// again.
struct LoadedFace {
    FT_Face face = nullptr;
    int ppem = 0;
    bool synthetic = false;  // a regular face made bold
};

struct Fonts {
    FT_Library library = nullptr;
    LoadedFace faces[4];
    std::string error;
    // Keyed by CJK, bold, pixels per em and character. Map nodes do not move, so a pointer to a
    // glyph survives further insertions and ends only when the map is cleared.
    std::map<std::tuple<bool, bool, int, char32_t>, Glyph> glyphs;
    std::size_t cachedBytes = 0;

    Fonts() {
        if (FT_Init_FreeType(&library) != 0) {
            error = "the font library could not start";
            return;
        }
        for (int i = 0; i < 4; ++i) faces[i].face = Open(kFaces[i]);
        // Both regular faces are required: if either is missing, `error` stays set and GlyphOf
        // draws nothing, even for text the other face could show.
        for (int i : {0, 2}) {
            if (!faces[i].face) {
                error = std::string("font \"") + kFaces[i].family + "\" not found (" +
                        kFaces[i].path + ")";
                // Once per process, so that a picture without text is explained.
                std::fprintf(stderr, "luma-platform: %s; text is not drawn\n", error.c_str());
                return;
            }
        }
        for (int i : {1, 3}) {
            if (!faces[i].face) {
                // A missing bold face opens the regular file a second time, so it has its own size
                // state; the flag tells GlyphOf to embolden the outlines.
                faces[i].face = Open(kFaces[i - 1]);
                faces[i].synthetic = true;
            }
        }
    }

    FT_Face Open(const FaceFile& file) {
        std::string path = file.path;
        std::error_code ec;
        // The error_code overload keeps an unreadable path from throwing; it just leads on to
        // fontconfig.
        if (!std::filesystem::is_regular_file(path, ec)) path = FindWithFontconfig(file);
        if (path.empty()) return nullptr;
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) return nullptr;
        // A collection holds several faces; pick the one of the family.
        const long count = std::min<long>(face->num_faces, 64);
        // Face 0 is already open. Each round tests the current face before replacing it with the
        // next, so the last one opened is tested only after the loop.
        for (long index = 1; index < count; ++index) {
            if (face->family_name && std::string_view(face->family_name) == file.family) break;
            FT_Face next = nullptr;
            if (FT_New_Face(library, path.c_str(), index, &next) != 0) break;
            FT_Done_Face(face);
            face = next;
        }
        // No face of that family: the first one in the file is used rather than none.
        if (!face->family_name || std::string_view(face->family_name) != file.family) {
            FT_Done_Face(face);
            face = nullptr;
            if (FT_New_Face(library, path.c_str(), 0, &face) != 0) return nullptr;
        }
        return face;
    }

    // Picks the face and brings it to the wanted size. The face is shared, so that size lasts only
    // until a call with another style.
    LoadedFace* Face(const TextStyle& style) {
        LoadedFace& f = faces[(style.cjk ? 2 : 0) + (style.bold ? 1 : 0)];
        if (!f.face) return nullptr;
        if (f.ppem != style.ppem) {
            if (FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(style.ppem)) != 0)
                return nullptr;
            f.ppem = style.ppem;
        }
        return &f;
    }
};

Fonts& TheFonts() {
    // The first use loads the fonts, once per process; a failure is kept too and not retried.
    static Fonts fonts;
    return fonts;
}

// The cell of a Western face at `ppem`: what its Windows metrics say.
void WesternCell(int ppem, int* ascent, int* descent) {
    *ascent = ppem;
    *descent = 0;
    const LoadedFace& f = TheFonts().faces[0];
    if (!f.face) return;
    const double em = f.face->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f.face, FT_SFNT_OS2));
    double up = f.face->ascender, down = -f.face->descender;
    if (os2 && os2->version != 0xFFFF) {
        up = os2->usWinAscent;
        down = os2->usWinDescent;
    }
    *ascent = static_cast<int>(std::lround(up * ppem / em));
    *descent = static_cast<int>(std::lround(down * ppem / em));
}

// How far the Japanese face's glyphs reach, in ems: its ideographs and kana
// above the baseline, the descenders of its Latin letters and its brackets
// below.
struct Reach {
    double up = 0.88;
    double down = 0.25;
};

Reach MeasureReach(FT_Face face) {
    static constexpr std::u32string_view kTall =
        U"\u90e8\u6570\u7528\u7d19\u5370\u523a\u7e26\u6a2a\u30d0\u3088(";
    static constexpr std::u32string_view kLow = U"gjpqy(";
    Reach reach{0, 0};
    const double em = face->units_per_EM;
    auto extent = [&](char32_t c, bool above) {
        if (FT_Load_Char(face, c, FT_LOAD_NO_SCALE) != 0) return 0.0;
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        return (above ? m.horiBearingY : m.height - m.horiBearingY) / em;
    };
    for (char32_t c : kTall) reach.up = std::max(reach.up, extent(c, true));
    for (char32_t c : kLow) reach.down = std::max(reach.down, extent(c, false));
    return reach.up > 0 && reach.down > 0 ? reach : Reach{};
}

const Reach& JapaneseReach() {
    static const Reach reach = [] {
        const LoadedFace& f = TheFonts().faces[2];
        return f.face ? MeasureReach(f.face) : Reach{};
    }();
    return reach;
}

// The platform's Japanese dialog faces have a cell of one em, and their
// glyphs stay inside it. The face that stands in for them reaches further
// (its Latin descenders a quarter em below the baseline), so, as the
// platform's font mapper sizes a substitute to the height asked for, its
// glyphs get the largest size whose ideographs and descenders fit the cell:
// the template's lines keep their height and lose no descender or underline.
void FitJapanese(TextStyle& style, int cell) {
    const Reach& reach = JapaneseReach();
    auto below = [&](int p) { return static_cast<int>(std::ceil(reach.down * p - 1e-9)); };
    int ppem = std::min(style.ppem, cell);
    while (ppem > 1 && std::lround(reach.up * ppem) + below(ppem) > cell) --ppem;
    style.ppem = ppem;
    style.descent = std::min(below(ppem), cell);
    style.ascent = cell - style.descent;
}

}  // namespace

bool IsCjkCharacter(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool IsJapaneseFace(std::u16string_view face) {
    static constexpr std::u16string_view names[] = {
        u"MS UI Gothic", u"MS Gothic", u"MS PGothic", u"MS Mincho",    u"MS PMincho",
        u"Meiryo",       u"Meiryo UI", u"Yu Gothic",  u"Yu Gothic UI", u"MS UI Gothic"};
    // Names are compared exactly, including case.
    for (auto name : names)
        if (face == name) return true;
    // A face named in Japanese.
    for (char16_t c : face)
        if (IsCjkCharacter(c)) return true;
    return false;
}

std::u32string Decode(std::u16string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            // A surrogate without its partner becomes the replacement character, so the result
            // holds no surrogates.
            c = 0xFFFD;
        }
        out.push_back(c);
    }
    return out;
}

TextStyle StyleFor(const FontData& font, std::u16string_view text) {
    TextStyle style;
    const bool japaneseFace = IsJapaneseFace(font.face);
    style.cjk = japaneseFace;
    for (std::size_t i = 0; !style.cjk && i < text.size(); ++i) style.cjk = IsCjkCharacter(text[i]);
    style.bold = font.weight >= 600;
    style.underline = font.underline;
    // A negative height is the em, a positive one the whole cell.
    int cell = 0;
    if (font.height < 0) {
        style.ppem = std::min(-font.height, 1000);
    } else if (font.height > 0) {
        cell = std::min(font.height, 1000);
        if (japaneseFace) {
            style.ppem = cell;
        } else {
            int a = 0, d = 0;
            WesternCell(1000, &a, &d);
            style.ppem = a + d > 0 ? static_cast<int>(std::lround(cell * 1000.0 / (a + d))) : cell;
        }
    }
    style.ppem = std::clamp(style.ppem, 1, 1000);
    if (!japaneseFace) WesternCell(style.ppem, &style.ascent, &style.descent);
    // The Japanese faces' cell is one em.
    if (cell == 0) cell = japaneseFace ? style.ppem : style.ascent + style.descent;
    if (style.cjk) FitJapanese(style, cell);
    return style;
}

bool FontsAvailable(std::string* error) {
    std::lock_guard lock(Lock());
    Fonts& fonts = TheFonts();
    // `error` is written only on failure and may be null.
    if (!fonts.error.empty() && error) *error = fonts.error;
    return fonts.error.empty();
}

const Glyph* GlyphOf(const TextStyle& style, char32_t c) {
    Fonts& fonts = TheFonts();
    if (!fonts.error.empty()) return nullptr;
    const auto key = std::make_tuple(style.cjk, style.bold, style.ppem, c);
    if (auto it = fonts.glyphs.find(key); it != fonts.glyphs.end()) return &it->second;
    // Bounded: a text of many distinct characters at many sizes starts afresh.
    if (fonts.glyphs.size() > 20000 || fonts.cachedBytes > (64u << 20)) {
        fonts.glyphs.clear();
        fonts.cachedBytes = 0;
    }

    LoadedFace* face = fonts.Face(style);
    if (!face) return nullptr;
    if (FT_Get_Char_Index(face->face, c) == 0) {
        TextStyle other = style;
        other.cjk = !style.cjk;
        LoadedFace* alternative = fonts.Face(other);
        if (alternative && FT_Get_Char_Index(alternative->face, c) != 0) face = alternative;
    }
    Glyph glyph;
    // The Japanese face is drawn as its outlines lie: hinting would snap the
    // top strokes of its ideographs up out of the cell they were sized for.
    const FT_Int32 load = face == &fonts.faces[2] || face == &fonts.faces[3]
                              ? FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING
                              : FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL;
    if (FT_Load_Char(face->face, c, load) == 0) {
        FT_GlyphSlot slot = face->face->glyph;
        if (face->synthetic) FT_GlyphSlot_Embolden(slot);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 &&
            slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = static_cast<int>(slot->bitmap.width);
            glyph.rows = static_cast<int>(slot->bitmap.rows);
            glyph.coverage.resize(static_cast<std::size_t>(glyph.width) *
                                  static_cast<std::size_t>(glyph.rows));
            for (int y = 0; y < glyph.rows; ++y)
                for (int x = 0; x < glyph.width; ++x)
                    glyph.coverage[static_cast<std::size_t>(y * glyph.width + x)] =
                        slot->bitmap.buffer[y * slot->bitmap.pitch + x];
        }
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    }
    fonts.cachedBytes += glyph.coverage.size();
    return &fonts.glyphs.emplace(key, std::move(glyph)).first->second;
}

}  // namespace luma::gdi::detail

namespace luma::gdi {

// Lets code outside `detail` learn beforehand whether text will be drawn; the first call may load
// the fonts.
bool TextFontsAvailable(std::string* error) { return detail::FontsAvailable(error); }

}  // namespace luma::gdi
