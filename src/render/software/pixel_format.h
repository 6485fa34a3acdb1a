// Colours as the pixel buffer holds them: 0xAARRGGBB words, alpha 255.
#pragma once

#include <cmath>
#include <cstdint>

namespace glsurface {

// A PackedColor (0x00RRGGBB; higher bits ignored) as an opaque pixel.
inline std::uint32_t opaquePixel(std::int32_t packed) {
    return 0xFF000000u | (static_cast<std::uint32_t>(packed) & 0xFFFFFFu);
}

// A colour channel the batches hold as a float in [0, 1] back to its byte:
// the nearest of the 256 levels, as the GL path converts it.
inline std::uint32_t channelByte(float v) {
    if (!(v > 0.0f)) return 0;  // NaN too
    if (v >= 1.0f) return 255;
    return static_cast<std::uint32_t>(std::nearbyint(v * 255.0f));
}

inline std::uint32_t pixelFromChannels(const float* rgb) {
    return 0xFF000000u | (channelByte(rgb[0]) << 16) | (channelByte(rgb[1]) << 8) | channelByte(rgb[2]);
}

}  // namespace glsurface
