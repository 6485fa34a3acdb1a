#include "text/rasteriser.h"

#include "platform/fonts.h"
#include "text/font_table.h"
#include "util/numeric.h"

namespace glsurface {

namespace {

// 1 / kReferenceEm, exact (a power of two), so a multiplication gives the
// same result as the division.
constexpr float kReferenceEmInverse = 1.0f / static_cast<float>(kReferenceEm);
static_assert((kReferenceEm & (kReferenceEm - 1)) == 0, "the reference em is a power of two");

// Ink box plus one texel of margin on each side, without int32 overflow.
std::int64_t padded(std::uint32_t inkSide) { return static_cast<std::int64_t>(inkSide) + 2; }

// Advance per pixel of font size: measured at kReferenceEm pixels in the reference font
// of the weight, so it does not depend on the raster size; the raster font's
// own advance only when that measure fails.
float measureAdvance(PlatformSurface& platform, const FontEntry& font, std::uint32_t codeUnit,
                     const GlyphMetrics& metrics) {
    std::int32_t width = 0;
    if (platform::referenceAdvance(platform, font.bold, codeUnit, width)) {
        return static_cast<float>(width) * kReferenceEmInverse;
    }
    const std::int32_t divisor = font.rasterSize > 1 ? font.rasterSize : 1;
    return static_cast<float>(metrics.rasterAdvance) / static_cast<float>(divisor);
}

}  // namespace

float glyphAdvance(PlatformSurface& platform, const FontEntry& font, std::uint32_t codeUnit, std::int32_t atlasEdge) {
    GlyphMetrics metrics;
    if (!platform::glyphMetrics(platform, font.font, codeUnit, atlasEdge, metrics)) return 0.0f;
    return measureAdvance(platform, font, codeUnit, metrics);
}

bool rasteriseGlyph(PlatformSurface& platform, const FontEntry& font, GlyphKey key, std::int32_t atlasEdge,
                    std::int32_t largestEdge, RasterisedGlyph& out) {
    GlyphMetrics metrics;
    const bool measured =
        key.byIndex ? platform::glyphIndexMetrics(platform, font.font, key.face, key.value, atlasEdge, metrics)
                    : platform::glyphMetrics(platform, font.font, key.value, atlasEdge, metrics);
    if (!measured) return false;

    out.advance = key.byIndex ? 0.0f : measureAdvance(platform, font, key.value, metrics);
    if (metrics.inkWidth == 0 || metrics.inkHeight == 0) return false;  // nothing to draw

    const std::int64_t width = padded(metrics.inkWidth);
    const std::int64_t height = padded(metrics.inkHeight);
    out.width = saturateToInt32(width);
    out.height = saturateToInt32(height);
    out.bearingX = saturatingSub(metrics.inkLeft, 1);
    out.bearingY = saturatingAdd(metrics.inkTop, 1);
    if (width > largestEdge || height > largestEdge) return true;  // can never be placed: size only

    out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3u);
    const bool drawn = key.byIndex ? platform::drawGlyphIndex(platform, font.font, key.face, key.value, atlasEdge,
                                                              metrics, out.width, out.height, out.pixels.data())
                                   : platform::drawGlyph(platform, font.font, key.value, atlasEdge, metrics,
                                                         out.width, out.height, out.pixels.data());
    if (!drawn) {
        out.pixels.clear();
        out.width = 0;
        out.height = 0;
        return false;
    }
    return true;
}

}  // namespace glsurface
