// A software frame in memory of our own, for frames no window system shares:
// the probe's, and the X11 frame when the server cannot share memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "platform/pixel_target.h"
#include "platform/window.h"

namespace glsurface {

// A requested frame side as software frames take it: 1 to kMaxSoftwareFrameSide.
inline std::int32_t softwareFrameSide(std::int32_t v) {
    return v < 1 ? 1 : v > platform::kMaxSoftwareFrameSide ? platform::kMaxSoftwareFrameSide : v;
}

class MemoryFrame {
public:
    // The frame at width by height (each within softwareFrameSide), kept when
    // the size is unchanged and otherwise made anew, all zero. Empty (and the
    // old frame gone) when the memory cannot be had.
    PixelTarget resize(std::int32_t width, std::int32_t height) {
        if (!pixels_ || width != width_ || height != height_) {
            release();
            const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
            pixels_.reset(new (std::nothrow) std::uint32_t[count]());
            if (!pixels_) return {};
            width_ = width;
            height_ = height;
        }
        return target();
    }

    PixelTarget target() const {
        if (!pixels_) return {};
        return PixelTarget{pixels_.get(), width_, height_, width_};
    }

    void release() {
        pixels_.reset();
        width_ = 0;
        height_ = 0;
    }

private:
    std::unique_ptr<std::uint32_t[]> pixels_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
};

}  // namespace glsurface
