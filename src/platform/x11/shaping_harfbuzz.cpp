// Shaped text on Linux: FriBidi resolves the bidirectional levels, the text
// is split into runs of one level, script and face, HarfBuzz shapes each run
// with the FreeType face the font seam draws it with (at kReferenceEm), and
// the runs are put in visual order (platform/shaping.h has the contract).
//
// Choices made here:
// - HarfBuzz's fonts are made over the reference faces (hb_ft), one per
//   FreeType face, at most kMaxShapingFonts kept (least recently used first
//   out); each holds a reference to its face, so a fallback face closed by
//   the font seam stays valid while its font is kept.
// - Nominal advances are FreeType's unhinted advances rounded to whole
//   pixels at the reference em, exactly as referenceAdvance gives them, so a
//   shaped text without kerning or ligatures measures what the unshaped one
//   does; what the font's positioning adds is rounded to whole pixels too.
// - A run's neighbours are given to HarfBuzz as context, so joining scripts
//   join across a change of face.
// - Marks, joiners and variation selectors stay in the face of the character
//   before them (a cluster is never split between faces); characters of the
//   common and inherited scripts take the script of the text around them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <ft2build.h>
#include FT_ADVANCES_H
#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>

#include "platform/shaping.h"
#include "platform/x11/shaping_faces.h"

