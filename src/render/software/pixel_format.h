// Colours as the pixel buffer holds them: 0xAARRGGBB words, alpha 255.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// The two roundings of a product of two bytes over 255 in the GL path's
// glyph blending (measured on llvmpipe for every pair of bytes; the table in
// tests/test_blend_rounding.cpp). Written once for a plain integer and for
// GCC vector lanes of 16 bits: every intermediate stays below 65536.
//
// The blender's multiply (the first pass, destination times one minus
// coverage): m = a * b, then (m + (m >> 8) + 128) >> 8, which is not always
// the nearest byte.
template <typename T>
inline T blenderProduct(T a, T b) {
    const T m = a * b;
    return (m + (m >> 8) + 128) >> 8;
}

// The nearest byte, (a * b + 127) / 255 (the second pass, coverage times
// colour), computed without a division as (y + 1 + (y >> 8)) >> 8 with
// y = a * b + 127, equal to it for every pair of bytes.
template <typename T>
inline T nearestProduct(T a, T b) {
    const T y = a * b + 127;
    return (y + 1 + (y >> 8)) >> 8;
}

inline std::uint32_t pixelFromChannels(const float* rgb) {
    return 0xFF000000u | (channelByte(rgb[0]) << 16) | (channelByte(rgb[1]) << 8) | channelByte(rgb[2]);
}

// Sets `n` pixels to `pixel` (the fills of the clear and of the rectangles
// are most of a frame's writes): the C library's block set when all four
// bytes agree (white), else sixteen bytes per store.
inline void fillPixels(std::uint32_t* dst, std::size_t n, std::uint32_t pixel) {
    if ((pixel & 0xFFu) * 0x01010101u == pixel) {
        std::memset(dst, static_cast<int>(pixel & 0xFFu), n * 4u);
        return;
    }
    std::uint32_t four[4] = {pixel, pixel, pixel, pixel};
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        std::memcpy(dst + i, four, 16);
        std::memcpy(dst + i + 4, four, 16);
        std::memcpy(dst + i + 8, four, 16);
        std::memcpy(dst + i + 12, four, 16);
    }
    for (; i + 4 <= n; i += 4) std::memcpy(dst + i, four, 16);
    for (; i < n; ++i) dst[i] = pixel;
}

}  // namespace glsurface
