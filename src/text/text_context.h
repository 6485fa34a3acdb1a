// What the text code needs of a surface: its fonts, its part of the glyph
// atlas, reusable working storage, and the platform and renderer it draws
// with. The frame's Surface is one of these with a size.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/window.h"
#include "render/renderer.h"
#include "text/atlas_wipes.h"
#include "text/font_table.h"
#include "text/shaped_text.h"

namespace glsurface {

struct WipeListener;

// Where the next bitmap goes in the atlas: shelves of rows filled left to
// right, one free texel between bitmaps and between rows.
struct AtlasState {
    bool created = false;  // the renderer's atlas exists (made at the first glyph miss)
    std::int32_t edge = kAtlasEdge;
    std::int32_t penX = 0;
    std::int32_t penY = 0;
    std::int32_t rowHeight = 0;  // tallest bitmap of the current row
    std::uint32_t startShrink = 0;  // halvings of the largest glyph side a frame starts with (text/atlas_wipes.h)
    // This frame's share (reset by startAtlasFrame):
    bool shrankThisFrame = false;   // a glyph was made smaller for lack of room
    std::uint32_t frameWipes = 0;   // wipes so far
    bool placedThisFrame = false;   // the atlas holds bitmaps placed this frame
};

// The fonts of a surface, and the one the last text record resolved to (by
// the bits of its requested size, its weight and the quantisation mode: text
// records mostly repeat the font of the record before). The table never
// evicts `recent`, so the pointer stays valid.
struct FontCache {
    FontTable table;
    std::uint64_t clock = 0;  // counts findOrCreateFont calls, for least-recently-used eviction
    std::uint64_t evictions = 0;  // fonts evicted so far (their glyphs go with them)
    FontEntry* recent = nullptr;
    std::uint32_t recentSizeBits = 0;
    std::int32_t recentRasterSize = 0;
    bool recentBold = false;
    bool recentPowerOfTwo = false;
};

// Working storage of the text records, kept from record to record so that
// laying out text allocates nothing once warm.
struct TextScratch {
    std::vector<std::uint16_t> units;  // the working text (clipped text, and box text after a wipe)
    std::vector<const Glyph*> glyphs;  // a box text's glyphs, looked up once
    std::vector<float> prefix;         // prefix[i]: advances of units [0, i), summed left to right
};

struct TextContext {
    FontCache fonts;
    AtlasState atlas;
    TextScratch scratch;
    ShapedTextCache shaping;                 // shaped texts, kept across frames
    bool powerOfTwoText = false;             // font sizes quantised to powers of two
    PlatformSurface* platform = nullptr;     // window, drawable, context, font context (OS-specific)
    // Draws the waiting batches before a wipe; registered by the frame's
    // drawing walk for its duration (null: a plain flushBatches).
    WipeListener* wipeListener = nullptr;
    std::unique_ptr<Renderer> renderer;      // made with the platform surface
    DrawStats stats;                         // of the current (or last) frame

    TextContext() = default;
    TextContext(const TextContext&) = delete;
    TextContext& operator=(const TextContext&) = delete;
};

}  // namespace glsurface
