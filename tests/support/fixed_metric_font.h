// A font whose metrics the test chooses: advances per code unit (per pixel of
// font size), ascent and descent. It stands where the platform font and the
// glyph cache stand for the text-box plan, so expected positions can be
// written as plain numbers.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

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

}  // namespace glsurface::test
