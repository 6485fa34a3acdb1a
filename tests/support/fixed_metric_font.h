// A font whose metrics the test chooses: advances per code unit (per pixel of
// font size), ascent and descent. It stands where the platform font and the
// glyph cache stand for the text-box plan, so expected positions can be
// written as plain numbers. FixedGlyphs does the same for the whole layout:
// it fills a font entry's glyph cache with glyphs of chosen boxes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "text/font_table.h"
#include "text/glyph_cache.h"
#include "text/text_box_plan.h"

namespace glsurface::test {

struct FixedMetricFont {
    std::map<char16_t, float> advances;  // per pixel of font size; missing units advance 0
    float ellipsisAdvance = 1.0f;
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
    std::int32_t rasterSize = 0;  // 0: the font size itself (scale 1)
    mutable int ellipsisLookups = 0;

    // The text-box plan of `text` in the box (x, y, width, height) at `fontSize`.
    TextBoxPlan plan(const std::u16string& text, float x, float y, float width, float height, float fontSize,
                     bool centred) const {
        std::vector<float> prefix(text.size() + 1, 0.0f);
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto it = advances.find(text[i]);
            prefix[i + 1] = prefix[i] + (it == advances.end() ? 0.0f : it->second);
        }
        TextBoxInput in;
        in.x = x, in.y = y, in.width = width, in.height = height;
        in.fontSize = fontSize;
        in.centred = centred;
        in.ascent = ascent, in.descent = descent;
        in.scale = rasterSize > 0 ? fontSize / static_cast<float>(rasterSize) : 1.0f;
        return planTextBox(in, prefix.data(), static_cast<std::uint32_t>(text.size()), [this] {
            ++ellipsisLookups;
            return ellipsisAdvance;
        });
    }
};

// A glyph as the glyph cache holds it: the padded bitmap's size and bearings
// in pixels of the raster size, the advance per pixel of font size.
struct FixedGlyph {
    char16_t unit = 0;
    float advance = 0;
    std::int32_t bearingX = 0, bearingY = 0, width = 0, height = 0;
    bool drawable = true;  // false: moves the pen, has no bitmap
};

// Puts `glyphs` into `font`'s cache and sets its ascent and descent (pixels
// of the raster size), so the layout draws them without asking the platform
// or the atlas. Glyph i gets the atlas rectangle [i/16, (i+1)/16) x [0, 1/16).
inline void installFixedGlyphs(FontEntry& font, std::int32_t ascent, std::int32_t descent,
                               const std::vector<FixedGlyph>& glyphs) {
    font.ascent = ascent;
    font.descent = descent;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const FixedGlyph& f = glyphs[i];
        Glyph g;
        g.advance = f.advance;
        if (f.drawable) {
            g.drawable = true;
            g.width = f.width, g.height = f.height;
            g.bearingX = f.bearingX, g.bearingY = f.bearingY;
            g.quadBearingX = static_cast<float>(f.bearingX), g.quadBearingY = static_cast<float>(f.bearingY);
            g.quadWidth = static_cast<float>(f.width), g.quadHeight = static_cast<float>(f.height);
            g.texLeft = static_cast<float>(i) / 16.0f, g.texRight = static_cast<float>(i + 1) / 16.0f;
            g.texTop = 0.0f, g.texBottom = 1.0f / 16.0f;
        }
        font.glyphs.insert(f.unit, g);
    }
}

}  // namespace glsurface::test
