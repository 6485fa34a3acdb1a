// The glyph atlas as one RGB texture with linear filtering.
#include <vector>

#include "render/opengl/opengl_renderer.h"

namespace glsurface {

namespace {

// Zero texels for an edge by edge RGB image: one buffer for the process,
// grown to the largest atlas made, so that wiping allocates nothing.
const std::uint8_t* zeroTexels(std::int32_t edge) {
    static std::vector<std::uint8_t> zeros;
    const std::size_t size = static_cast<std::size_t>(edge) * static_cast<std::size_t>(edge) * 3u;
    // The buffer only grows, and assign refills every byte with zero; a later, smaller edge reuses
    // the front of the larger buffer, since uploads read just edge*edge*3 bytes.
    if (zeros.size() < size) zeros.assign(size, 0);
    return zeros.data();
}

}  // namespace

void OpenGlRenderer::bindAtlas() {
    glBindTexture(GL_TEXTURE_2D, atlasTexture_);
    // Kept in step with the GL binding whenever this code binds the atlas.
    boundTexture_ = atlasTexture_;
}

void OpenGlRenderer::createAtlas(std::int32_t edge) {
    atlasEdge_ = edge;
    const std::uint8_t* zeros = zeroTexels(edge);
    GLuint name = 0;
    glGenTextures(1, &name);
    atlasTexture_ = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    // RGB rows are 3*edge bytes, which need not be a multiple of the default alignment of 4; with
    // alignment 1, an edge of 5 reads rows of 15 bytes as given.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, edge, edge, 0, GL_RGB, GL_UNSIGNED_BYTE, zeros);
    boundTexture_ = name;
}

void OpenGlRenderer::uploadGlyph(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                 const std::uint8_t* rgb) {
    bindAtlas();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}

void OpenGlRenderer::wipeAtlas() {
    // Overwrites the whole existing texture in place rather than reallocating it, so its name and
    // size stay the same.
    const std::uint8_t* zeros = zeroTexels(atlasEdge_);
    bindAtlas();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlasEdge_, atlasEdge_, GL_RGB, GL_UNSIGNED_BYTE, zeros);
}

void OpenGlRenderer::readAtlas(std::uint8_t* rgb) {
    bindAtlas();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Writes atlasEdge_*atlasEdge_*3 tightly packed bytes into rgb, which must hold that many;
    // pack alignment 1 keeps the rows unpadded.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
}

}  // namespace glsurface
