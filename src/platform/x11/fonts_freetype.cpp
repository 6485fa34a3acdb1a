// The font half of the platform seam on Linux: fonts are FreeType faces of
// the file fontconfig picks for "Segoe UI", glyphs are rendered with
// FreeType's LCD (per-channel) renderer.
//
// Choices made here:
// - Each surface opens the font file once per weight (one FT_Face, one
//   mapping of the file); each raster size is an FT_Size object of that
//   face, activated before use, so a font costs a size object, not a face.
// - Ascent and descent are the face's scaled ascender and descender at the
//   raster size, each rounded up to whole pixels.
// - Glyphs are hinted with the font's own hinter for an LCD target
//   (FT_LOAD_TARGET_LCD) and rendered with FT_RENDER_MODE_LCD; embedded
//   bitmaps are skipped so that every glyph has an outline to measure.
// - A character the face does not map is measured and drawn as the face's
//   default glyph (glyph 0), as the Windows renderer does, in the raster
//   fonts and the reference fonts alike.
// - The ink box is the inked part of the rendered bitmap (the LCD renderer
//   pads its bitmaps for the filter; the padding is left out), so it is the
//   smallest box around what is drawn and the bitmap fills it exactly.
// - Reference advances are the unhinted advances at 512 pixels, rounded to
//   the nearest pixel.
// - Only glyphs whose bitmap could be placed (the caller's largest edge) are
//   rendered. For larger ones, and for raster sizes FreeType cannot scale to,
//   the ink box comes from the outline's control box; it is then wider or
//   higher than the caller can place, so the glyph is never asked to be drawn.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_SIZES_H

#include "platform/fonts.h"
#include "platform/x11/font_files.h"
#include "platform/x11/freetype_library.h"
#include "platform/x11/glyph_coverage.h"
#include "platform/x11/platform_surface.h"
#include "util/numeric.h"

