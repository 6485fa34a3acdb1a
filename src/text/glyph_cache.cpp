#include "text/glyph_cache.h"

#include <vector>

#include "api/surface.h"
#include "commands/batches.h"
#include "commands/draw_stats.h"
#include "platform/gl.h"
#include "text/font_table.h"
#include "text/rasteriser.h"

namespace glsurface {

namespace {

std::uint64_t resetCount = 0;

// Reused by every miss so that rasterising allocates only when a bitmap is
// larger than any before it (the library is single-threaded by contract).
RasterisedGlyph& rasterScratch() {
    static RasterisedGlyph scratch;
    scratch.pixels.clear();
    scratch.width = scratch.height = scratch.bearingX = scratch.bearingY = 0;
    scratch.advance = 0.0f;
    return scratch;
}

void bindAtlas(Surface& surface) {
    glBindTexture(GL_TEXTURE_2D, surface.atlasTexture);
    surface.boundTexture = surface.atlasTexture;
}

std::vector<std::uint8_t> zeroTexels(std::int32_t size) {
    return std::vector<std::uint8_t>(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 3u, 0);
}

// The atlas texture, created at the surface's first miss with zero texels.
void createAtlas(Surface& surface) {
    surface.atlasSize = kAtlasSize;
    const std::vector<std::uint8_t> zeros = zeroTexels(surface.atlasSize);
    GLuint name = 0;
    glGenTextures(1, &name);
    surface.atlasTexture = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, surface.atlasSize, surface.atlasSize, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 zeros.data());
    surface.boundTexture = name;
}

// Wipes the atlas for a bitmap that does not fit below the current row.
// Glyph quads already queued point into the atlas as it is now, so they are
// drawn first (under whatever scissor is in force, which is theirs).
void makeRoom(Surface& surface) {
    if (!glyphBatch().positions.empty()) flushBatches(surface);
    resetAtlas(surface);
}

// Shelf packing with one free texel between bitmaps and between rows. All
// sums in 64 bits: a hostile font size may report any padded size.
void placeBitmap(Surface& surface, const RasterisedGlyph& bitmap, Glyph& glyph) {
    const std::int64_t size = surface.atlasSize;
    const std::int64_t width = bitmap.width;
    const std::int64_t height = bitmap.height;
    if (std::int64_t{surface.atlasPenX} + 1 + width > size) {
        surface.atlasPenX = 0;
        surface.atlasPenY += surface.atlasRowHeight + 1;
        surface.atlasRowHeight = 0;
    }
    if (std::int64_t{surface.atlasPenY} + 1 + height > size) makeRoom(surface);
    if (width + 1 > size || height + 1 > size) return;  // never fits: stays not drawable

    bindAtlas(surface);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, surface.atlasPenX, surface.atlasPenY, bitmap.width, bitmap.height, GL_RGB,
                    GL_UNSIGNED_BYTE, bitmap.pixels.data());
    ++drawStats().atlasUploads;

    const float edge = static_cast<float>(surface.atlasSize);
    glyph.texLeft = static_cast<float>(surface.atlasPenX) / edge;
    glyph.texTop = static_cast<float>(surface.atlasPenY) / edge;
    glyph.texRight = static_cast<float>(surface.atlasPenX + bitmap.width) / edge;
    glyph.texBottom = static_cast<float>(surface.atlasPenY + bitmap.height) / edge;
    glyph.drawable = true;

    surface.atlasPenX += bitmap.width + 1;
    if (bitmap.height > surface.atlasRowHeight) surface.atlasRowHeight = bitmap.height;
}

}  // namespace

// Kept out of line so that the inlined hit path of lookupGlyph, run twice per
// glyph of every frame, stays a few instructions.
[[gnu::noinline]] const Glyph& addGlyph(Surface& surface, FontEntry& font, std::uint16_t codeUnit) {
    if (surface.atlasTexture == 0) createAtlas(surface);

    RasterisedGlyph& bitmap = rasterScratch();
    const bool hasBitmap = rasteriseGlyph(surface, font, codeUnit, surface.atlasSize - 1, bitmap);
    Glyph glyph;
    glyph.width = bitmap.width;
    glyph.height = bitmap.height;
    glyph.bearingX = bitmap.bearingX;
    glyph.bearingY = bitmap.bearingY;
    glyph.advance = bitmap.advance;
    if (hasBitmap && bitmap.width > 0 && bitmap.height > 0) placeBitmap(surface, bitmap, glyph);
    // After a wipe in placeBitmap this is the first entry of the emptied cache.
    return font.glyphs.insert(codeUnit, glyph);
}

void resetAtlas(Surface& surface) {
    surface.atlasPenX = 0;
    surface.atlasPenY = 0;
    surface.atlasRowHeight = 0;
    for (auto& [key, entry] : surface.fontTable) entry.glyphs.clear();

    const std::vector<std::uint8_t> zeros = zeroTexels(surface.atlasSize);
    bindAtlas(surface);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, surface.atlasSize, surface.atlasSize, GL_RGB, GL_UNSIGNED_BYTE,
                    zeros.data());
    ++resetCount;
    ++drawStats().atlasResets;
}

std::uint64_t atlasResetCount() { return resetCount; }

}  // namespace glsurface
