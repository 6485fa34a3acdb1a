// Frame coordinates to the rasteriser's fixed point, computed the way the GL
// path computes them: the orthographic projection in single precision (a
// multiply and an add), the viewport transform as a fused multiply-add (as
// llvmpipe's generated code does it on this machine: on sizes that are not
// powers of two this round-off decides which side of a pixel centre a vertex
// lands, and only this combination matches every measured line end), then
// snapped to 1/256 pixel with pixel centres on whole numbers.
#pragma once

#include <cmath>
#include <cstdint>

namespace glsurface {

constexpr int kSubpixelBits = 8;
constexpr std::int64_t kSubpixelOne = std::int64_t{1} << kSubpixelBits;

// Vertices further than this from the frame are clipped before snapping, so
// that fixed-point products stay inside 64 bits.
constexpr float kGuardBand = 65536.0f;

struct WindowTransform {
    float scaleX = 1.0f, scaleY = -1.0f;    // 2 / width, -2 / height (the projection)
    float halfWidth = 0.5f, halfHeight = 0.5f;
    float width = 1.0f, height = 1.0f;

    void set(std::int32_t w, std::int32_t h) {
        width = static_cast<float>(w);
        height = static_cast<float>(h);
        scaleX = 2.0f / width;
        scaleY = 2.0f / -height;
        halfWidth = width * 0.5f;
        halfHeight = height * 0.5f;
    }

    // Window position of a frame coordinate: normalised device coordinate,
    // then the viewport (flipped in y: rows count from the top).
    float x(float v) const { return std::fma(ndcX(v), halfWidth, halfWidth); }
    float y(float v) const { return std::fma(ndcY(v), -halfHeight, halfHeight); }

    // The projection alone (clip coordinates; w is 1): a multiply and an add.
    float ndcX(float v) const { return v * scaleX + -1.0f; }
    float ndcY(float v) const { return v * scaleY + 1.0f; }
};

// Window position to fixed point: (v - 0.5) * 256, nearest even. The caller
// keeps |v| within the guard band.
inline std::int64_t snapToFixed(float v) {
    return static_cast<std::int64_t>(std::nearbyint((v - 0.5f) * 256.0f));
}

// The same for line ends, which the rasteriser rounds half away from zero.
inline std::int64_t snapLineToFixed(float v) {
    const float f = 256.0f * (v - 0.5f);
    return f >= 0.0f ? static_cast<std::int64_t>(f + 0.5f) : static_cast<std::int64_t>(f - 0.5f);
}

// Whole pixels: the first pixel index whose centre (i * 256 in fixed point)
// is at or past `fixed` (columns: a left edge keeps a centre on it)...
inline std::int64_t ceilPixel(std::int64_t fixed) {
    const std::int64_t q = fixed / kSubpixelOne;
    return (fixed % kSubpixelOne != 0 && fixed > 0) ? q + 1 : q;
}

// ...and the first whose centre is past it (rows: a top edge drops a centre
// on it, a bottom edge keeps it).
inline std::int64_t rowAfter(std::int64_t fixed) {
    const std::int64_t q = fixed / kSubpixelOne;
    return ((fixed % kSubpixelOne != 0 && fixed < 0) ? q - 1 : q) + 1;
}

}  // namespace glsurface
