// A headless surface whose frame has begun, for tests that call the text
// code directly and inspect the caches, the atlas and the GlyphBatch.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frame/surface.h"
#include "render/batches.h"
#include "stream/stream_reader.h"
#include "frame/frame.h"
#include "text/atlas_wipes.h"
#include "text/font_table.h"
#include "text/glyph_creation.h"
#include "text/glyph_cache.h"
#include "support/test_surface.h"

namespace glsurface::test {

// A TestSurface with a frame begun (cleared to white) and empty batches.
class TextSurface : public TestSurface {
public:
    explicit TextSurface(int width = 256, int height = 128, bool powerOfTwoText = false)
        : TextSurface(SurfaceKind::OpenGl, width, height, powerOfTwoText) {}
    // A surface of the given kind, for tests that run on both renderers.
    explicit TextSurface(SurfaceKind kind, int width = 256, int height = 128, bool powerOfTwoText = false)
        : TestSurface(width, height, kind, powerOfTwoText) {
        if (ok()) {
            beginFrame(surface, 0xFFFFFF);
            clearBatches();
        }
    }
    ~TextSurface() {
        if (ok()) clearBatches();
    }
};

#define GLSURFACE_REQUIRE_SURFACE(s) ASSERT_TRUE((s).ok()) << "no headless surface could be made"

// UTF-16 code units laid out as they are in a stream, for building records.
struct StreamText {
    std::vector<std::uint8_t> bytes;
    explicit StreamText(std::u16string_view text) {
        for (char16_t c : text) {
            bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(c >> 8));
        }
    }
    TextRun run() const { return TextRun{bytes.data(), static_cast<std::uint16_t>(bytes.size() / 2)}; }
};

}  // namespace glsurface::test
