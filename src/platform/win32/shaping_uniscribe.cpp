// Shaped text on Windows: no engine yet. Every call fails, so shaped text
// records are drawn unshaped (platform/shaping.h).
#include "platform/shaping.h"

namespace glsurface::platform {

bool shapeText(PlatformSurface& /*surface*/, bool /*bold*/, const std::uint16_t* /*units*/, std::uint32_t /*count*/,
               ShapedLine& line) {
    line.glyphs.clear();
    line.rightToLeft = false;
    return false;
}

bool glyphIndexMetrics(PlatformSurface& /*surface*/, PlatformFont* /*font*/, ShapedFaceId /*face*/,
                       std::uint32_t /*glyphIndex*/, std::int32_t /*largestEdge*/, GlyphMetrics& /*metrics*/) {
    return false;
}

bool drawGlyphIndex(PlatformSurface& /*surface*/, PlatformFont* /*font*/, ShapedFaceId /*face*/,
                    std::uint32_t /*glyphIndex*/, std::int32_t /*largestEdge*/, const GlyphMetrics& /*metrics*/,
                    std::int32_t /*width*/, std::int32_t /*height*/, std::uint8_t* /*rgb*/) {
    return false;
}

}  // namespace glsurface::platform
