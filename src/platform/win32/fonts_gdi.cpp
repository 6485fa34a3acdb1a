// Fonts and glyph images from GDI, on the surface's memory device context.
// Every call selects the font it names into that context (when it is not
// selected already), so no call depends on what an earlier one selected.
//
// A code unit the font lacks (GetGlyphIndicesW marks it missing) is measured
// and drawn with a fallback font of the same em height and weight
// (fallback_fonts_gdi.h), its reference advance measured in that face too.
// Fallback fonts are process-wide, at most kMaxFallbackFonts of them (least
// recently used deleted first), and never stay selected after a call.
//
// Shaped text names its glyphs by index in a face (the own face of the font,
// or a fallback face by its number); those are measured and drawn by index in
// the font of that face at the font's em height and weight.
#include <algorithm>
#include <cstring>

#include "platform/fonts.h"
#include "platform/win32/dib.h"
#include "platform/win32/fallback_fonts_gdi.h"
#include "platform/win32/fonts_gdi.h"
#include "platform/win32/platform_surface.h"
#include "util/numeric.h"

namespace glsurface {
namespace win32 {

namespace {

// The 512-pixel reference fonts, regular and bold: created on first need,
// shared by every surface, never released. A null slot is tried again.
HFONT referenceFonts[2] = {nullptr, nullptr};

HFONT createSegoeUi(std::int32_t emHeight, bool bold) {
    return CreateFontW(-emHeight, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       L"Segoe UI");
}

// Fallback fonts of one face at one em height and weight, for the process.
constexpr std::size_t kMaxFallbackFonts = 16;

struct FallbackFont {
    const wchar_t* face = nullptr;  // fallbackFaceName's answer; null: slot unused
    LONG height = 0;                // LOGFONTW::lfHeight
    LONG weight = 0;
    HFONT font = nullptr;
    std::uint64_t lastUse = 0;
};

}  // namespace

HFONT referenceFont(bool bold) {
    HFONT& slot = referenceFonts[bold ? 1 : 0];
    if (!slot) slot = createSegoeUi(kReferenceEm, bold);
    return slot;
}

void selectFont(PlatformSurface& surface, HFONT font) {
    if (GetCurrentObject(surface.memoryDC, OBJ_FONT) != font) SelectObject(surface.memoryDC, font);
}

HFONT fallbackFont(const wchar_t* face, LONG height, LONG weight) {
    static FallbackFont fonts[kMaxFallbackFonts];
    static std::uint64_t clock = 0;
    FallbackFont* slot = &fonts[0];
    for (FallbackFont& f : fonts) {
        if (f.face == face && f.height == height && f.weight == weight) {
            f.lastUse = ++clock;
            return f.font;
        }
        if (slot->face && (!f.face || f.lastUse < slot->lastUse)) slot = &f;
    }
    const HFONT font = CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
    if (!font) return nullptr;
    if (slot->font) DeleteObject(slot->font);  // never left selected: see FontInUse
    *slot = FallbackFont{face, height, weight, font, ++clock};
    return font;
}

namespace {

// The font that measures and draws codeUnit in place of `font`: `font`
// itself, or a fallback of the same em height and weight when `font` lacks
// the code unit and some installed font has it. Selected into the memory
// context for the life of the record; a fallback is replaced by `font` again
// at the end, so that no fallback ever stays selected and may be deleted.
class FontInUse {
public:
    FontInUse(PlatformSurface& surface, HFONT font, std::uint32_t codeUnit) : surface_(surface), named_(font) {
        selectFont(surface, font);
        use(fallbackFor(surface, font, codeUnit));
    }
    // The font of shaped face `face` in place of `font`: `font` itself for
    // kOwnFace, else the fallback face of that number at the em height and
    // weight of `font`; none (found() false) when there is no such face.
    FontInUse(PlatformSurface& surface, HFONT font, ShapedFaceId face) : surface_(surface), named_(font) {
        selectFont(surface, font);
        if (face == kOwnFace) return;
        const wchar_t* name = fallbackFaceNameOf(face);
        LOGFONTW named{};
        const HFONT fallback =
            name && GetObjectW(font, sizeof named, &named) != 0 ? fallbackFont(name, named.lfHeight, named.lfWeight)
                                                                : nullptr;
        if (fallback) {
            use(fallback);
        } else {
            found_ = false;
        }
    }
    ~FontInUse() {
        if (used_ != named_) selectFont(surface_, named_);
    }
    FontInUse(const FontInUse&) = delete;
    FontInUse& operator=(const FontInUse&) = delete;

