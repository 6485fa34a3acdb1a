#include "render/software/software_renderer.h"

#include <algorithm>
#include <cmath>

#include "render/software/edge_planes.h"
#include "render/software/line_setup.h"
#include "render/software/pixel_format.h"
#include "render/software/viewport_clip.h"
#include "util/colour.h"
#include "util/numeric.h"

namespace glsurface {

void SoftwareRenderer::beginFrame(std::int32_t width, std::int32_t height, std::int32_t background) {
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    if (external_.pixels != nullptr && external_.width == width && external_.height == height &&
        external_.stride >= width) {
        frame_ = external_;
    } else {
        if (ownWidth_ != width || ownHeight_ != height) {
            own_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
            ownWidth_ = width;
            ownHeight_ = height;
        }
        frame_ = PixelTarget{own_.data(), width, height, width};
    }
    transform_.set(width, height);
    if (!scissorSet_) {
        // The GL scissor box starts as the whole drawable.
        scissor_ = BottomUpBox{0, 0, width, height};
        scissorSet_ = true;
    }
    scissorOn_ = false;
    atlasBound_ = false;

    const std::uint32_t pixel = hasColour(background) ? opaquePixel(background) : 0xFFFFFFFFu;
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint32_t* row = frame_.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.stride);
        fillPixels(row, static_cast<std::size_t>(width), pixel);
    }
}

// ---- scissor ----------------------------------------------------------------

// Negative sizes are refused and leave the box in force, as glScissor does.
void SoftwareRenderer::setScissor(const ScissorRect& box) {
    scissorOn_ = true;
    if (box.width < 0 || box.height < 0) return;
    scissor_ = BottomUpBox{box.left, saturatingSub(frame_.height, box.bottomEdge), box.width, box.height};
}

void SoftwareRenderer::clearScissor() { scissorOn_ = false; }

ClipBox SoftwareRenderer::boxFromBottomUp(const BottomUpBox& box) const {
    const std::int64_t h = frame_.height;
    ClipBox c;
    c.left = clampTo(box.x, 0, frame_.width);
    c.right = clampTo(box.x + box.width, 0, frame_.width);
    c.top = clampTo(h - (box.y + box.height), 0, frame_.height);
    c.bottom = clampTo(h - box.y, 0, frame_.height);
    return c;
}

ClipBox SoftwareRenderer::clipBox() const {
    return scissorOn_ ? intersect(frameBox(), boxFromBottomUp(scissor_)) : frameBox();
}

// ---- rectangles and lines -----------------------------------------------------

// An axis-aligned quad: the pixels whose centres lie inside, left and bottom
// edges inclusive (as measured on the GL path). Corners may come in either order. Empty for NaN corners.
ClipBox SoftwareRenderer::rectanglePixels(float x0, float y0, float x1, float y1, const ClipBox& clip) const {
    float wx0 = transform_.x(x0), wx1 = transform_.x(x1);
    float wy0 = transform_.y(y0), wy1 = transform_.y(y1);
    if (std::isnan(wx0) || std::isnan(wx1) || std::isnan(wy0) || std::isnan(wy1)) return ClipBox{};
    // Clamping to the guard band changes no pixel of the frame.
    const float w = transform_.width, h = transform_.height;
    wx0 = std::clamp(wx0, -kGuardBand, w + kGuardBand);
    wx1 = std::clamp(wx1, -kGuardBand, w + kGuardBand);
    wy0 = std::clamp(wy0, -kGuardBand, h + kGuardBand);
    wy1 = std::clamp(wy1, -kGuardBand, h + kGuardBand);
    std::int64_t fx0 = snapToFixed(wx0), fx1 = snapToFixed(wx1);
    std::int64_t fy0 = snapToFixed(wy0), fy1 = snapToFixed(wy1);
    if (fx0 > fx1) std::swap(fx0, fx1);
    if (fy0 > fy1) std::swap(fy0, fy1);
    ClipBox r;
    r.left = clampTo(ceilPixel(fx0), clip.left, clip.right);
    r.right = clampTo(ceilPixel(fx1), clip.left, clip.right);
    r.top = clampTo(rowAfter(fy0), clip.top, clip.bottom);
    r.bottom = clampTo(rowAfter(fy1), clip.top, clip.bottom);
    return r;
}

