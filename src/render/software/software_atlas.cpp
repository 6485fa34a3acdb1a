// The glyph atlas in memory: one word per texel holding its red, green and
// blue coverage where a pixel holds its colour channels (0x00RRGGBB), so the
// blending code reads a texel the way it reads the pixel under it.
#include <algorithm>
#include <cstring>

#include "render/software/software_renderer.h"

namespace glsurface {

void SoftwareRenderer::createAtlas(std::int32_t edge) {
    if (edge < 0) edge = 0;
    atlasEdge_ = edge;
    atlas_.assign(static_cast<std::size_t>(edge) * static_cast<std::size_t>(edge), 0u);
    atlasInk_.reset(edge);
}

// A bitmap that does not lie wholly inside the atlas is refused, as the GL
// path's texture upload refuses it.
void SoftwareRenderer::uploadGlyph(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                   const std::uint8_t* rgb) {
    if (x < 0 || y < 0 || width < 0 || height < 0 || std::int64_t{x} + width > atlasEdge_ ||
        std::int64_t{y} + height > atlasEdge_ || rgb == nullptr)
        return;
    for (std::int32_t j = 0; j < height; ++j) {
        std::uint32_t* dst = atlas_.data() + static_cast<std::size_t>(y + j) * static_cast<std::size_t>(atlasEdge_) +
                             static_cast<std::size_t>(x);
        const std::uint8_t* src = rgb + static_cast<std::size_t>(j) * static_cast<std::size_t>(width) * 3u;
        for (std::int32_t i = 0; i < width; ++i, src += 3)
            dst[i] = (std::uint32_t{src[0]} << 16) | (std::uint32_t{src[1]} << 8) | src[2];
    }
    atlasInk_.add(x, y, width, height, rgb);
}

void SoftwareRenderer::wipeAtlas() {
    std::fill(atlas_.begin(), atlas_.end(), 0u);
    atlasInk_.clear();
}

void SoftwareRenderer::readAtlas(std::uint8_t* rgb) {
    for (std::uint32_t t : atlas_) {
        *rgb++ = static_cast<std::uint8_t>(t >> 16);
        *rgb++ = static_cast<std::uint8_t>(t >> 8);
        *rgb++ = static_cast<std::uint8_t>(t);
    }
}

}  // namespace glsurface