namespace glsurface {
namespace x11 {
namespace {

constexpr std::size_t kMaxShapingFonts = 12;

hb_position_t wholePixelAdvance(hb_font_t* /*font*/, void* faceData, hb_codepoint_t glyph, void* /*user*/) {
    FT_Fixed advance = 0;  // 16.16 pixels at the reference em
    if (FT_Get_Advance(static_cast<FT_Face>(faceData), glyph, FT_LOAD_NO_HINTING, &advance) != 0) return 0;
    return static_cast<hb_position_t>(std::floor(static_cast<double>(advance) / 65536.0 + 0.5)) * 64;
}

hb_font_funcs_t* advanceFuncs() {
    static hb_font_funcs_t* funcs = [] {
        hb_font_funcs_t* made = hb_font_funcs_create();
        hb_font_funcs_set_glyph_h_advance_func(made, wholePixelAdvance, nullptr, nullptr);
        hb_font_funcs_make_immutable(made);
        return made;
    }();
    return funcs;
}

struct ShapingFont {
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;
    std::uint64_t lastUse = 0;
};

// The HarfBuzz font over `face` (its reference size active); null when
// HarfBuzz could not make one.
hb_font_t* shapingFont(FT_Face face) {
    static ShapingFont fonts[kMaxShapingFonts];
    static std::uint64_t clock = 0;
    ShapingFont* slot = &fonts[0];
    for (ShapingFont& f : fonts) {
        if (f.face == face) {
            f.lastUse = ++clock;
            return f.font;
        }
        if (slot->face && (!f.face || f.lastUse < slot->lastUse)) slot = &f;
    }
    hb_font_t* parent = hb_ft_font_create_referenced(face);
    if (!parent || parent == hb_font_get_empty()) return nullptr;
    hb_ft_font_set_load_flags(parent, FT_LOAD_NO_HINTING);
    hb_font_t* font = hb_font_create_sub_font(parent);
    hb_font_destroy(parent);
    if (!font || font == hb_font_get_empty()) return nullptr;
    hb_font_set_funcs(font, advanceFuncs(), face, nullptr);
    if (slot->font) hb_font_destroy(slot->font);
    *slot = ShapingFont{face, font, ++clock};
    return font;
}

// Working storage, kept from text to text (the library is single-threaded).
struct Scratch {
    std::vector<FriBidiChar> codePoints;
    std::vector<std::uint32_t> unitOf;  // first UTF-16 unit of each code point
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiBracketType> brackets;
    std::vector<FriBidiLevel> levels;
    std::vector<hb_script_t> scripts;
    std::vector<ShapedFaceId> faces;
    struct Run {
        std::uint32_t start = 0, end = 0;  // code points
        FriBidiLevel level = 0;
    };
    std::vector<Run> runs;
    std::vector<std::uint32_t> order;  // runs in visual order
    hb_buffer_t* buffer = nullptr;
};

Scratch& scratch() {
    static Scratch s;
    if (!s.buffer) s.buffer = hb_buffer_create();
    return s;
}

bool isHigh(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

void decode(const std::uint16_t* units, std::uint32_t count, Scratch& s) {
    s.codePoints.clear();
    s.unitOf.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t c = units[i];
        s.unitOf.push_back(i);
        if (isHigh(c) && i + 1 < count && isLow(units[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00u);
            ++i;
        }
        s.codePoints.push_back(c);  // a lone surrogate stays itself: no face maps it
    }
}

bool keepsFaceOfPrevious(hb_unicode_funcs_t* ucd, std::uint32_t c) {
    if (c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) return true;
    switch (hb_unicode_general_category(ucd, c)) {
        case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
        case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK: return true;
        default: return false;
    }
}

bool isRealScript(hb_script_t script) {
    return script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED && script != HB_SCRIPT_UNKNOWN;
}

// Scripts and faces per code point.
void classify(bool bold, Scratch& s) {
    hb_unicode_funcs_t* ucd = hb_unicode_funcs_get_default();
    const std::size_t n = s.codePoints.size();
    s.scripts.assign(n, HB_SCRIPT_COMMON);
    s.faces.assign(n, kOwnFace);
    hb_script_t last = HB_SCRIPT_COMMON;
    std::size_t firstReal = n;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t c = s.codePoints[i];
        const hb_script_t own = hb_unicode_script(ucd, c);
        if (isRealScript(own)) {
            last = own;
            if (firstReal == n) firstReal = i;
        }
        s.scripts[i] = last;
        s.faces[i] = (i > 0 && keepsFaceOfPrevious(ucd, c)) ? s.faces[i - 1] : shapingFaceFor(bold, c);
    }
    for (std::size_t i = 0; i < firstReal && firstReal < n; ++i) s.scripts[i] = s.scripts[firstReal];
}

void splitRuns(Scratch& s) {
    s.runs.clear();
    const std::uint32_t n = static_cast<std::uint32_t>(s.codePoints.size());
    std::uint32_t start = 0;
    for (std::uint32_t i = 1; i <= n; ++i) {
        if (i == n || s.levels[i] != s.levels[start] || s.scripts[i] != s.scripts[start] ||
            s.faces[i] != s.faces[start]) {
            s.runs.push_back({start, i, s.levels[start]});
            start = i;
        }
    }
}

// The runs in visual order: from the highest level down to the lowest odd
// one, every sequence of runs at that level or above is reversed.
void orderRuns(Scratch& s) {
    s.order.resize(s.runs.size());
    FriBidiLevel highest = 0, lowestOdd = 0xFF;
    for (std::uint32_t i = 0; i < s.runs.size(); ++i) {
        s.order[i] = i;
        highest = std::max(highest, s.runs[i].level);
        if (s.runs[i].level % 2 == 1) lowestOdd = std::min(lowestOdd, s.runs[i].level);
    }
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        std::size_t i = 0;
        while (i < s.order.size()) {
            if (s.runs[s.order[i]].level < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < s.order.size() && s.runs[s.order[j]].level >= level) ++j;
            std::reverse(s.order.begin() + static_cast<std::ptrdiff_t>(i), s.order.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
}

float perPixel(hb_position_t position) {
    return static_cast<float>(std::floor(static_cast<double>(position) / 64.0 + 0.5)) /
           static_cast<float>(kReferenceEm);
}

bool shapeRun(bool bold, const Scratch::Run& run, Scratch& s, std::uint64_t limit, ShapedLine& line) {
    const FT_Face face = shapingFace(bold, s.faces[run.start]);
    hb_font_t* font = face ? shapingFont(face) : nullptr;
    if (!font) return false;
    hb_buffer_t* buffer = s.buffer;
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_codepoints(buffer, s.codePoints.data(), static_cast<int>(s.codePoints.size()), run.start,
                             static_cast<int>(run.end - run.start));
    hb_buffer_set_direction(buffer, run.level % 2 == 1 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, s.scripts[run.start]);
    hb_buffer_set_language(buffer, hb_language_get_default());
    hb_shape(font, buffer, nullptr, 0);
    unsigned int count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
    if (line.glyphs.size() + count > limit) return false;
    for (unsigned int i = 0; i < count; ++i) {
        const std::uint32_t codePoint = std::min<std::uint32_t>(info[i].cluster, run.end - 1);
        ShapedGlyph g;
        g.glyphIndex = info[i].codepoint;
        g.face = s.faces[run.start];
        g.cluster = s.unitOf[codePoint];
        g.advance = perPixel(position[i].x_advance);
        g.offsetX = perPixel(position[i].x_offset);
        g.offsetY = perPixel(position[i].y_offset);
        line.glyphs.push_back(g);
    }
    return true;
}

}  // namespace
}  // namespace x11

namespace platform {

bool shapeText(PlatformSurface& /*surface*/, bool bold, const std::uint16_t* units, std::uint32_t count,
               ShapedLine& line) {
    line.glyphs.clear();
    line.rightToLeft = false;
    if (!units && count > 0) return false;
    x11::Scratch& s = x11::scratch();
    if (!s.buffer || !hb_buffer_allocation_successful(s.buffer)) return false;
    x11::decode(units, count, s);
    const std::size_t n = s.codePoints.size();
    if (n == 0) return true;
    s.types.resize(n);
    s.brackets.resize(n);
    s.levels.resize(n);
    const auto length = static_cast<FriBidiStrIndex>(n);
    fribidi_get_bidi_types(s.codePoints.data(), length, s.types.data());
    fribidi_get_bracket_types(s.codePoints.data(), length, s.types.data(), s.brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;  // from the first strong character, else left to right
    if (fribidi_get_par_embedding_levels_ex(s.types.data(), s.brackets.data(), length, &direction, s.levels.data()) ==
        0) {
        return false;
    }
    line.rightToLeft = FRIBIDI_IS_RTL(direction);
    x11::classify(bold, s);
    x11::splitRuns(s);
    x11::orderRuns(s);
    const std::uint64_t limit = maxShapedGlyphs(count);
    for (const std::uint32_t run : s.order) {
        if (!x11::shapeRun(bold, s.runs[run], s, limit, line)) {
            line.glyphs.clear();
            line.rightToLeft = false;
            return false;
        }
    }
    return true;
}

}  // namespace platform
}  // namespace glsurface