void SoftwareRenderer::fillRectangle(float x0, float y0, float x1, float y1, std::uint32_t pixel,
                                     const ClipBox& clip) {
    const ClipBox r = rectanglePixels(x0, y0, x1, y1, clip);
    if (r.empty()) return;
    for (std::int32_t y = r.top; y < r.bottom; ++y) {
        std::uint32_t* row = frame_.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.stride);
        fillPixels(row + r.left, static_cast<std::size_t>(r.right - r.left), pixel);
    }
}

void SoftwareRenderer::fillOutline(const ConvexOutline& outline, std::uint32_t pixel, const ClipBox& clip) {
    forEachSpan(outline, clip, [&](std::int32_t y, std::int32_t left, std::int32_t right) {
        std::uint32_t* row = frame_.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.stride);
        fillPixels(row + left, static_cast<std::size_t>(right - left), pixel);
    });
}

// glLineWidth refuses widths of zero and below and keeps the one in force.
void SoftwareRenderer::setLineWidth(float width) {
    if (!(width <= 0.0f)) lineWidth_ = width;
}

// A line reaching outside the frame is cut to it first, as the GL path cuts it.
void SoftwareRenderer::strokeLine(float x1, float y1, float x2, float y2, std::uint32_t pixel) {
    ClipVertex a = clipVertex(transform_, x1, y1), b = clipVertex(transform_, x2, y2);
    if (std::isnan(a.cx) || std::isnan(a.cy) || std::isnan(b.cx) || std::isnan(b.cy)) return;
    if (!clipLine(transform_, a, b)) return;
    ConvexOutline outline;
    if (lineOutline(a.wx, a.wy, b.wx, b.wy, lineWidth_, outline)) fillOutline(outline, pixel, clipBox());
}

void SoftwareRenderer::drawLine(float x1, float y1, float x2, float y2, float width, std::int32_t colour) {
    setLineWidth(width);
    strokeLine(x1, y1, x2, y2, opaquePixel(colour));
    ++drawStats().drawCalls;
}

void SoftwareRenderer::drawRectangle(float x, float y, float width, float height, std::int32_t fillColour,
                                     std::int32_t borderColour, float borderWidth) {
    const float right = x + width;
    const float bottom = y + height;
    if (hasColour(fillColour)) {
        fillRectangle(x, y, right, bottom, opaquePixel(fillColour), clipBox());
        ++drawStats().drawCalls;
    }
    if (hasColour(borderColour)) {
        // A loop through the centres of the outermost pixel rows and columns.
        const std::uint32_t pixel = opaquePixel(borderColour);
        setLineWidth(borderWidth);
        const float l = x + 0.5f, t = y + 0.5f, r = right - 0.5f, b = bottom - 0.5f;
        strokeLine(l, t, r, t, pixel);
        strokeLine(r, t, r, b, pixel);
        strokeLine(r, b, l, b, pixel);
        strokeLine(l, b, l, t, pixel);
        ++drawStats().drawCalls;
    }
}

// ---- read-back ----------------------------------------------------------------

void SoftwareRenderer::readPixels(std::int32_t x, std::int32_t top, std::int32_t width, std::int32_t height,
                                  std::uint8_t* rgba) {
    if (width <= 0 || height <= 0 || frame_.pixels == nullptr) return;
    const std::int64_t x0 = std::max<std::int64_t>(x, 0);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{x} + width, frame_.width);
    const std::int64_t y0 = std::max<std::int64_t>(top, 0);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{top} + height, frame_.height);
    for (std::int64_t y = y0; y < y1; ++y) {
        const std::uint32_t* src = frame_.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.stride);
        std::uint8_t* out = rgba + (static_cast<std::size_t>(y - top) * static_cast<std::size_t>(width) +
                                    static_cast<std::size_t>(x0 - x)) * 4u;
        for (std::int64_t i = x0; i < x1; ++i, out += 4) {
            const std::uint32_t p = src[i];
            out[0] = static_cast<std::uint8_t>(p >> 16);
            out[1] = static_cast<std::uint8_t>(p >> 8);
            out[2] = static_cast<std::uint8_t>(p);
            out[3] = static_cast<std::uint8_t>(p >> 24);
        }
    }
}

}  // namespace glsurface
