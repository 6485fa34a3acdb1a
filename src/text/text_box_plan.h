// Where a box text goes, decided from its measured advances alone: how many
// units are kept, whether the ellipsis follows them, where the pen starts
// and where the baseline lies. Draws nothing and looks nothing up, so the
// layout, the benchmarks and the tests share one rule.
//
// The rule: the text is inset by kTextLeftInset (5/13) of the font size on
// the left and kTextRightInset (4/13) on the right, the public constants of
// glsurface/stream_format.h (centred texts use the whole width and are centred on
// it); a text wider than that space keeps the longest prefix that fits
// together with U+2026 (at least one unit removed, possibly all); the
// font's ascent-plus-descent extent, scaled, is centred vertically.
//
// Shaped text cuts only where a cluster starts (the caller says where), and
// a right-to-left paragraph mirrors the insets: it ends the left inset's
// width before the box's right edge.
#pragma once

#include <cstdint>

#include "glsurface/stream_format.h"  // kTextLeftInset, kTextRightInset
#include "util/numeric.h"

namespace glsurface {

struct TextBoxInput {
    float x = 0, y = 0, width = 0, height = 0;  // the box, window pixels
    float fontSize = 0;                         // requested size in pixels
    bool centred = false;
    std::int32_t ascent = 0;   // the raster font's, whole pixels at its raster size
    std::int32_t descent = 0;
    float scale = 1;           // font size / raster size
    bool rightToLeft = false;  // a shaped right-to-left paragraph
};

struct TextBoxPlan {
    std::uint32_t kept = 0;   // units of the text drawn, from the first
    bool ellipsis = false;    // U+2026 drawn after them
    float penX = 0;           // pen position of the first unit
    float baselineY = 0;
    float advance = 0;        // advances of what is drawn, per pixel of font size
};

// The width a box gives its text before shortening.
inline float textBoxAvailableWidth(float boxWidth, float fontSize, bool centred) {
    return centred ? boxWidth : (boxWidth - fontSize * kTextLeftInset) - fontSize * kTextRightInset;
}

// The baseline that centres the scaled ascent-plus-descent extent on the box.
inline float textBoxBaseline(std::int32_t ascent, std::int32_t descent, float scale, float boxHeight, float boxY) {
    const float extent = static_cast<float>(saturatingSub(ascent, descent));
    return (extent * scale + boxHeight) * 0.5f + boxY;
}

// `prefix` holds count + 1 running sums of the units' advances per pixel of
// font size (prefix[0] = 0). `ellipsisAdvance()` gives U+2026's advance and
// is called only when the text is shortened; `mayCut(i)` says whether the
// text may be cut before unit i (true for 0).
template <typename EllipsisAdvance, typename MayCut>
TextBoxPlan planTextBox(const TextBoxInput& in, const float* prefix, std::uint32_t count,
                        EllipsisAdvance&& ellipsisAdvance, MayCut&& mayCut) {
    TextBoxPlan plan;
    plan.baselineY = textBoxBaseline(in.ascent, in.descent, in.scale, in.height, in.y);
    const float available = textBoxAvailableWidth(in.width, in.fontSize, in.centred);
    plan.kept = count;
    plan.advance = prefix[count];
    if (count > 0 && plan.advance * in.fontSize > available) {
        const float ellipsis = ellipsisAdvance();
        const float ellipsisWidth = in.fontSize * ellipsis;
        std::uint32_t kept = count;
        while (prefix[kept] * in.fontSize + ellipsisWidth > available) {
            while (--kept > 0 && !mayCut(kept)) {
            }
            if (kept == 0) break;
        }
        plan.kept = kept;
        plan.ellipsis = true;
        plan.advance = prefix[kept] + ellipsis;
    }
    if (in.centred) {
        plan.penX = (in.width - plan.advance * in.fontSize) * 0.5f + in.x;
    } else if (in.rightToLeft) {
        plan.penX = ((in.width + in.x) - in.fontSize * kTextLeftInset) - plan.advance * in.fontSize;
    } else {
        plan.penX = in.fontSize * kTextLeftInset + in.x;
    }
    return plan;
}

// Unshaped text: every unit may be cut before.
template <typename EllipsisAdvance>
TextBoxPlan planTextBox(const TextBoxInput& in, const float* prefix, std::uint32_t count,
                        EllipsisAdvance&& ellipsisAdvance) {
    return planTextBox(in, prefix, count, ellipsisAdvance, [](std::uint32_t) { return true; });
}

}  // namespace glsurface
