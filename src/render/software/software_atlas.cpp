// The glyph atlas as RGB coverage bytes in memory.
#include <algorithm>
#include <cstring>

#include "render/software/software_renderer.h"

namespace glsurface {

void SoftwareRenderer::createAtlas(std::int32_t edge) {
    if (edge < 0) edge = 0;
    atlasEdge_ = edge;
    atlas_.assign(static_cast<std::size_t>(edge) * static_cast<std::size_t>(edge) * 3u, 0);
    atlasBound_ = true;
}

// A bitmap that does not lie wholly inside the atlas is refused, as the GL
// path's texture upload refuses it.
void SoftwareRenderer::uploadGlyph(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                   const std::uint8_t* rgb) {
    atlasBound_ = true;
    if (x < 0 || y < 0 || width < 0 || height < 0 || std::int64_t{x} + width > atlasEdge_ ||
        std::int64_t{y} + height > atlasEdge_ || rgb == nullptr)
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3u;
    for (std::int32_t j = 0; j < height; ++j) {
        std::uint8_t* dst = atlas_.data() + ((static_cast<std::size_t>(y + j) * static_cast<std::size_t>(atlasEdge_)) +
                                             static_cast<std::size_t>(x)) * 3u;
        if (rowBytes != 0) std::memcpy(dst, rgb + static_cast<std::size_t>(j) * rowBytes, rowBytes);
    }
}

void SoftwareRenderer::wipeAtlas() {
    atlasBound_ = true;
    std::fill(atlas_.begin(), atlas_.end(), std::uint8_t{0});
}

void SoftwareRenderer::readAtlas(std::uint8_t* rgb) {
    atlasBound_ = true;
    if (!atlas_.empty()) std::memcpy(rgb, atlas_.data(), atlas_.size());
}

}  // namespace glsurface
