/*
 * Sets up each frame and draws the simple shapes into the pixel buffer. beginFrame picks the
 * memory, decides which rows this frame may write (runs_, span_) and records a clear that
 * resolveClear carries out before the first draw or read. Rectangles become whole-pixel boxes cut
 * to the scissor and to each row run. Lines are cut to the frame and filled as convex outlines,
 * and rectangle borders are four such lines. readPixels copies the buffer out in either byte
 * order.
 */
#include "render/software/software_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/window.h"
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
    // A platform frame draws straight into the memory the platform presents.
    if (platform_ != nullptr) external_ = platform::beginSoftwareFrame(*platform_, width, height);
    // A platform or setTarget buffer is used only when its size is exactly the frame's and each
    // row is wide enough. Otherwise the renderer's own buffer is used.
    if (external_.pixels != nullptr && external_.width == width && external_.height == height &&
        external_.stride >= width) {
        frame_ = external_;
    } else {
        // The own buffer is reallocated, and zeroed, only when the size changes, so a steady frame
        // allocates nothing.
        if (ownWidth_ != width || ownHeight_ != height) {
            own_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
            ownWidth_ = width;
            ownHeight_ = height;
        }
        frame_ = PixelTarget{own_.data(), width, height, width};
    }
    transform_.set(width, height);
    // Only rows the last frame left in this very memory may be kept.
    const bool kept = limited_ && frame_.pixels == last_.pixels && frame_.width == last_.width &&
                      frame_.height == last_.height && frame_.stride == last_.stride;
    runs_ = RowRuns::all(width, height);
    if (kept) {
        runs_ = RowRuns{};
        for (int i = 0; i < limit_.count; ++i) {
            // Limit rows outside the frame are dropped, and runs left empty are not added.
            const PixelRect r = intersect(PixelRect{0, 0, width, height}, limit_.runs[i]);
            if (!r.empty()) runs_.add(width, r.top, r.bottom());
        }
    }
    span_ = runs_.span();
    // A limit applies to one frame only; the next frame draws every row unless limitNextFrame is
    // called again.
    limited_ = false;
    last_ = frame_;
    // Any scissor from the previous frame is dropped.
    clip_ = frameRect();

    // A background with no colour clears to opaque white.
    clearPixel_ = hasColour(background) ? opaquePixel(background) : 0xFFFFFFFFu;
    clearPending_ = true;
}

void SoftwareRenderer::clearFrame() {
    clearPending_ = false;
    // Only rows of runs_ are cleared, full width. Rows a kept frame does not draw keep the
    // previous frame's pixels.
    for (int i = 0; i < runs_.count; ++i) {
        for (std::int32_t y = runs_.runs[i].top; y < runs_.runs[i].bottom(); ++y) {
            std::uint32_t* row =
                frame_.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.stride);
            fill_(row, static_cast<std::size_t>(frame_.width), clearPixel_);
        }
    }
}

// ---- scissor ----------------------------------------------------------------

void SoftwareRenderer::setScissor(const PixelRect& box) { clip_ = intersect(frameRect(), box); }

// Resets to frameRect(), not to the whole buffer, so a kept frame still writes only its own span.
void SoftwareRenderer::clearScissor() { clip_ = frameRect(); }

// ---- rectangles and lines -----------------------------------------------------

// An axis-aligned quad: the pixels whose centres lie inside, left and bottom
// edges inclusive (as measured on the GL path). Corners may come in either order. Empty for NaN corners.
PixelRect SoftwareRenderer::rectanglePixels(float x0, float y0, float x1, float y1, const PixelRect& clip) const {
    float wx0 = transform_.x(x0), wx1 = transform_.x(x1);
    float wy0 = transform_.y(y0), wy1 = transform_.y(y1);
    // Checked before clamping, because std::clamp passes NaN through and it would reach the
    // integer conversion in snapToFixed.
    if (std::isnan(wx0) || std::isnan(wx1) || std::isnan(wy0) || std::isnan(wy1)) return PixelRect{};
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
    // The clip lies inside the frame and the corners are in order: so are
    // the clamped edges.
    const std::int32_t right = clip.left + clip.width, bottom = clip.top + clip.height;
    // Example on a 100 by 100 frame: x0 = 0 becomes window 0, fixed -128, and ceilPixel gives 0.
    // x1 = 10 becomes fixed 2432, and ceilPixel gives 10. So columns 0 to 9 are covered. Rows work
    // out the same way through rowAfter, giving top 0 and bottom 10.
    const std::int32_t left = clampTo(ceilPixel(fx0), clip.left, right), top = clampTo(rowAfter(fy0), clip.top, bottom);
    return PixelRect{left, top, clampTo(ceilPixel(fx1), clip.left, right) - left,
                     clampTo(rowAfter(fy1), clip.top, bottom) - top};
}

void SoftwareRenderer::fillRectangle(float x0, float y0, float x1, float y1, std::uint32_t pixel,
                                     const PixelRect& clip) {
    const PixelRect all = rectanglePixels(x0, y0, x1, y1, clip);
    if (all.empty()) return;
    for (int i = 0; i < runs_.count; ++i) {
        // Each run is full width, so this leaves only the rows this frame draws.
        const PixelRect r = intersect(all, runs_.runs[i]);
        for (std::int32_t y = r.top; y < r.bottom(); ++y) {
            std::uint32_t* row =
                frame_.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.stride);
            fill_(row + r.left, static_cast<std::size_t>(r.width), pixel);
        }
    }
}

