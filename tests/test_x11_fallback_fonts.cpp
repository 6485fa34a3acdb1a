// Characters the face for "Segoe UI" lacks come from the font fontconfig
// ranks first among those that have them. The reference here is found by the
// test itself (fontconfig's sorted list for the face, first font whose
// character set has the character) and rendered by the test through FreeType
// at the same size; nothing depends on which family the face turned out to be.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_LCD_FILTER_H

#include "glsurface/glsurface.h"
#include "platform/fonts.h"
#include "platform/window.h"
#include "platform/x11/fallback_fonts.h"
#include "support/frame_test.h"
#include "text/atlas_wipes.h"

namespace {

using glsurface::FrameImage;
using glsurface::GlyphMetrics;
using glsurface::PlatformFont;
using glsurface::PlatformSurface;
using glsurface::StreamWriter;
namespace platform = glsurface::platform;

struct Script {
    const char* name;
    std::u16string text;
};

// Latin comes from the face itself, as before there were fallback fonts.
const Script kScripts[] = {
    {"Latin", u"Agé"},
    {"Han", u"東京都"},
    {"Hangul", u"서울특별시"},
    {"Kana", u"ひらがな"},
    {"Thai", u"กรุงเทพ"},
    {"Devanagari", u"हिन्दी"},
    {"Ethiopic", u"ሀለሐ"},
    {"Arabic", u"\u0633\u0644\u0627\u0645"},
    {"Hebrew", u"\u05E9\u05DC\u05D5\u05DD"},
};

// Unassigned and private-use code points: no installed font maps them.
const std::uint32_t kInNoFont[] = {0x0378, 0xE000};

constexpr std::int32_t kRasterSize = 26;

// ---- the test's own reference: fontconfig and FreeType, called directly ----

struct FontFileRef {
    std::string path;
    int index = 0;
};

// fontconfig's list for the face, best first.
FcFontSet* sortedFonts(bool bold) {
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>("Segoe UI"));
    FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(nullptr, p, FcFalse, nullptr, &result);
    FcPatternDestroy(p);
    return set;
}

FontFileRef fileOf(const FcPattern* font) {
    FontFileRef ref;
    FcChar8* path = nullptr;
    FcPatternGetString(font, FC_FILE, 0, &path);
    ref.path = path ? reinterpret_cast<const char*>(path) : "";
    FcPatternGetInteger(font, FC_INDEX, 0, &ref.index);
    return ref;
}

// The first outline font of the list with the character; the first font of
// the list (the face itself) when none has it.
FontFileRef fontFor(bool bold, std::uint32_t c, bool* found = nullptr) {
    FcFontSet* set = sortedFonts(bold);
    EXPECT_NE(set, nullptr);
    FontFileRef ref;
    if (found) *found = false;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcCharSet* charset = nullptr;
        FcBool outline = FcFalse;
        if (FcPatternGetBool(set->fonts[i], FC_OUTLINE, 0, &outline) != FcResultMatch || !outline) continue;
        if (ref.path.empty()) ref = fileOf(set->fonts[i]);  // the face itself
        if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &charset) == FcResultMatch &&
            FcCharSetHasChar(charset, c)) {
            ref = fileOf(set->fonts[i]);
            if (found) *found = true;
            break;
        }
    }
    if (set) FcFontSetDestroy(set);
    return ref;
}

// An LCD rendering, cropped to its non-zero coverage (RGB rows).
struct Rendering {
    int width = 0, height = 0;  // of the crop
    int left = 0, top = 0;      // crop's upper-left corner from the pen on the baseline (y up)
    std::vector<std::uint8_t> rgb;
    float referenceAdvance = 0;  // at 512 pixels, rounded, per pixel of font size (FreeType's only)
};

class FreeType {
public:
    FreeType() {
        FT_Init_FreeType(&library_);
        FT_Library_SetLcdFilter(library_, FT_LCD_FILTER_DEFAULT);
    }
    ~FreeType() { FT_Done_FreeType(library_); }

