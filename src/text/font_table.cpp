#include "text/font_table.h"

#include <cmath>
#include <cstring>

#include "api/surface.h"
#include "platform/fonts.h"
#include "util/numeric.h"

namespace glsurface {

namespace {

// 4, 8, 16, 32, 64 or 128: the power of two nearest the size on a log scale.
// NaN and anything at or below 1 give 4, +infinity gives 128. The logarithm is
// clamped as a float before rounding, which gives the same result as rounding
// first and then clamping (the bounds are whole numbers) and keeps lroundf
// away from values it cannot represent.
std::int32_t powerOfTwoRasterSize(float fontSize) {
    if (std::isnan(fontSize)) return 4;
    const float m = fontSize > 1.0f ? fontSize : 1.0f;
    float e = std::log2f(m);
    if (e < 2.0f) e = 2.0f;
    if (e > 7.0f) e = 7.0f;
    return std::int32_t{1} << std::lroundf(e);
}

// The size rounded half up, at least 1. Sums of 2^31 and more, and NaN, give 1.
std::int32_t roundedRasterSize(float fontSize) {
    const float v = fontSize + 0.5f;
    if (!(v < 2147483648.0f)) return 1;
    const std::int32_t r = truncToInt32(v, 1);
    return r < 1 ? 1 : r;
}

}  // namespace

std::int32_t fontRasterSize(const Surface& surface, float fontSize) {
    return surface.powerOfTwoText ? powerOfTwoRasterSize(fontSize) : roundedRasterSize(fontSize);
}

FontEntry& findOrCreateFont(Surface& surface, std::int32_t rasterSize, bool bold) {
    auto [it, inserted] = surface.fontTable.try_emplace(fontKey(rasterSize, bold));
    FontEntry& entry = it->second;
    if (!inserted) return entry;
    // The entry stays whatever the font renderer says; a null font keeps zero metrics.
    FontMetrics metrics;
    entry.font = platform::createFont(*surface.platform, rasterSize, bold, metrics);
    entry.ascent = metrics.ascent;
    entry.descent = metrics.descent;
    entry.rasterSize = rasterSize;
    entry.bold = bold;
    return entry;
}

FontEntry& resolveTextFont(Surface& surface, float fontSize, bool bold, std::int32_t& rasterSize) {
    std::uint32_t bits;
    std::memcpy(&bits, &fontSize, sizeof bits);
    if (surface.recentFont && bits == surface.recentSizeBits && bold == surface.recentBold &&
        surface.powerOfTwoText == surface.recentPowerOfTwo) {
        rasterSize = surface.recentRasterSize;
        return *surface.recentFont;
    }
    rasterSize = fontRasterSize(surface, fontSize);
    FontEntry& entry = findOrCreateFont(surface, rasterSize, bold);
    surface.recentFont = &entry;
    surface.recentSizeBits = bits;
    surface.recentRasterSize = rasterSize;
    surface.recentBold = bold;
    surface.recentPowerOfTwo = surface.powerOfTwoText;
    return entry;
}

}  // namespace glsurface