namespace glsurface {
namespace x11 {

// One opened font file (one FT_Face, one mapping of the file) shared by every
// font of a weight on a surface; each font is an FT_Size of it. The face's
// glyph slot is shared too, so the record remembers which font's rendering it
// holds. Counted: the font context holds one reference and each font one, so
// the face outlives the context while fonts of it remain (the surface
// releases the context before its fonts).
struct SharedFace {
    FT_Face face = nullptr;
    FT_Library library = nullptr;           // the reference the face holds
    int references = 1;
    const PlatformFont* renderedBy = nullptr;  // whose rendering the glyph slot holds; null: none
    std::uint32_t renderedCodeUnit = 0;
    InkBox renderedInk;                     // the inked part of that bitmap: the ink box
};

// The per-surface font state: its own FreeType library and the face of each
// weight (opened at the first font of the weight).
struct FontContext {
    FT_Library library = nullptr;  // one reference; each shared face holds another
    SharedFace* faces[2] = {nullptr, nullptr};  // regular, bold
};

}  // namespace x11

// One weight at an em height of `rasterSize` pixels: a size object of the
// weight's shared face.
struct PlatformFont {
    x11::SharedFace* shared = nullptr;
    FT_Size size = nullptr;  // null when the face cannot be scaled to rasterSize
    std::int32_t rasterSize = 1;
    bool scaled = false;     // `size` is set to rasterSize; else only unscaled metrics
};

namespace x11 {

namespace {

// FreeType silently clamps pixel sizes above this; larger fonts are measured
// from unscaled outlines instead.
constexpr std::int32_t kMaxScaledSize = 0xFFFF;

constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LCD | FT_LOAD_NO_BITMAP;

// The pixel box a rendering of an outline would cover, from its control box
// in pixels: rounded outwards, plus one pixel on each side for the LCD filter.
struct PixelBox {
    double left = 0, top = 0, width = 0, height = 0;
};

PixelBox boxFromCbox(double xMin, double yMin, double xMax, double yMax) {
    PixelBox box;
    box.left = std::floor(xMin) - 1.0;
    box.top = std::ceil(yMax);
    box.width = std::ceil(xMax) + 1.0 - box.left;
    box.height = box.top - std::floor(yMin);
    return box;
}

// Whether a glyph's estimated (padded) bitmap is rendered. A glyph whose box
// exceeds the caller's largest edge even without the two pixels of LCD
// padding is never drawn and need not be rendered; its estimate, reported
// instead, is larger than the caller can place.
double largestRenderedSide(std::int32_t largestEdge) { return static_cast<double>(largestEdge) + 2.0; }

bool renderable(const PixelBox& box, std::int32_t largestEdge) {
    const double side = largestRenderedSide(largestEdge);
    return box.width <= side && box.height <= side;
}

void writeBox(const PixelBox& box, GlyphMetrics& m) {
    m.inkWidth = saturateToUint32(box.width);
    m.inkHeight = saturateToUint32(box.height);
    m.inkLeft = truncToInt32(box.left);
    m.inkTop = truncToInt32(box.top);
}

void writeEmptyBox(GlyphMetrics& m) {
    m.inkWidth = 0;
    m.inkHeight = 0;
    m.inkLeft = 0;
    m.inkTop = 0;
}

FT_UInt glyphIndex(FT_Face face, std::uint32_t codeUnit) { return FT_Get_Char_Index(face, codeUnit); }

FT_Face faceOf(const PlatformFont& font) { return font.shared->face; }

bool holdsRendering(const PlatformFont& font, std::uint32_t codeUnit) {
    return font.shared->renderedBy == &font && font.shared->renderedCodeUnit == codeUnit;
}

// Loads the hinted, scaled outline of codeUnit into the face's slot, at the
// font's own size.
bool loadScaled(PlatformFont& font, std::uint32_t codeUnit) {
    font.shared->renderedBy = nullptr;
    const FT_Face face = faceOf(font);
    if (FT_Activate_Size(font.size) != 0) return false;
    if (FT_Load_Glyph(face, glyphIndex(face, codeUnit), kLoadFlags) != 0) return false;
    return face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

PixelBox scaledOutlineBox(const FT_Outline& outline) {
    FT_BBox cbox;
    FT_Outline_Get_CBox(&outline, &cbox);
    return boxFromCbox(cbox.xMin / 64.0, cbox.yMin / 64.0, cbox.xMax / 64.0, cbox.yMax / 64.0);
}

// Renders the outline loaded for codeUnit; afterwards the slot's bitmap is
// the one glyphMetrics describes and drawGlyph copies.
bool renderLoaded(PlatformFont& font, std::uint32_t codeUnit) {
    SharedFace& shared = *font.shared;
    if (FT_Render_Glyph(shared.face->glyph, FT_RENDER_MODE_LCD) != 0) return false;
    shared.renderedBy = &font;
    shared.renderedCodeUnit = codeUnit;
    shared.renderedInk = inkExtent(shared.face->glyph->bitmap);
    return true;
}

bool scaledGlyphMetrics(PlatformFont& font, std::uint32_t codeUnit, std::int32_t largestEdge, GlyphMetrics& m) {
    if (!loadScaled(font, codeUnit)) return false;
    const FT_GlyphSlot slot = faceOf(font)->glyph;
    m.rasterAdvance = roundToInt16(slot->advance.x / 64.0);
    if (slot->outline.n_points == 0) {
        writeEmptyBox(m);
        return true;
    }
    const PixelBox box = scaledOutlineBox(slot->outline);
    // Too large, or no bitmap after all: the estimate stands, drawGlyph fails.
    if (!renderable(box, largestEdge) || !renderLoaded(font, codeUnit)) {
        writeBox(box, m);
        return true;
    }
    // The ink box is the inked part of the bitmap, the smallest box around
    // what is drawn; a glyph too thin to leave coverage has nothing to draw.
    const InkBox& ink = font.shared->renderedInk;
    if (ink.width == 0) {
        writeEmptyBox(m);
        return true;
    }
    m.inkWidth = ink.width;
    m.inkHeight = ink.rows;
    m.inkLeft = saturatingAdd(slot->bitmap_left, static_cast<std::int32_t>(ink.left));
    m.inkTop = saturatingSub(slot->bitmap_top, static_cast<std::int32_t>(ink.top));
    return true;
}

// For raster sizes beyond FreeType's reach: the outline in font units scaled
// in double precision. Nothing is rendered at these sizes; a glyph small
// enough to be placed even so has no metrics.
bool unscaledGlyphMetrics(PlatformFont& font, std::uint32_t codeUnit, std::int32_t largestEdge, GlyphMetrics& m) {
    font.shared->renderedBy = nullptr;
    const FT_Face face = faceOf(font);
    if (FT_Load_Glyph(face, glyphIndex(face, codeUnit), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    const double scale = static_cast<double>(font.rasterSize) / face->units_per_EM;
    m.rasterAdvance = roundToInt16(static_cast<double>(slot->advance.x) * scale);
    if (slot->outline.n_points == 0) {
        writeEmptyBox(m);
        return true;
    }
    FT_BBox cbox;
    FT_Outline_Get_CBox(&slot->outline, &cbox);
    const PixelBox box = boxFromCbox(cbox.xMin * scale, cbox.yMin * scale, cbox.xMax * scale, cbox.yMax * scale);
    if (renderable(box, largestEdge)) return false;
    writeBox(box, m);
    return true;
}

void readMetrics(const PlatformFont& font, FontMetrics& metrics) {
    const FT_Face face = faceOf(font);
    if (font.scaled) {
        metrics.ascent = ceilToInt32(font.size->metrics.ascender / 64.0);
        metrics.descent = ceilToInt32(-font.size->metrics.descender / 64.0);
        return;
    }
    const double scale = static_cast<double>(font.rasterSize) / face->units_per_EM;
    metrics.ascent = ceilToInt32(face->ascender * scale);
    metrics.descent = ceilToInt32(-face->descender * scale);
}

FT_Face openFace(FT_Library library, bool bold) {
    const FontFile& file = segoeUiFile(bold);
    if (!library || !file.found) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0) return nullptr;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

// The 512-pixel reference faces, regular and bold, on a process-wide library:
// created on first need, shared by every surface, never released. A slot
// whose creation failed is tried again at the next call.
FT_Face referenceFace(bool bold) {
    static FT_Library library = nullptr;
    static FT_Face faces[2] = {nullptr, nullptr};
    FT_Face& slot = faces[bold ? 1 : 0];
    if (slot) return slot;
    if (!library) library = newFreeTypeLibrary();
    FT_Face face = openFace(library, bold);
    if (face && FT_Set_Pixel_Sizes(face, 0, kReferenceEm) != 0) {
        FT_Done_Face(face);
        face = nullptr;
    }
    slot = face;
    return slot;
}

// The context's face of the weight, opened on first need; null when the font
// file cannot be opened (tried again at the next font).
SharedFace* sharedFace(FontContext& context, bool bold) {
    SharedFace*& slot = context.faces[bold ? 1 : 0];
    if (slot) return slot;
    const FT_Face face = openFace(context.library, bold);
    if (!face) return nullptr;
    try {
        slot = new SharedFace();
    } catch (...) {
        FT_Done_Face(face);
        throw;
    }
    slot->face = face;
    FT_Reference_Library(context.library);
    slot->library = context.library;
    return slot;
}

void releaseShared(SharedFace* shared) {
    if (!shared || --shared->references > 0) return;
    FT_Done_Face(shared->face);  // with every size still made of it
    FT_Done_Library(shared->library);
    delete shared;
}

}  // namespace

namespace {

// Null when FreeType cannot start; throws when memory runs out.
FontContext* makeFontContext() {
    const FT_Library library = newFreeTypeLibrary();
    if (!library) return nullptr;
    FontContext* context = nullptr;
    try {
        context = new FontContext();
    } catch (...) {
        FT_Done_Library(library);
        throw;
    }
    context->library = library;
    return context;
}

}  // namespace

// Throws nothing: the window code makes the context while it builds the
// surface. A surface left without one makes it at its first font instead.
FontContext* createFontContext() {
    try {
        return makeFontContext();
    } catch (...) {
        return nullptr;
    }
}

// Faces opened on the context's library keep it alive until the last font
// of them is released.
void releaseFontContext(FontContext* context) {
    if (!context) return;
    for (SharedFace* shared : context->faces) releaseShared(shared);
    FT_Done_Library(context->library);
    delete context;
}

void deleteFont(PlatformFont* font) {
    if (!font) return;
    SharedFace* shared = font->shared;
    if (shared->renderedBy == font) shared->renderedBy = nullptr;
    if (font->size) FT_Done_Size(font->size);
    releaseShared(shared);
    delete font;
}

}  // namespace x11

namespace platform {

PlatformFont* createFont(PlatformSurface& surface, std::int32_t rasterSize, bool bold, FontMetrics& metrics) {
    if (!surface.fontContext) surface.fontContext = x11::makeFontContext();
    x11::FontContext* context = surface.fontContext;
    if (!context) return nullptr;
    x11::SharedFace* shared = x11::sharedFace(*context, bold);
    if (!shared) return nullptr;
    auto* font = new PlatformFont();
    font->shared = shared;
    ++shared->references;
    font->rasterSize = std::max(rasterSize, 1);
    if (font->rasterSize <= x11::kMaxScaledSize && FT_New_Size(shared->face, &font->size) == 0) {
        font->scaled = FT_Activate_Size(font->size) == 0 && FT_Set_Pixel_Sizes(shared->face, 0, font->rasterSize) == 0;
        if (!font->scaled) {
            FT_Done_Size(font->size);
            font->size = nullptr;
        }
    }
    x11::readMetrics(*font, metrics);
    return font;
}

void releaseFont(PlatformSurface& /*surface*/, PlatformFont* font) { x11::deleteFont(font); }

bool glyphMetrics(PlatformSurface& /*surface*/, PlatformFont* font, std::uint32_t codeUnit, std::int32_t largestEdge,
                  GlyphMetrics& metrics) {
    if (!font) return false;
    return font->scaled ? x11::scaledGlyphMetrics(*font, codeUnit, largestEdge, metrics)
                        : x11::unscaledGlyphMetrics(*font, codeUnit, largestEdge, metrics);
}

bool referenceAdvance(PlatformSurface& /*surface*/, bool bold, std::uint32_t codeUnit, std::int32_t& width) {
    width = 0;
    const FT_Face face = x11::referenceFace(bold);
    FT_Fixed advance = 0;  // 16.16 pixels
    const bool ok = face && FT_Get_Advance(face, x11::glyphIndex(face, codeUnit), FT_LOAD_NO_HINTING, &advance) == 0;
    if (ok) width = truncToInt32(std::floor(advance / 65536.0 + 0.5));
    return ok;
}

bool drawGlyph(PlatformSurface& /*surface*/, PlatformFont* font, std::uint32_t codeUnit, std::int32_t largestEdge,
               const GlyphMetrics& /*metrics*/, std::int32_t width, std::int32_t height, std::uint8_t* rgb) {
    if (!font || !rgb || width <= 0 || height <= 0) return false;
    std::memset(rgb, 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    if (!x11::holdsRendering(*font, codeUnit)) {
        const double side = x11::largestRenderedSide(largestEdge);
        if (!font->scaled || width - 2 > side || height - 2 > side) return false;
        if (!x11::loadScaled(*font, codeUnit) || !x11::renderable(x11::scaledOutlineBox(x11::faceOf(*font)->glyph->outline), largestEdge)) {
            return false;
        }
        if (!x11::renderLoaded(*font, codeUnit)) return false;
    }
    // The caller's size comes from the ink box of this very bitmap; any
    // other size means the metrics do not describe it.
    const x11::InkBox& ink = font->shared->renderedInk;
    if (ink.width == 0 || ink.width + 2 != static_cast<std::uint32_t>(width) ||
        ink.rows + 2 != static_cast<std::uint32_t>(height)) {
        return false;
    }
    return x11::copyCoverage(x11::faceOf(*font)->glyph->bitmap, ink, width, height, rgb);
}

}  // namespace platform
}  // namespace glsurface