    // Glyph `index` (or the glyph of `c` when index < 0) of the file at `size` pixels.
    Rendering render(const FontFileRef& file, std::uint32_t c, int size, long index = -1) {
        Rendering r;
        FT_Face face = nullptr;
        if (FT_New_Face(library_, file.path.c_str(), file.index, &face) != 0) {
            ADD_FAILURE() << "cannot open " << file.path;
            return r;
        }
        const FT_UInt glyph = index >= 0 ? static_cast<FT_UInt>(index) : FT_Get_Char_Index(face, c);
        FT_Set_Pixel_Sizes(face, 0, 512);
        FT_Fixed advance = 0;
        FT_Get_Advance(face, glyph, FT_LOAD_NO_HINTING, &advance);
        r.referenceAdvance = static_cast<float>(std::lround(advance / 65536.0)) / 512.0f;
        FT_Set_Pixel_Sizes(face, 0, size);
        if (FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_LCD | FT_LOAD_NO_BITMAP) == 0 &&
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_LCD) == 0) {
            crop(face->glyph, r);
        }
        FT_Done_Face(face);
        return r;
    }

private:
    static void crop(FT_GlyphSlot slot, Rendering& r) {
        const FT_Bitmap& b = slot->bitmap;
        const int w = static_cast<int>(b.width / 3), h = static_cast<int>(b.rows);
        int x0 = w, y0 = h, x1 = 0, y1 = 0;
        auto at = [&](int x, int y, int ch) { return b.buffer[y * b.pitch + 3 * x + ch]; };
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if ((at(x, y, 0) | at(x, y, 1) | at(x, y, 2)) == 0) continue;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
            }
        }
        if (x1 <= x0) return;
        r.width = x1 - x0, r.height = y1 - y0;
        r.left = slot->bitmap_left + x0;
        r.top = slot->bitmap_top - y0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                for (int ch = 0; ch < 3; ++ch) r.rgb.push_back(at(x, y, ch));
            }
        }
    }

    FT_Library library_ = nullptr;
};

std::string describe(std::uint32_t c) {
    char s[16];
    std::snprintf(s, sizeof s, "U+%04X", c);
    return s;
}

// ---- through the font seam ----

class FallbackSeam : public ::testing::Test {
protected:
    void SetUp() override {
        surface_ = platform::createSurfaceWindow(0, 8, 8, false, glsurface::SurfaceKind::Software);
        ASSERT_NE(surface_, nullptr);
    }
    void TearDown() override { platform::releaseSurfaceObjects(surface_, fonts_.data(), fonts_.size()); }

    PlatformFont* font(bool bold) {
        glsurface::FontMetrics unused;
        fonts_.push_back(platform::createFont(*surface_, kRasterSize, bold, unused));
        return fonts_.back();
    }

    // What the seam draws for c: the bitmap inside its margin, as a Rendering.
    Rendering drawn(PlatformFont* f, std::uint32_t c) {
        Rendering r;
        GlyphMetrics m;
        EXPECT_TRUE(platform::glyphMetrics(*surface_, f, c, glsurface::kAtlasEdge, m));
        const int w = static_cast<int>(m.inkWidth) + 2, h = static_cast<int>(m.inkHeight) + 2;
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
        EXPECT_TRUE(platform::drawGlyph(*surface_, f, c, glsurface::kAtlasEdge, m, w, h, rgb.data()));
        r.width = w - 2, r.height = h - 2, r.left = m.inkLeft, r.top = m.inkTop;
        for (int y = 1; y < h - 1; ++y) {
            r.rgb.insert(r.rgb.end(), rgb.begin() + (y * w + 1) * 3, rgb.begin() + (y * w + w - 1) * 3);
        }
        return r;
    }

    PlatformSurface* surface_ = nullptr;
    std::vector<PlatformFont*> fonts_;
    FreeType freeType_;
};