    bool found() const { return found_; }

private:
    void use(HFONT fallback) {
        if (!fallback) return;
        selectFont(surface_, fallback);
        used_ = fallback;
    }

    static HFONT fallbackFor(PlatformSurface& surface, HFONT font, std::uint32_t codeUnit) {
        const wchar_t unit = static_cast<wchar_t>(codeUnit);
        WORD index = 0;
        if (GetGlyphIndicesW(surface.memoryDC, &unit, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR ||
            index != 0xFFFF) {
            return nullptr;
        }
        const wchar_t* face = fallbackFaceName(codeUnit);
        LOGFONTW named{};
        if (!face || GetObjectW(font, sizeof named, &named) == 0) return nullptr;
        return fallbackFont(face, named.lfHeight, named.lfWeight);
    }

    PlatformSurface& surface_;
    HFONT named_;
    HFONT used_ = named_;
    bool found_ = true;
};

// Identity transform: metrics at the font's own size, unrotated.
MAT2 identityTransform() {
    MAT2 m{};
    m.eM11.value = 1;
    m.eM22.value = 1;
    return m;
}

// Bitmap pixels are blue, green, red and an unused byte; the output is red,
// green, blue, rows tightly packed.
void repackBgraToRgb(const std::uint8_t* bgra, std::size_t texels, std::uint8_t* rgb) {
    for (std::size_t o = 0; o < texels; ++o) {
        rgb[3 * o] = bgra[4 * o + 2];
        rgb[3 * o + 1] = bgra[4 * o + 1];
        rgb[3 * o + 2] = bgra[4 * o];
    }
}

// The metrics of a code unit (format 0) or a glyph index (GGO_GLYPH_INDEX) in
// the font selected into the memory context.
bool readGlyphMetrics(PlatformSurface& surface, std::uint32_t glyph, UINT format, GlyphMetrics& metrics) {
    GLYPHMETRICS gm{};
    const MAT2 identity = identityTransform();
    if (GetGlyphOutlineW(surface.memoryDC, glyph, GGO_METRICS | format, &gm, 0, nullptr, &identity) == GDI_ERROR) {
        return false;
    }
    metrics.inkWidth = gm.gmBlackBoxX;
    metrics.inkHeight = gm.gmBlackBoxY;
    metrics.inkLeft = gm.gmptGlyphOrigin.x;
    metrics.inkTop = gm.gmptGlyphOrigin.y;
    metrics.rasterAdvance = gm.gmCellIncX;
    return true;
}

// Draws one code unit, or one glyph index with ETO_GLYPH_INDEX in `options`,
// of the font selected into the memory context as drawGlyph describes.
bool drawWhiteOnBlack(PlatformSurface& surface, std::int32_t largestEdge, const GlyphMetrics& metrics,
                      std::int32_t width, std::int32_t height, std::uint8_t* rgb, UINT options, wchar_t glyph) {
    if (!rgb || width <= 0 || height <= 0) return false;
    if (std::int64_t{width} - 2 > largestEdge || std::int64_t{height} - 2 > largestEdge) return false;
    void* bits = nullptr;
    const HBITMAP bitmap = createTopDownDib(surface.memoryDC, width, height, bits);
    if (!bitmap) return false;
    const std::size_t texels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::memset(bits, 0, texels * 4);

    const HGDIOBJ previous = SelectObject(surface.memoryDC, bitmap);
    SetBkMode(surface.memoryDC, TRANSPARENT);
    SetTextColor(surface.memoryDC, 0x00FFFFFF);
    SetTextAlign(surface.memoryDC, TA_BASELINE);
    // The baseline point that puts the ink box's upper-left corner on (1, 1).
    ExtTextOutW(surface.memoryDC, saturatingSub(1, metrics.inkLeft), saturatingAdd(metrics.inkTop, 1), options,
                nullptr, &glyph, 1, nullptr);
    GdiFlush();

    repackBgraToRgb(static_cast<const std::uint8_t*>(bits), texels, rgb);
    SelectObject(surface.memoryDC, previous);
    DeleteObject(bitmap);
    return true;
}

}  // namespace
}  // namespace win32

namespace platform {

PlatformFont* createFont(PlatformSurface& surface, std::int32_t rasterSize, bool bold, FontMetrics& metrics) {
    const HFONT font = win32::createSegoeUi(std::max(rasterSize, 1), bold);
    win32::selectFont(surface, font);
    TEXTMETRICW tm{};
    if (GetTextMetricsW(surface.memoryDC, &tm)) {
        metrics.ascent = tm.tmAscent;
        metrics.descent = tm.tmDescent;
    }
    return win32::fromHfont(font);
}

// GDI must not delete a font that is selected into a device context: the
// memory context gets the stock system font first.
void releaseFont(PlatformSurface& surface, PlatformFont* font) {
    if (!font) return;
    const HFONT hfont = win32::toHfont(font);
    if (surface.memoryDC && GetCurrentObject(surface.memoryDC, OBJ_FONT) == hfont) {
        SelectObject(surface.memoryDC, GetStockObject(SYSTEM_FONT));
    }
    DeleteObject(hfont);
}

// GDI measures the ink without drawing, so `largestEdge` costs nothing here.
bool glyphMetrics(PlatformSurface& surface, PlatformFont* font, std::uint32_t codeUnit, std::int32_t /*largestEdge*/,
                  GlyphMetrics& metrics) {
    const win32::FontInUse inUse(surface, win32::toHfont(font), codeUnit);
    return win32::readGlyphMetrics(surface, codeUnit, 0, metrics);
}

bool referenceAdvance(PlatformSurface& surface, bool bold, std::uint32_t codeUnit, std::int32_t& width) {
    const win32::FontInUse inUse(surface, win32::referenceFont(bold), codeUnit);
    INT measured = 0;
    const bool ok = GetCharWidth32W(surface.memoryDC, codeUnit, codeUnit, &measured) != FALSE;
    width = measured;
    return ok;
}

bool drawGlyph(PlatformSurface& surface, PlatformFont* font, std::uint32_t codeUnit, std::int32_t largestEdge,
               const GlyphMetrics& metrics, std::int32_t width, std::int32_t height, std::uint8_t* rgb) {
    if (!font) return false;
    const win32::FontInUse inUse(surface, win32::toHfont(font), codeUnit);
    const wchar_t unit = static_cast<wchar_t>(codeUnit);
    return win32::drawWhiteOnBlack(surface, largestEdge, metrics, width, height, rgb, 0, unit);
}

bool glyphIndexMetrics(PlatformSurface& surface, PlatformFont* font, ShapedFaceId face, std::uint32_t glyphIndex,
                       std::int32_t /*largestEdge*/, GlyphMetrics& metrics) {
    if (!font || glyphIndex > 0xFFFF) return false;
    const win32::FontInUse inUse(surface, win32::toHfont(font), face);
    return inUse.found() && win32::readGlyphMetrics(surface, glyphIndex, GGO_GLYPH_INDEX, metrics);
}

bool drawGlyphIndex(PlatformSurface& surface, PlatformFont* font, ShapedFaceId face, std::uint32_t glyphIndex,
                    std::int32_t largestEdge, const GlyphMetrics& metrics, std::int32_t width, std::int32_t height,
                    std::uint8_t* rgb) {
    if (!font || glyphIndex > 0xFFFF) return false;
    const win32::FontInUse inUse(surface, win32::toHfont(font), face);
    return inUse.found() && win32::drawWhiteOnBlack(surface, largestEdge, metrics, width, height, rgb,
                                                    ETO_GLYPH_INDEX, static_cast<wchar_t>(glyphIndex));
}

}  // namespace platform
}  // namespace glsurface
