// Fonts and glyph images from GDI, on the surface's memory device context.
#include <algorithm>
#include <cstring>

#include "platform/fonts.h"
#include "platform/win32/dib.h"
#include "platform/win32/platform_surface.h"
#include "util/numeric.h"

namespace glsurface {

namespace {

// The 512-pixel reference fonts, regular and bold: created on first need,
// shared by every surface, never released. A null slot is tried again.
HFONT referenceFonts[2] = {nullptr, nullptr};

HFONT createSegoeUi(std::int32_t emHeight, bool bold) {
    return CreateFontW(-emHeight, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       L"Segoe UI");
}

HFONT referenceFont(bool bold) {
    HFONT& slot = referenceFonts[bold ? 1 : 0];
    if (!slot) slot = createSegoeUi(kReferenceEm, bold);
    return slot;
}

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

}  // namespace

namespace platform {

PlatformFont* createFont(PlatformSurface& surface, std::int32_t rasterSize, bool bold, FontMetrics& metrics) {
    const HFONT font = createSegoeUi(std::max(rasterSize, 1), bold);
    SelectObject(surface.memoryDC, font);
    TEXTMETRICW tm{};
    if (GetTextMetricsW(surface.memoryDC, &tm)) {
        metrics.ascent = tm.tmAscent;
        metrics.descent = tm.tmDescent;
    }
    return fromHfont(font);
}

// GDI must not delete a font that is selected into a device context: the
// memory context gets the stock system font first.
void releaseFont(PlatformSurface& surface, PlatformFont* font) {
    if (!font) return;
    const HFONT hfont = toHfont(font);
    if (surface.memoryDC && GetCurrentObject(surface.memoryDC, OBJ_FONT) == hfont) {
        SelectObject(surface.memoryDC, GetStockObject(SYSTEM_FONT));
    }
    DeleteObject(hfont);
}

bool glyphMetrics(PlatformSurface& surface, PlatformFont* font, std::uint32_t codeUnit, GlyphMetrics& metrics) {
    SelectObject(surface.memoryDC, toHfont(font));
    GLYPHMETRICS gm{};
    const MAT2 identity = identityTransform();
    if (GetGlyphOutlineW(surface.memoryDC, codeUnit, GGO_METRICS, &gm, 0, nullptr, &identity) == GDI_ERROR) {
        return false;
    }
    metrics.blackBoxX = gm.gmBlackBoxX;
    metrics.blackBoxY = gm.gmBlackBoxY;
    metrics.originX = gm.gmptGlyphOrigin.x;
    metrics.originY = gm.gmptGlyphOrigin.y;
    metrics.cellIncX = gm.gmCellIncX;
    return true;
}

bool referenceAdvance(PlatformSurface& surface, bool bold, std::uint32_t codeUnit, PlatformFont* current,
                      std::int32_t& width) {
    SelectObject(surface.memoryDC, referenceFont(bold));
    INT measured = 0;
    const bool ok = GetCharWidth32W(surface.memoryDC, codeUnit, codeUnit, &measured) != FALSE;
    SelectObject(surface.memoryDC, toHfont(current));
    width = measured;
    return ok;
}

// The font is current on memoryDC already (glyphMetrics, then
// referenceAdvance with it as `current`).
bool drawGlyph(PlatformSurface& surface, PlatformFont* /*font*/, std::uint32_t codeUnit, const GlyphMetrics& metrics,
               std::int32_t width, std::int32_t height, std::uint8_t* rgb) {
    if (width <= 0 || height <= 0) return false;
    void* bits = nullptr;
    const HBITMAP bitmap = win32::createTopDownDib(surface.memoryDC, width, height, bits);
    if (!bitmap) return false;
    const std::size_t texels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::memset(bits, 0, texels * 4);

    const HGDIOBJ previous = SelectObject(surface.memoryDC, bitmap);
    SetBkMode(surface.memoryDC, TRANSPARENT);
    SetTextColor(surface.memoryDC, 0x00FFFFFF);
    SetTextAlign(surface.memoryDC, TA_BASELINE);
    // The baseline point that puts the black box's upper-left corner on (1, 1).
    const wchar_t unit = static_cast<wchar_t>(codeUnit);
    ExtTextOutW(surface.memoryDC, saturatingSub(1, metrics.originX), saturatingAdd(metrics.originY, 1), 0, nullptr,
                &unit, 1, nullptr);
    GdiFlush();

    repackBgraToRgb(static_cast<const std::uint8_t*>(bits), texels, rgb);
    SelectObject(surface.memoryDC, previous);
    DeleteObject(bitmap);
    return true;
}

}  // namespace platform
}  // namespace glsurface