::testing::AssertionResult sameRendering(const Rendering& a, const Rendering& b) {
    if (a.width == b.width && a.height == b.height && a.left == b.left && a.top == b.top && a.rgb == b.rgb) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << a.width << "x" << a.height << " at (" << a.left << ", " << a.top
                                         << ") against " << b.width << "x" << b.height << " at (" << b.left << ", "
                                         << b.top << ")" << (a.rgb == b.rgb ? "" : ", coverage differs");
}

TEST_F(FallbackSeam, EachCharacterIsTheGlyphOfTheFirstFontThatHasIt) {
    for (bool bold : {false, true}) {
        PlatformFont* f = font(bold);
        ASSERT_NE(f, nullptr);
        const Rendering missing = freeType_.render(fontFor(bold, 0xE000), 0, kRasterSize, 0);
        ASSERT_GT(missing.width, 0) << "the face's missing glyph has ink";
        for (const Script& script : kScripts) {
            for (char16_t unit : script.text) {
                SCOPED_TRACE(std::string(script.name) + " " + describe(unit) + (bold ? " bold" : " regular"));
                bool found = false;
                const FontFileRef file = fontFor(bold, unit, &found);
                ASSERT_TRUE(found) << "no installed font has it (scripts/install-deps.sh installs them)";
                const Rendering expected = freeType_.render(file, unit, kRasterSize);
                const Rendering actual = drawn(f, unit);
                EXPECT_TRUE(sameRendering(actual, expected)) << "from " << file.path;
                EXPECT_FALSE(sameRendering(actual, missing)) << "the missing glyph was drawn";
                std::int32_t advance = 0;
                ASSERT_TRUE(platform::referenceAdvance(*surface_, bold, unit, advance));
                EXPECT_EQ(static_cast<float>(advance) / 512.0f, expected.referenceAdvance);
            }
        }
    }
}

TEST_F(FallbackSeam, ACharacterNoFontHasIsTheFacesMissingGlyph) {
    PlatformFont* f = font(false);
    ASSERT_NE(f, nullptr);
    for (std::uint32_t c : kInNoFont) {
        SCOPED_TRACE(describe(c));
        bool found = true;
        const FontFileRef face = fontFor(false, c, &found);
        ASSERT_FALSE(found) << "an installed font maps it: pick another code point";
        EXPECT_TRUE(sameRendering(drawn(f, c), freeType_.render(face, c, kRasterSize, 0)));
    }
}

TEST(FallbackList, IsSortedOncePerWeight) {
    // Made by the first code unit the face lacks; reported for the record.
    EXPECT_NE(glsurface::x11::fallbackFile(false, 0x6771), nullptr);
    EXPECT_NE(glsurface::x11::fallbackFile(true, 0x6771), nullptr);
    const double regular = glsurface::x11::fallbackSortSeconds(false);
    const double bold = glsurface::x11::fallbackSortSeconds(true);
    EXPECT_GT(regular, 0.0);
    EXPECT_GT(bold, 0.0);
    std::printf("fontconfig sort: regular %.2f ms, bold %.2f ms\n", regular * 1e3, bold * 1e3);
    // Asking again sorts nothing.
    glsurface::x11::fallbackFile(false, 0xAC00);
    EXPECT_EQ(glsurface::x11::fallbackSortSeconds(false), regular);
}

// ---- through the public calls, on both renderers ----

using FallbackFrames = glsurface::test::RendererTest;

TEST(FallbackMeasure, WidthIsTheSumOfTheFallbackFontsAdvances) {
    FreeType freeType;
    for (bool bold : {false, true}) {
        for (const Script& script : kScripts) {
            SCOPED_TRACE(std::string(script.name) + (bold ? " bold" : " regular"));
            float sum = 0.0f;  // in the order the library adds
            for (char16_t unit : script.text) sum = sum + freeType.render(fontFor(bold, unit), unit, 8).referenceAdvance;
            const float fontSize = 19.0f;
            const float measured = gpu_measure_text(reinterpret_cast<const std::uint16_t*>(script.text.data()),
                                                    static_cast<std::int32_t>(script.text.size()), fontSize,
                                                    bold ? glsurface::kTextBold : 0);
            EXPECT_EQ(measured, sum * fontSize);
        }
    }
}

