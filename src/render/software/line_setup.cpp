#include "render/software/line_setup.h"

#include <cmath>
#include <initializer_list>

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
// line that runs mostly along x, u = x and v = y; otherwise they swap, with the
// few differences the rasteriser has between its two cases passed in.
struct AxisView {
    float u, v, du, dv;  // position and offset from the pixel centre
};

// Whether the start pixel is drawn: the line leaves the diamond around its
// pixel centre.
bool startDrawn(const AxisView& a, float dU, float dV, float slope) {
    if (std::fabs(a.du) + std::fabs(a.dv) < 0.5f) return true;
    if (nonNegative(a.du) == nonNegative(-dU)) return false;
    if (nonNegative(-a.dv) != nonNegative(dV)) return true;
    const float crossing = fraction(a.v) + a.du * slope;
    return crossing < 1.0f && crossing > 0.0f;
}

bool endDrawn(const AxisView& b, float dU, float dV, float slope, bool closedLow) {
    if (std::fabs(b.du) + std::fabs(b.dv) < 0.5f) return false;
    if (nonNegative(b.du) != nonNegative(-dU)) return false;
    if (nonNegative(-b.dv) == nonNegative(dV)) return true;
    const float crossing = fraction(b.v) + b.du * slope;
    return crossing < 1.0f && (closedLow ? crossing >= 0.0f : crossing > 0.0f);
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
    EndPoint b = endPoint(x2, y2);
    // The width is taken in whole pixels, from one (NaN too) to 255 (the
    // widest line the GL path draws, measured).
    const float w = width > 1.0f ? (width < kMaxLineWidth ? width : kMaxLineWidth) : 1.0f;
    const std::int64_t whole = static_cast<std::int64_t>(w + 0.5f);  // halves round up
    const std::int64_t half = (whole * kSubpixelOne) / 2;

    float offX = 0.0f, offY = 0.0f, offEndX = 0.0f, offEndY = 0.0f;
    const EndPoint* first = &a;  // the end the outline starts from
    const EndPoint* second = &b;
    FixedVertex v[4];

    if (std::fabs(dx) >= std::fabs(dy)) {
        const float slope = dy / dx;
        if (b.dy == -0.5f && dy < 0.0f) b.dy = 0.5f;
        const bool drawStart = startDrawn(AxisView{a.x, a.y, a.dx, a.dy}, dx, dy, slope);
        const bool drawEnd = endDrawn(AxisView{b.x, b.y, b.dx, b.dy}, dx, dy, slope, false);
        if (dx < 0.0f) {
            // Outline from the right end (b) to the left end (a).
            first = &b;
            second = &a;
            if ((a.dx <= 0.0f) != drawStart) {
                offEndX = -a.dx - 0.5f;
                offEndY = offEndX * slope;
            }
            if ((b.dx > 0.0f) != drawEnd) {
                offX = -b.dx - 0.5f;
                offY = offX * slope;
            }
        } else {
            if ((a.dx > 0.0f) != drawStart) {
                offX = -a.dx + 0.5f;
                offY = offX * slope;
            }
            if ((b.dx <= 0.0f) != drawEnd) {
                offEndX = -b.dx + 0.5f;
                offEndY = offEndX * slope;
            }
        }
        const std::int64_t px = snapLineToFixed(first->x + offX), py = snapLineToFixed(first->y + offY);
        const std::int64_t qx = snapLineToFixed(second->x + offEndX), qy = snapLineToFixed(second->y + offEndY);
        v[0] = {px, py - half};
        v[1] = {qx, qy - half};
        v[2] = {qx, qy + half};
        v[3] = {px, py + half};
    } else {
        const float slope = dx / dy;
        if (b.dx == -0.5f && dx < 0.0f) b.dx = 0.5f;
        // Along y the roles of the axes swap; the start and end tests mirror.
        const bool drawStart = [&] {
            if (std::fabs(a.dx) + std::fabs(a.dy) < 0.5f) return true;
            if (nonNegative(-a.dy) == nonNegative(dy)) return false;
            if (nonNegative(a.dx) != nonNegative(-dx)) return true;
            const float crossing = fraction(a.x) + a.dy * slope;
            return crossing < 1.0f && crossing > 0.0f;
        }();
        const bool drawEnd = [&] {
            if (std::fabs(b.dx) + std::fabs(b.dy) < 0.5f) return false;
            if (nonNegative(-b.dy) != nonNegative(dy)) return false;
            if (nonNegative(b.dx) == nonNegative(-dx)) return true;
            const float crossing = fraction(b.x) + b.dy * slope;
            return crossing < 1.0f && crossing >= 0.0f;
        }();
        if (dy > 0.0f) {
            // Outline from the upper end (b) to the lower end (a).
            first = &b;
            second = &a;
            if ((a.dy >= 0.0f) != drawStart) {
                offEndY = -a.dy + 0.5f;
                offEndX = offEndY * slope;
            }
            if ((b.dy < 0.0f) != drawEnd) {
                offY = -b.dy + 0.5f;
                offX = offY * slope;
            }
        } else {
            if ((a.dy < 0.0f) != drawStart) {
                offY = -a.dy - 0.5f;
                offX = offY * slope;
            }
            if ((b.dy >= 0.0f) != drawEnd) {
                offEndY = -b.dy - 0.5f;
                offEndX = offEndY * slope;
            }
        }
        const std::int64_t px = snapLineToFixed(first->x + offX), py = snapLineToFixed(first->y + offY);
        const std::int64_t qx = snapLineToFixed(second->x + offEndX), qy = snapLineToFixed(second->y + offEndY);
        v[0] = {px - half, py};
        v[1] = {qx - half, qy};
        v[2] = {qx + half, qy};
        v[3] = {px + half, py};
    }
    out = outlineOf(v, 4);
    return true;
}

}  // namespace glsurface
