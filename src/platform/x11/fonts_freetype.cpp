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
// - A character the face does not map is measured and drawn from the first
//   font of fontconfig's sorted list for the face that has it
//   (fallback_fonts.h), at the same raster size and on the same baseline;
//   its reference advance comes from that font too. Fallback faces are
//   process-wide, opened once and shared by every surface, at most
//   kMaxFallbackFaces open (least recently used closed first). A character no
//   font has is measured and drawn as the face's default glyph (glyph 0), as
//   the Windows renderer does. Ascent and descent stay the face's own.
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
#include "platform/x11/fallback_fonts.h"
#include "platform/x11/font_files.h"
#include "platform/x11/freetype_library.h"
#include "platform/x11/glyph_coverage.h"
#include "platform/x11/platform_surface.h"
#include "platform/x11/shaping_faces.h"
#include "util/numeric.h"

namespace glsurface {
namespace x11 {

// Which glyph a call asks for: a UTF-16 code unit (mapped through the face's
// character map, its fallback chosen by it), or a glyph index of shaped text.
struct GlyphRef {
    std::uint32_t value = 0;
    bool byIndex = false;
    bool operator==(const GlyphRef& o) const { return value == o.value && byIndex == o.byIndex; }
};

// What a face's glyph slot holds: the rendering of one glyph for one font,
// so that drawGlyph copies what glyphMetrics measured.
struct RenderedSlot {
    const PlatformFont* by = nullptr;  // whose rendering the glyph slot holds; null: none
    GlyphRef glyph;
    InkBox ink;                        // the inked part of that bitmap: the ink box
};

// One opened font file (one FT_Face, one mapping of the file) shared by every
// font of a weight on a surface; each font is an FT_Size of it. The face's
// glyph slot is shared too, so the record remembers which font's rendering it
// holds. Counted: the font context holds one reference and each font one, so
// the face outlives the context while fonts of it remain (the surface
// releases the context before its fonts).
struct SharedFace {
    FT_Face face = nullptr;
    FT_Library library = nullptr;  // the reference the face holds
    int references = 1;
    RenderedSlot rendered;
};

// A fallback font file, open for every surface: one size object at the
// reference em and one set to the raster size last asked for.
struct FallbackFace {
    const FontFile* file = nullptr;  // which file (fallback_fonts.h keeps it); null: slot unused
    FT_Face face = nullptr;
    FT_Size reference = nullptr;     // at kReferenceEm
    FT_Size raster = nullptr;        // at rasterSize
    std::int32_t rasterSize = 0;     // 0: `raster` not set
    std::uint64_t lastUse = 0;
    RenderedSlot rendered;
};

// The face one call measures or draws with, at the font's raster size.
struct FaceAtSize {
    FT_Face face = nullptr;
    FT_Size size = nullptr;  // at rasterSize; null: measured unscaled
    std::int32_t rasterSize = 1;
    RenderedSlot* rendered = nullptr;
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
    bool bold = false;       // which fallback list serves it
    bool scaled = false;     // `size` is set to rasterSize; else only unscaled metrics
};

namespace x11 {

namespace {

// FreeType silently clamps pixel sizes above this; larger fonts are measured
// from unscaled outlines instead.
constexpr std::int32_t kMaxScaledSize = 0xFFFF;

constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LCD | FT_LOAD_NO_BITMAP;

// Fallback faces open at once, for the whole process. A text mixing more
// scripts than this reopens faces on glyph misses (glyphs stay cached).
constexpr std::size_t kMaxFallbackFaces = 8;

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

FT_UInt glyphIndex(FT_Face face, GlyphRef glyph) { return glyph.byIndex ? glyph.value : glyphIndex(face, glyph.value); }

FT_Face faceOf(const PlatformFont& font) { return font.shared->face; }

bool holdsRendering(const FaceAtSize& at, const PlatformFont& font, GlyphRef glyph) {
    return at.rendered->by == &font && at.rendered->glyph == glyph;
}

// Loads the hinted, scaled outline of `glyph` into the face's slot, at the
// font's own size.
bool loadScaled(const FaceAtSize& at, GlyphRef glyph) {
    at.rendered->by = nullptr;
    if (FT_Activate_Size(at.size) != 0) return false;
    if (FT_Load_Glyph(at.face, glyphIndex(at.face, glyph), kLoadFlags) != 0) return false;
    return at.face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

PixelBox scaledOutlineBox(const FT_Outline& outline) {
    FT_BBox cbox;
    FT_Outline_Get_CBox(&outline, &cbox);
    return boxFromCbox(cbox.xMin / 64.0, cbox.yMin / 64.0, cbox.xMax / 64.0, cbox.yMax / 64.0);
}

// Renders the outline loaded for `glyph`; afterwards the slot's bitmap is
// the one glyphMetrics describes and drawGlyph copies.
bool renderLoaded(const FaceAtSize& at, const PlatformFont& font, GlyphRef glyph) {
    if (FT_Render_Glyph(at.face->glyph, FT_RENDER_MODE_LCD) != 0) return false;
    at.rendered->by = &font;
    at.rendered->glyph = glyph;
    at.rendered->ink = inkExtent(at.face->glyph->bitmap);
    return true;
}

bool scaledGlyphMetrics(const FaceAtSize& at, const PlatformFont& font, GlyphRef glyph, std::int32_t largestEdge,
                        GlyphMetrics& m) {
    if (!loadScaled(at, glyph)) return false;
    const FT_GlyphSlot slot = at.face->glyph;
    m.rasterAdvance = roundToInt16(slot->advance.x / 64.0);
    if (slot->outline.n_points == 0) {
        writeEmptyBox(m);
        return true;
    }
    const PixelBox box = scaledOutlineBox(slot->outline);
    // Too large, or no bitmap after all: the estimate stands, drawGlyph fails.
    if (!renderable(box, largestEdge) || !renderLoaded(at, font, glyph)) {
        writeBox(box, m);
        return true;
    }
    // The ink box is the inked part of the bitmap, the smallest box around
    // what is drawn; a glyph too thin to leave coverage has nothing to draw.
    const InkBox& ink = at.rendered->ink;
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
bool unscaledGlyphMetrics(const FaceAtSize& at, GlyphRef glyph, std::int32_t largestEdge, GlyphMetrics& m) {
    at.rendered->by = nullptr;
    const FT_Face face = at.face;
    if (FT_Load_Glyph(face, glyphIndex(face, glyph), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    const double scale = static_cast<double>(at.rasterSize) / face->units_per_EM;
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

FT_Face openFile(FT_Library library, const FontFile& file) {
    if (!library || !file.found) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0) return nullptr;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return face;
}

FT_Face openFace(FT_Library library, bool bold) { return openFile(library, segoeUiFile(bold)); }

// The library of the process-wide faces (reference and fallback), made on
// first need and never released; null while it cannot be made.
FT_Library processLibrary() {
    static FT_Library library = nullptr;
    if (!library) library = newFreeTypeLibrary();
    return library;
}

// The 512-pixel reference faces, regular and bold, on the process-wide
// library: created on first need, shared by every surface, never released. A
// slot whose creation failed is tried again at the next call.
FT_Face referenceFace(bool bold) {
    static FT_Face faces[2] = {nullptr, nullptr};
    FT_Face& slot = faces[bold ? 1 : 0];
    if (slot) return slot;
    FT_Face face = openFace(processLibrary(), bold);
    if (face && FT_Set_Pixel_Sizes(face, 0, kReferenceEm) != 0) {
        FT_Done_Face(face);
        face = nullptr;
    }
    slot = face;
    return slot;
}

FallbackFace* fallbackFaces() {
    static FallbackFace faces[kMaxFallbackFaces];
    return faces;
}

void closeFallback(FallbackFace& fallback) {
    if (fallback.face) FT_Done_Face(fallback.face);  // with its sizes
    fallback = FallbackFace();
}

bool openFallback(FallbackFace& fallback, const FontFile& file) {
    fallback.face = openFile(processLibrary(), file);
    if (!fallback.face) return false;
    fallback.file = &file;
    fallback.reference = fallback.face->size;  // the face's own size object
    if (FT_Set_Pixel_Sizes(fallback.face, 0, kReferenceEm) != 0 || FT_New_Size(fallback.face, &fallback.raster) != 0) {
        closeFallback(fallback);
        return false;
    }
    return true;
}

// The open face of `file`, opened in place of the least recently used one
// when it is not open; null when it cannot be opened (the open faces stay).
FallbackFace* fallbackFace(const FontFile& file) {
    static std::uint64_t clock = 0;
    FallbackFace* faces = fallbackFaces();
    FallbackFace* slot = &faces[0];
    for (std::size_t i = 0; i < kMaxFallbackFaces; ++i) {
        FallbackFace& f = faces[i];
        if (f.file == &file) {
            f.lastUse = ++clock;
            return &f;
        }
        if (slot->file && (!f.file || f.lastUse < slot->lastUse)) slot = &f;
    }
    FallbackFace opened;
    if (!openFallback(opened, file)) return nullptr;
    closeFallback(*slot);
    *slot = opened;
    slot->lastUse = ++clock;
    return slot;
}

// The fallback face that draws codeUnit in place of `face`; null when the
// face has it itself, when no font has it, or when the fallback cannot be
// opened (the face's own glyph 0 then stands).
FallbackFace* fallbackFor(bool bold, FT_Face face, std::uint32_t codeUnit) {
    if (glyphIndex(face, codeUnit) != 0) return nullptr;
    const FontFile* file = fallbackFile(bold, codeUnit);
    return file ? fallbackFace(*file) : nullptr;
}

bool sizeFallback(FallbackFace& fallback, std::int32_t rasterSize) {
    if (fallback.rasterSize == rasterSize) return true;
    fallback.rasterSize = 0;
    if (FT_Activate_Size(fallback.raster) != 0 || FT_Set_Pixel_Sizes(fallback.face, 0, rasterSize) != 0) return false;
    fallback.rasterSize = rasterSize;
    return true;
}

// The face that measures and draws codeUnit for `font`: the font's own, or
// the fallback chosen for the code unit. glyphMetrics and drawGlyph both ask
// here, so they always agree.
FaceAtSize faceFor(PlatformFont& font, std::uint32_t codeUnit) {
    const FaceAtSize own{faceOf(font), font.scaled ? font.size : nullptr, font.rasterSize, &font.shared->rendered};
    FallbackFace* fallback = fallbackFor(font.bold, own.face, codeUnit);
    if (!fallback) return own;
    if (!font.scaled) return {fallback->face, nullptr, font.rasterSize, &fallback->rendered};
    if (!sizeFallback(*fallback, font.rasterSize)) return own;
    return {fallback->face, fallback->raster, font.rasterSize, &fallback->rendered};
}

// The face that measures and draws glyph indices of face `id` (shaping.h)
// for `font`: the font's own face, or the fallback face numbered so; null
// `face` when the id names no face that can be opened.
FaceAtSize faceForId(PlatformFont& font, ShapedFaceId id) {
    const FaceAtSize own{faceOf(font), font.scaled ? font.size : nullptr, font.rasterSize, &font.shared->rendered};
    if (id == kOwnFace) return own;
    const FontFile* file = fallbackFileAt(font.bold, static_cast<std::int32_t>(id) - 1);
    FallbackFace* fallback = file ? fallbackFace(*file) : nullptr;
    if (!fallback) return {};
    if (!font.scaled) return {fallback->face, nullptr, font.rasterSize, &fallback->rendered};
    if (!sizeFallback(*fallback, font.rasterSize)) return {};
    return {fallback->face, fallback->raster, font.rasterSize, &fallback->rendered};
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

bool measureAt(const FaceAtSize& at, PlatformFont& font, GlyphRef glyph, std::int32_t largestEdge,
               GlyphMetrics& metrics) {
    return at.size ? scaledGlyphMetrics(at, font, glyph, largestEdge, metrics)
                   : unscaledGlyphMetrics(at, glyph, largestEdge, metrics);
}

bool drawAt(const FaceAtSize& at, PlatformFont& font, GlyphRef glyph, std::int32_t largestEdge, std::int32_t width,
            std::int32_t height, std::uint8_t* rgb) {
    std::memset(rgb, 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    if (!holdsRendering(at, font, glyph)) {
        const double side = largestRenderedSide(largestEdge);
        if (!at.size || width - 2 > side || height - 2 > side) return false;
        if (!loadScaled(at, glyph) || !renderable(scaledOutlineBox(at.face->glyph->outline), largestEdge)) {
            return false;
        }
        if (!renderLoaded(at, font, glyph)) return false;
    }
    // The caller's size comes from the ink box of this very bitmap; any
    // other size means the metrics do not describe it.
    const InkBox& ink = at.rendered->ink;
    if (ink.width == 0 || ink.width + 2 != static_cast<std::uint32_t>(width) ||
        ink.rows + 2 != static_cast<std::uint32_t>(height)) {
        return false;
    }
    return copyCoverage(at.face->glyph->bitmap, ink, width, height, rgb);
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
    if (shared->rendered.by == font) shared->rendered.by = nullptr;
    FallbackFace* fallbacks = fallbackFaces();
    for (std::size_t i = 0; i < kMaxFallbackFaces; ++i) {
        if (fallbacks[i].rendered.by == font) fallbacks[i].rendered.by = nullptr;
    }
    if (font->size) FT_Done_Size(font->size);
    releaseShared(shared);
    delete font;
}

FT_Face shapingFace(bool bold, ShapedFaceId id) {
    const FT_Face own = referenceFace(bold);
    if (id == kOwnFace || !own) return own;
    const FontFile* file = fallbackFileAt(bold, static_cast<std::int32_t>(id) - 1);
    FallbackFace* fallback = file ? fallbackFace(*file) : nullptr;
    if (!fallback || FT_Activate_Size(fallback->reference) != 0) return nullptr;
    return fallback->face;
}

ShapedFaceId shapingFaceFor(bool bold, std::uint32_t codePoint) {
    const FT_Face own = referenceFace(bold);
    if (!own || glyphIndex(own, codePoint) != 0) return kOwnFace;
    const std::int32_t index = fallbackIndex(bold, codePoint);
    if (index < 0 || index >= 0xFFFF) return kOwnFace;
    return static_cast<ShapedFaceId>(index + 1);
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
    font->bold = bold;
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
    return x11::measureAt(x11::faceFor(*font, codeUnit), *font, {codeUnit, false}, largestEdge, metrics);
}

bool glyphIndexMetrics(PlatformSurface& /*surface*/, PlatformFont* font, ShapedFaceId face, std::uint32_t glyphIndex,
                       std::int32_t largestEdge, GlyphMetrics& metrics) {
    if (!font) return false;
    const x11::FaceAtSize at = x11::faceForId(*font, face);
    if (!at.face || glyphIndex >= static_cast<std::uint32_t>(at.face->num_glyphs)) return false;
    return x11::measureAt(at, *font, {glyphIndex, true}, largestEdge, metrics);
}

bool referenceAdvance(PlatformSurface& /*surface*/, bool bold, std::uint32_t codeUnit, std::int32_t& width) {
    width = 0;
    FT_Face face = x11::referenceFace(bold);
    if (!face) return false;
    if (x11::FallbackFace* fallback = x11::fallbackFor(bold, face, codeUnit)) {
        if (FT_Activate_Size(fallback->reference) != 0) return false;
        face = fallback->face;
    }
    FT_Fixed advance = 0;  // 16.16 pixels
    const bool ok = face && FT_Get_Advance(face, x11::glyphIndex(face, codeUnit), FT_LOAD_NO_HINTING, &advance) == 0;
    if (ok) width = truncToInt32(std::floor(advance / 65536.0 + 0.5));
    return ok;
}

bool drawGlyph(PlatformSurface& /*surface*/, PlatformFont* font, std::uint32_t codeUnit, std::int32_t largestEdge,
               const GlyphMetrics& /*metrics*/, std::int32_t width, std::int32_t height, std::uint8_t* rgb) {
    if (!font || !rgb || width <= 0 || height <= 0) return false;
    return x11::drawAt(x11::faceFor(*font, codeUnit), *font, {codeUnit, false}, largestEdge, width, height, rgb);
}

bool drawGlyphIndex(PlatformSurface& /*surface*/, PlatformFont* font, ShapedFaceId face, std::uint32_t glyphIndex,
                    std::int32_t largestEdge, const GlyphMetrics& /*metrics*/, std::int32_t width, std::int32_t height,
                    std::uint8_t* rgb) {
    if (!font || !rgb || width <= 0 || height <= 0) return false;
    const x11::FaceAtSize at = x11::faceForId(*font, face);
    if (!at.face || glyphIndex >= static_cast<std::uint32_t>(at.face->num_glyphs)) return false;
    return x11::drawAt(at, *font, {glyphIndex, true}, largestEdge, width, height, rgb);
}

}  // namespace platform
}  // namespace glsurface
