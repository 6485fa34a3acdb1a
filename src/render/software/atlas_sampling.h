// Reading coverage out of the atlas copy: texel by texel for quads drawn at
// their raster size, bilinear for scaled quads (power-of-two text).
#pragma once

#include <cmath>
#include <cstdint>

namespace glsurface {

struct AtlasView {
    const std::uint8_t* texels = nullptr;  // RGB, edge * edge
    std::int32_t edge = 0;
};

struct Coverage {
    std::uint32_t r = 0, g = 0, b = 0;
};

// Bilinear filtering at texture coordinate (u, v) as the GL path's sampler
// does it for an 8-bit texture: the coordinate clamped to [0, 1], taken to
// 1/256 texel (truncated) less half a texel, weights of 8 bits, texels
// outside the atlas black (the clamp mode's border).
inline Coverage sampleBilinear(const AtlasView& atlas, float u, float v) {
    const float e = static_cast<float>(atlas.edge);
    u = u > 0.0f ? (u < 1.0f ? u : 1.0f) : 0.0f;  // NaN to 0
    v = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
    const std::int32_t s = static_cast<std::int32_t>(u * e * 256.0f) - 128;
    const std::int32_t t = static_cast<std::int32_t>(v * e * 256.0f) - 128;
    const std::int32_t x0 = s >> 8, y0 = t >> 8;
    const std::int32_t ws = s & 0xFF, wt = t & 0xFF;
    auto texel = [&](std::int32_t x, std::int32_t y, int c) -> std::int32_t {
        if (x < 0 || y < 0 || x >= atlas.edge || y >= atlas.edge) return 0;
        return atlas.texels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(atlas.edge) +
                             static_cast<std::size_t>(x)) * 3u + static_cast<std::size_t>(c)];
    };
    auto lerp = [](std::int32_t a, std::int32_t b, std::int32_t w) { return a + (((b - a) * w) >> 8); };
    std::uint32_t out[3];
    for (int c = 0; c < 3; ++c) {
        const std::int32_t top = lerp(texel(x0, y0, c), texel(x0 + 1, y0, c), ws);
        const std::int32_t bottom = lerp(texel(x0, y0 + 1, c), texel(x0 + 1, y0 + 1, c), ws);
        out[c] = static_cast<std::uint32_t>(lerp(top, bottom, wt));
    }
    return Coverage{out[0], out[1], out[2]};
}

}  // namespace glsurface