// The ink of one character drawn alone, white on black, as RGB rows cropped
// to what is not black.
Rendering frameInk(char16_t unit) {
    StreamWriter w;
    w.clippedText(0, 0, 96, 64, 30, 0xFFFFFF, static_cast<float>(kRasterSize), 0, std::u16string(1, unit));
    const FrameImage image = glsurface::test::render(w, 96, 64);
    int x0 = image.width, y0 = image.height, x1 = 0, y1 = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (glsurface::test::rgbAt(image, x, y) == 0) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
        }
    }
    Rendering r;
    if (x1 <= x0) return r;
    r.width = x1 - x0, r.height = y1 - y0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t p = glsurface::test::rgbAt(image, x, y);
            r.rgb.push_back(static_cast<std::uint8_t>(p >> 16));
            r.rgb.push_back(static_cast<std::uint8_t>(p >> 8));
            r.rgb.push_back(static_cast<std::uint8_t>(p));
        }
    }
    return r;
}

// The largest channel difference of two crops laid over each other with
// their upper-left corners `dx`, `dy` apart (texels outside a crop count as
// black); -1 when their sizes differ by more than a texel.
int largestDifference(const Rendering& a, const Rendering& b) {
    if (std::abs(a.width - b.width) > 1 || std::abs(a.height - b.height) > 1) return -1;
    int best = 256;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            int worst = 0;
            for (int y = std::min(0, dy); y < std::max(a.height, b.height + dy); ++y) {
                for (int x = std::min(0, dx); x < std::max(a.width, b.width + dx); ++x) {
                    for (int ch = 0; ch < 3; ++ch) {
                        const bool inA = x >= 0 && y >= 0 && x < a.width && y < a.height;
                        const int bx = x - dx, by = y - dy;
                        const bool inB = bx >= 0 && by >= 0 && bx < b.width && by < b.height;
                        const int va = inA ? a.rgb[(y * a.width + x) * 3 + ch] : 0;
                        const int vb = inB ? b.rgb[(by * b.width + bx) * 3 + ch] : 0;
                        worst = std::max(worst, std::abs(va - vb));
                    }
                }
            }
            best = std::min(best, worst);
        }
    }
    return best;
}

// Drawn by the renderer, each character shows the fallback font's glyph
// (white on black: the pixels are its coverage, give or take the blend's
// rounding of the faintest texels) and not the face's missing glyph.
TEST_P(FallbackFrames, EachCharacterShowsTheFallbackGlyph) {
    FreeType freeType;
    const Rendering missing = freeType.render(fontFor(false, 0xE000), 0, kRasterSize, 0);
    for (const Script& script : kScripts) {
        for (char16_t unit : script.text) {
            SCOPED_TRACE(std::string(script.name) + " " + describe(unit));
            const Rendering expected = freeType.render(fontFor(false, unit), unit, kRasterSize);
            const Rendering drawn = frameInk(unit);
            const int difference = largestDifference(drawn, expected);
            EXPECT_GE(difference, 0) << "ink " << drawn.width << "x" << drawn.height << ", the font's "
                                     << expected.width << "x" << expected.height;
            EXPECT_LE(difference, 2);
            const int fromMissing = largestDifference(drawn, missing);
            EXPECT_TRUE(fromMissing < 0 || fromMissing > 32) << "looks like the missing glyph";
        }
    }
    for (std::uint32_t c : kInNoFont) {
        SCOPED_TRACE(describe(c));
        const int difference = largestDifference(frameInk(static_cast<char16_t>(c)), missing);
        EXPECT_GE(difference, 0);
        EXPECT_LE(difference, 2);
    }
}

GLSURFACE_ON_BOTH_RENDERERS(FallbackFrames);

}  // namespace
