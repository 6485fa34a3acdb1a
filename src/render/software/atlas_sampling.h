// Reading coverage out of the atlas copy: texel by texel for quads drawn at
// their raster size, bilinear for scaled quads (power-of-two text).
#pragma once

#include <cmath>
#include <cstdint>

namespace glsurface {

struct AtlasView {
    const std::uint32_t* texels = nullptr;  // edge * edge words, 0x00RRGGBB coverage
    std::int32_t edge = 0;
};

// Bilinear filtering at texture coordinate (u, v) as the GL path's sampler
// does it for this atlas (its clamp mode sends it down the float path): the
// coordinate scaled to texels and clamped to [0, edge], less half a texel,
// float weights, texels outside the atlas black (the border), the two
// horizontal blends then the vertical one, each a multiply and an add.
// Returns coverage in [0, 1] per channel.
struct CoverageF {
    float r = 0.0f, g = 0.0f, b = 0.0f;
};

inline CoverageF sampleBilinear(const AtlasView& atlas, float u, float v) {
    const float e = static_cast<float>(atlas.edge);
    float su = u * e, sv = v * e;
    su = su > 0.0f ? (su < e ? su : e) : 0.0f;  // NaN to 0
    sv = sv > 0.0f ? (sv < e ? sv : e) : 0.0f;
    su -= 0.5f;
    sv -= 0.5f;
    const float fu = std::floor(su), fv = std::floor(sv);
    const std::int32_t x0 = static_cast<std::int32_t>(fu), y0 = static_cast<std::int32_t>(fv);
    const float ws = su - fu, wt = sv - fv;
    auto texel = [&](std::int32_t x, std::int32_t y, int c) -> float {
        if (x < 0 || y < 0 || x >= atlas.edge || y >= atlas.edge) return 0.0f;
        const std::uint32_t t =
            atlas.texels[static_cast<std::size_t>(y) * static_cast<std::size_t>(atlas.edge) + static_cast<std::size_t>(x)];
        return static_cast<float>((t >> (16 - 8 * c)) & 0xFFu) / 255.0f;
    };
    float out[3];
    for (int c = 0; c < 3; ++c) {
        const float a = texel(x0, y0, c), b = texel(x0 + 1, y0, c);
        const float d = texel(x0, y0 + 1, c), f = texel(x0 + 1, y0 + 1, c);
        const float top = a + ws * (b - a);
        const float bottom = d + ws * (f - d);
        out[c] = top + wt * (bottom - top);
    }
    return CoverageF{out[0], out[1], out[2]};
}

// A float in [0, 1] to its byte as the blender converts it.
inline std::uint32_t unitToByte(float v) {
    const float s = v * 255.0f + 0.5f;
    return s > 0.0f ? (s < 255.0f ? static_cast<std::uint32_t>(s) : 255u) : 0u;
}

}  // namespace glsurface
