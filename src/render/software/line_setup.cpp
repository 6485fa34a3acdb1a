#include "render/software/line_setup.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "render/software/window_transform.h"

namespace glsurface {

namespace {

constexpr float kMaxLineWidth = 255.0f;

bool nonNegative(float v) { return v >= 0.0f; }
float fraction(float v) { return v - std::floor(v); }

// Where an end of the line sits in its pixel, relative to the pixel centre.
struct EndPoint {
    float x, y;    // window position
    float dx, dy;  // offset from the centre of the pixel it lies in
};

EndPoint endPoint(float x, float y) { return EndPoint{x, y, x - std::floor(x) - 0.5f, y - std::floor(y) - 0.5f}; }

// The rules below are written for the major axis u and the minor axis v: for a
// line that runs mostly along x, u = x and v = y; otherwise they swap.
struct AxisView {
    float u, v, du, dv;  // position and offset from the pixel centre
};

// The tie-breaks the GL path's rasteriser applies per major axis, measured:
// its y-major case is its x-major case with both axes' signs flipped in the
// exit tests and the end offsets, and it also draws an end pixel whose
// crossing lies exactly on the pixel's low edge.
struct AxisRules {
    float sign;          // +1 along x, -1 along y: flips the exit tests and end offsets
    bool endClosedLow;   // an end crossing of exactly 0 still draws the end pixel
};

constexpr AxisRules kAlongX{1.0f, false};
constexpr AxisRules kAlongY{-1.0f, true};

// Whether the start pixel is drawn: the line leaves the diamond around its
// pixel centre.
bool startDrawn(const AxisView& a, float dU, float dV, float slope, const AxisRules& rules) {
    const float s = rules.sign;
    if (std::fabs(a.du) + std::fabs(a.dv) < 0.5f) return true;
    if (nonNegative(s * a.du) == nonNegative(-s * dU)) return false;
    if (nonNegative(-s * a.dv) != nonNegative(s * dV)) return true;
    const float crossing = fraction(a.v) + a.du * slope;
    return crossing < 1.0f && crossing > 0.0f;
}

bool endDrawn(const AxisView& b, float dU, float dV, float slope, const AxisRules& rules) {
    const float s = rules.sign;
    if (std::fabs(b.du) + std::fabs(b.dv) < 0.5f) return false;
    if (nonNegative(s * b.du) != nonNegative(-s * dU)) return false;
    if (nonNegative(-s * b.dv) == nonNegative(s * dV)) return true;
    const float crossing = fraction(b.v) + b.du * slope;
    return crossing < 1.0f && (rules.endClosedLow ? crossing >= 0.0f : crossing > 0.0f);
}

// The outline of a line from a to b along its major axis u, as four vertices
// (u, v) with the width `half` on each side across v. The ends move to the
// pixel edge where the start and end rules disagree with where they lie.
void axisOutline(const AxisView& a, AxisView b, float dU, float dV, const AxisRules& rules, std::int64_t half,
                 FixedVertex (&v)[4]) {
    const float s = rules.sign;
    const float slope = dV / dU;
    if (b.dv == -0.5f && dV < 0.0f) b.dv = 0.5f;
    const bool drawStart = startDrawn(a, dU, dV, slope, rules);
    const bool drawEnd = endDrawn(b, dU, dV, slope, rules);
    float offU = 0.0f, offEndU = 0.0f;
    const AxisView* first = &a;  // the end the outline starts from
    const AxisView* second = &b;
    if (s * dU < 0.0f) {
        // Outline from b to a.
        first = &b;
        second = &a;
        if ((s * a.du <= 0.0f) != drawStart) offEndU = -a.du - s * 0.5f;
        if ((s * b.du > 0.0f) != drawEnd) offU = -b.du - s * 0.5f;
    } else {
        if ((s * a.du > 0.0f) != drawStart) offU = -a.du + s * 0.5f;
        if ((s * b.du <= 0.0f) != drawEnd) offEndU = -b.du + s * 0.5f;
    }
    const std::int64_t pu = snapLineToFixed(first->u + offU), pv = snapLineToFixed(first->v + offU * slope);
    const std::int64_t qu = snapLineToFixed(second->u + offEndU), qv = snapLineToFixed(second->v + offEndU * slope);
    v[0] = {pu, pv - half};
    v[1] = {qu, qv - half};
    v[2] = {qu, qv + half};
    v[3] = {pu, pv + half};
}

}  // namespace

bool lineOutline(float x1, float y1, float x2, float y2, float width, ConvexOutline& out) {
    // Ends come cut to the frame; anything else (NaN, far away) draws nothing.
    for (float v : {x1, y1, x2, y2})
        if (!(std::fabs(v) <= kGuardBand)) return false;
    const float dx = x1 - x2;
    const float dy = y1 - y2;
    if (dx * dx + dy * dy == 0.0f) return false;

    const EndPoint a = endPoint(x1, y1);
    const EndPoint b = endPoint(x2, y2);
    // The width is taken in whole pixels, from one (NaN too) to 255 (the
    // widest line the GL path draws, measured).
    const float w = width > 1.0f ? (width < kMaxLineWidth ? width : kMaxLineWidth) : 1.0f;
    const std::int64_t whole = static_cast<std::int64_t>(w + 0.5f);  // halves round up
    const std::int64_t half = (whole * kSubpixelOne) / 2;

    FixedVertex v[4];
    if (std::fabs(dx) >= std::fabs(dy)) {
        axisOutline({a.x, a.y, a.dx, a.dy}, {b.x, b.y, b.dx, b.dy}, dx, dy, kAlongX, half, v);
    } else {
        axisOutline({a.y, a.x, a.dy, a.dx}, {b.y, b.x, b.dy, b.dx}, dy, dx, kAlongY, half, v);
        for (FixedVertex& p : v) std::swap(p.x, p.y);  // (u, v) back to (x, y)
    }
    out = outlineOf(v, 4);
    return true;
}

}  // namespace glsurface