void SoftwareRenderer::fillOutline(const ConvexOutline& outline, std::uint32_t pixel, const PixelRect& clip) {
    auto fill = [&](std::int32_t y, std::int32_t left, std::int32_t right) {
        std::uint32_t* row = frame_.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.stride);
        fillPixels(row + left, static_cast<std::size_t>(right - left), pixel);
    };
    // With one run, span_ equals that run, and clip already lies inside span_, so no cutting is
    // needed.
    if (runs_.count == 1) {
        forEachSpan(outline, clip, fill);
        return;
    }
    for (int i = 0; i < runs_.count; ++i) {
        const PixelRect c = intersect(clip, runs_.runs[i]);
        if (!c.empty()) forEachSpan(outline, c, fill);
    }
}

// A line reaching outside the frame is cut to it first, as the GL path cuts it.
void SoftwareRenderer::strokeLine(float x1, float y1, float x2, float y2, float width, std::uint32_t pixel) {
    ClipVertex a = clipVertex(transform_, x1, y1), b = clipVertex(transform_, x2, y2);
    // NaN coordinates would give an outsideMask of 0 and pass as inside, so they are rejected
    // here.
    if (std::isnan(a.cx) || std::isnan(a.cy) || std::isnan(b.cx) || std::isnan(b.cy)) return;
    if (!clipLine(transform_, a, b)) return;
    ConvexOutline outline;
    if (lineOutline(a.wx, a.wy, b.wx, b.wy, width, outline)) fillOutline(outline, pixel, clip_);
}

void SoftwareRenderer::drawLine(float x1, float y1, float x2, float y2, float width, std::int32_t colour) {
    resolveClear();
    strokeLine(x1, y1, x2, y2, width, opaquePixel(colour));
}

void SoftwareRenderer::drawRectangle(float x, float y, float width, float height, std::int32_t fillColour,
                                     std::int32_t borderColour, float borderWidth) {
    resolveClear();
    const float right = x + width;
    const float bottom = y + height;
    if (hasColour(fillColour)) {
        fillRectangle(x, y, right, bottom, opaquePixel(fillColour), clip_);
    }
    if (hasColour(borderColour)) {
        // A loop through the centres of the outermost pixel rows and columns.
        const std::uint32_t pixel = opaquePixel(borderColour);
        // Each line is centred half a pixel in from the edges, so a border of width 1 covers
        // exactly the outermost rows and columns. The fill is drawn first, and the border
        // overwrites it.
        const float l = x + 0.5f, t = y + 0.5f, r = right - 0.5f, b = bottom - 0.5f;
        strokeLine(l, t, r, t, borderWidth, pixel);
        strokeLine(r, t, r, b, borderWidth, pixel);
        strokeLine(r, b, l, b, borderWidth, pixel);
        strokeLine(l, b, l, t, borderWidth, pixel);
    }
}

// ---- read-back ----------------------------------------------------------------

void SoftwareRenderer::readPixels(std::int32_t x, std::int32_t top, std::int32_t width, std::int32_t height,
                                  std::uint8_t* out, std::size_t rowBytes, PixelOrder order) {
    // An empty request or a missing frame writes nothing to out.
    if (width <= 0 || height <= 0 || frame_.pixels == nullptr) return;
    // A clear still pending is carried out first, so the bytes read are the cleared ones.
    resolveClear();
    const std::int64_t x0 = std::max<std::int64_t>(x, 0);
    // The copy is clamped to the frame. Destination pixels that fall outside it are left
    // untouched, and the offsets y - top and x0 - x keep the pixels that remain in place.
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{x} + width, frame_.width);
    const std::int64_t y0 = std::max<std::int64_t>(top, 0);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{top} + height, frame_.height);
    // Byte shifts of the first and third bytes: R then B, or B then R.
    const int first = order == PixelOrder::Rgba ? 16 : 0;
    const int third = order == PixelOrder::Rgba ? 0 : 16;
    // Bgra forces alpha to 255. Rgba copies the pixel's top byte as it is.
    const std::uint32_t opaque = order == PixelOrder::Bgra ? 0xFF000000u : 0u;
    for (std::int64_t y = y0; y < y1; ++y) {
        const std::uint32_t* src = frame_.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.stride);
        std::uint8_t* to = out + static_cast<std::size_t>(y - top) * rowBytes + static_cast<std::size_t>(x0 - x) * 4u;
        for (std::int64_t i = x0; i < x1; ++i, to += 4) {
            const std::uint32_t p = src[i] | opaque;
            // Example: 0xFF112233 in Rgba gives bytes 11 22 33 FF, and in Bgra gives 33 22 11 FF.
            to[0] = static_cast<std::uint8_t>(p >> first);
            to[1] = static_cast<std::uint8_t>(p >> 8);
            to[2] = static_cast<std::uint8_t>(p >> third);
            to[3] = static_cast<std::uint8_t>(p >> 24);
        }
    }
}

}  // namespace glsurface
