// Shaped text on Windows, with the system's script processor (usp10):
// ScriptItemize splits the text into items by bidirectional level and script
// (the paragraph level from the first strong character), each item is split
// further by face (the reference font of the weight, or the fallback face the
// font seam would draw a character it lacks with), every such run is shaped
// (ScriptShape) and placed (ScriptPlace) in the face's font at kReferenceEm
// pixels, and ScriptLayout puts the items in visual order.
//
// The engine's state is process-wide, as the reference fonts are: what the
// reference faces have beyond U+FFFF, and the processor's caches of the fonts
// shaped with (a few, least recently used freed first).
//
// Choices made here:
// - Advances are the processor's, whole pixels of the reference font as GDI
//   hints it, the widths referenceAdvance measures: a shaped text without
//   kerning or ligatures measures what the unshaped one does.
// - Marks, joiners and variation selectors stay in the face and the cluster
//   of the character before them, as on Linux. The processor may give a
//   Hebrew point a cluster of its own; it joins its base's.
// - A run is shaped without its neighbours as context: letters of a joining
//   script do not join across a change of face.
#include <windows.h>
#include <usp10.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/shaping.h"
#include "platform/win32/fallback_fonts_gdi.h"
#include "platform/win32/font_cmap_gdi.h"
#include "platform/win32/fonts_gdi.h"
#include "platform/win32/platform_surface.h"

namespace glsurface {
namespace win32 {

namespace {

constexpr std::uint32_t kLoneSurrogate = 0xFFFFFFFF;

// The font of a face at kReferenceEm with the processor's cache for it.
struct ShapingFont {
    ShapedFaceId face = kOwnFace;
    bool bold = false;
    HFONT font = nullptr;  // null: slot unused
    SCRIPT_CACHE cache = nullptr;
    std::uint64_t lastUse = 0;
};

constexpr std::size_t kMaxShapingFonts = 16;

// The reference face's code points beyond U+FFFF, per weight, read on first
// need.
struct OwnCoverage {
    bool read = false;
    std::vector<CodePointRange> supplementary;
};

// A run: units [first, first + count) of one item, shaped in one face.
struct Run {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    ShapedFaceId face = kOwnFace;
};

// Working storage, kept between calls (the library is single-threaded).
struct Engine {
    ShapingFont fonts[kMaxShapingFonts];
    std::uint64_t clock = 0;
    OwnCoverage own[2];
    std::vector<SCRIPT_ITEM> items;
    std::vector<BYTE> levels;
    std::vector<int> visualToLogical;
    std::vector<WORD> charTypes;
    std::vector<ShapedFaceId> faces;  // per unit
    std::vector<Run> runs;
    std::vector<std::size_t> itemRuns;  // per item: index of its first run; one more at the end
    std::vector<WORD> glyphs;
    std::vector<WORD> logClust;
    std::vector<SCRIPT_VISATTR> visAttr;
    std::vector<int> advances;
    std::vector<GOFFSET> offsets;
    std::vector<std::uint32_t> glyphCluster;
    std::vector<std::uint32_t> unitCluster;  // per unit: the first unit of its cluster
};

Engine& engine() {
    static Engine e;
    return e;
}

bool isHighSurrogate(std::uint16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(std::uint16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The code point at units[i] and how many units it takes; a lone surrogate
// is kLoneSurrogate.
std::uint32_t codePointAt(const std::uint16_t* units, std::uint32_t count, std::uint32_t i, std::uint32_t& length) {
    length = 1;
    const std::uint16_t u = units[i];
    if (isHighSurrogate(u) && i + 1 < count && isLowSurrogate(units[i + 1])) {
        length = 2;
        return 0x10000 + ((std::uint32_t{u} - 0xD800) << 10) + (std::uint32_t{units[i + 1]} - 0xDC00);
    }
    return isHighSurrogate(u) || isLowSurrogate(u) ? kLoneSurrogate : u;
}

// Whether units[i] is a surrogate that is not half of a pair.
bool isLoneSurrogateAt(const std::uint16_t* units, std::uint32_t count, std::uint32_t i) {
    const std::uint16_t u = units[i];
    if (isHighSurrogate(u)) return i + 1 >= count || !isLowSurrogate(units[i + 1]);
    if (isLowSurrogate(u)) return i == 0 || !isHighSurrogate(units[i - 1]);
    return false;
}

// Whether the reference font of the weight, selected into `dc`, has `codePoint`.
bool ownFaceHas(HDC dc, bool bold, std::uint32_t codePoint) {
    if (codePoint < 0x10000) {
        const wchar_t unit = static_cast<wchar_t>(codePoint);
        WORD index = 0;
        return GetGlyphIndicesW(dc, &unit, 1, &index, GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR && index != 0xFFFF;
    }
    OwnCoverage& own = engine().own[bold ? 1 : 0];
    if (!own.read) {
        own.read = true;
        own.supplementary = supplementaryRanges(dc);
    }
    return inRanges(own.supplementary, codePoint);
}

// Characters drawn in the face of the character before them and kept in its
// cluster: combining marks (from the text's character types: nonspacing and
// enclosing ones, and vowel signs that are no letters, the spacing marks) and
// the joiners and variation selectors that steer the shaping of their
// neighbours.
bool followsPrevious(std::uint32_t codePoint, WORD charType) {
    if (codePoint < 0x10000 &&
        ((charType & C3_NONSPACING) || ((charType & C3_VOWELMARK) && !(charType & C3_ALPHA)))) {
        return true;
    }
    return codePoint == 0x200C || codePoint == 0x200D || (codePoint >= 0xFE00 && codePoint <= 0xFE0F) ||
           (codePoint >= 0xE0100 && codePoint <= 0xE01EF);
}

// Strong direction of a code point beyond U+FFFF, which the system's character
// types do not tell: the right-to-left blocks of planes 1 are right to left,
// symbols and emoji neutral, other letters left to right. 1: left to right,
// 2: right to left, 0: neutral.
int supplementaryDirection(std::uint32_t codePoint) {
    if ((codePoint >= 0x10800 && codePoint <= 0x10FFF) || (codePoint >= 0x1E800 && codePoint <= 0x1EFFF)) return 2;
    if ((codePoint >= 0x1F000 && codePoint <= 0x1FFFF) || codePoint >= 0xE0000) return 0;
    return 1;
}

// The paragraph direction: that of the first strong character, left to right
// when there is none.
bool paragraphRightToLeft(const std::uint16_t* units, std::uint32_t count) {
    std::vector<WORD>& types = engine().charTypes;
    types.assign(count, 0);
    if (!GetStringTypeW(CT_CTYPE2, reinterpret_cast<const wchar_t*>(units), static_cast<int>(count), types.data())) {
        return false;
    }
    for (std::uint32_t i = 0, length = 1; i < count; i += length) {
        const std::uint32_t codePoint = codePointAt(units, count, i, length);
        if (codePoint == kLoneSurrogate) continue;
        if (codePoint >= 0x10000) {
            const int direction = supplementaryDirection(codePoint);
            if (direction != 0) return direction == 2;
        } else if (types[i] == C2_LEFTTORIGHT || types[i] == C2_RIGHTTOLEFT) {
            return types[i] == C2_RIGHTTOLEFT;
        }
    }
    return false;
}

// Decides the face of every unit (engine().faces): the reference face when it
// has the character, else the fallback face the font seam picks for it (or
// the reference face's missing glyph when no face has it); marks and joiners
// go with the character before them. Leaves the reference font selected.
bool decideFaces(PlatformSurface& surface, bool bold, const std::uint16_t* units, std::uint32_t count) {
    Engine& e = engine();
    const HFONT reference = referenceFont(bold);
    if (!reference) return false;
    selectFont(surface, reference);
    e.charTypes.assign(count, 0);
    if (!GetStringTypeW(CT_CTYPE3, reinterpret_cast<const wchar_t*>(units), static_cast<int>(count),
                        e.charTypes.data())) {
        return false;
    }
    e.faces.assign(count, kOwnFace);
    bool hasPrevious = false;
    ShapedFaceId previous = kOwnFace;
    for (std::uint32_t i = 0, length = 1; i < count; i += length) {
        const std::uint32_t codePoint = codePointAt(units, count, i, length);
        ShapedFaceId face = kOwnFace;
        if (codePoint == kLoneSurrogate) {
            face = kOwnFace;
        } else if (hasPrevious && followsPrevious(codePoint, e.charTypes[i])) {
            face = previous;
        } else if (!ownFaceHas(surface.memoryDC, bold, codePoint)) {
            face = fallbackFaceNumber(codePoint);
        }
        for (std::uint32_t k = 0; k < length; ++k) e.faces[i + k] = face;
        previous = face;
        hasPrevious = true;
    }
    return true;
}

// The font of `face` at kReferenceEm with its processor cache. Null when the
// face has no font. Selecting a fallback font may delete another one, so the
// reference font is selected before one is asked for.
ShapingFont* shapingFont(PlatformSurface& surface, bool bold, ShapedFaceId face) {
    Engine& e = engine();
    const HFONT reference = referenceFont(bold);
    if (!reference) return nullptr;
    selectFont(surface, reference);
    HFONT font = reference;
    if (face != kOwnFace) {
        const wchar_t* name = fallbackFaceNameOf(face);
        font = name ? fallbackFont(name, -kReferenceEm, bold ? FW_BOLD : FW_NORMAL) : nullptr;
        if (!font) return nullptr;
    }
    ShapingFont* slot = &e.fonts[0];
    for (ShapingFont& f : e.fonts) {
        if (f.font && f.face == face && f.bold == bold) {
            slot = &f;
            break;
        }
        if (slot->font && (!f.font || f.lastUse < slot->lastUse)) slot = &f;
    }
    // A slot of another face, or of this face's font made anew since: the
    // processor's cache belongs to the font it was made with.
    if (slot->font != font || slot->face != face || slot->bold != bold) {
        if (slot->cache) ScriptFreeCache(&slot->cache);
        *slot = ShapingFont{face, bold, font, nullptr, 0};
    }
    slot->lastUse = ++e.clock;
    selectFont(surface, font);
    return slot;
}

// For each glyph of a shaped run, the logical index (in the run) of the
// first unit of its cluster. logClust gives, per unit, a glyph of its cluster
// in the glyph array: the first one of a left-to-right run, where the
// cluster's glyphs run up to the next cluster's; the last one of a
// right-to-left run (its glyphs in visual order), where they run down to the
// previous cluster's.
void clustersOfGlyphs(const std::vector<WORD>& logClust, int units, int glyphs, bool rightToLeft,
                      std::vector<std::uint32_t>& out) {
    constexpr std::uint32_t kNoCluster = 0xFFFFFFFF;
    out.assign(static_cast<std::size_t>(glyphs), kNoCluster);
    for (int i = units - 1; i >= 0; --i) {
        const WORD g = logClust[static_cast<std::size_t>(i)];
        if (g < glyphs) out[g] = static_cast<std::uint32_t>(i);  // the lowest unit of the cluster wins
    }
    // Fill from each cluster's marked glyph over its other glyphs, then (a
    // malformed answer) over glyphs left before the first marked one.
    for (int pass = 0; pass < 2; ++pass) {
        const bool forward = rightToLeft == (pass == 1);
        std::uint32_t current = kNoCluster;
        for (int k = 0; k < glyphs; ++k) {
            std::uint32_t& c = out[static_cast<std::size_t>(forward ? k : glyphs - 1 - k)];
            if (c == kNoCluster) {
                c = current;
            } else {
                current = c;
            }
        }
    }
    for (std::uint32_t& c : out) {
        if (c == kNoCluster) c = 0;
    }
}

// Shapes units [run.first, run.first + run.count) in the run's face and
// appends its glyphs, in visual order, to `line`.
bool shapeRun(PlatformSurface& surface, bool bold, const std::uint16_t* units, const Run& run,
              SCRIPT_ANALYSIS analysis, std::size_t maxGlyphs, ShapedLine& line) {
    Engine& e = engine();
    ShapingFont* font = shapingFont(surface, bold, run.face);
    if (!font) return false;
    const int count = static_cast<int>(run.count);
    const int capacity = static_cast<int>(std::min<std::uint64_t>(maxShapedGlyphs(run.count), 0x7FFFFFFF));
    e.glyphs.resize(static_cast<std::size_t>(capacity));
    e.visAttr.resize(static_cast<std::size_t>(capacity));
    e.logClust.resize(run.count);
    const wchar_t* chars = reinterpret_cast<const wchar_t*>(units + run.first);
    int glyphs = 0;
    HRESULT result = ScriptShape(surface.memoryDC, &font->cache, chars, count, capacity, &analysis, e.glyphs.data(),
                                 e.logClust.data(), e.visAttr.data(), &glyphs);
    if (result == USP_E_SCRIPT_NOT_IN_FONT) {
        // The face has the characters but no rules for the script: its glyphs as they are.
        analysis.eScript = SCRIPT_UNDEFINED;
        result = ScriptShape(surface.memoryDC, &font->cache, chars, count, capacity, &analysis, e.glyphs.data(),
                             e.logClust.data(), e.visAttr.data(), &glyphs);
    }
    if (FAILED(result) || glyphs < 0 || glyphs > capacity) return false;
    if (line.glyphs.size() + static_cast<std::size_t>(glyphs) > maxGlyphs) return false;
    e.advances.resize(static_cast<std::size_t>(glyphs));
    e.offsets.resize(static_cast<std::size_t>(glyphs));
    if (glyphs > 0 && FAILED(ScriptPlace(surface.memoryDC, &font->cache, e.glyphs.data(), glyphs, e.visAttr.data(),
                                         &analysis, e.advances.data(), e.offsets.data(), nullptr))) {
        return false;
    }
    clustersOfGlyphs(e.logClust, count, glyphs, analysis.fRTL != 0, e.glyphCluster);
    constexpr float kPerPixel = 1.0f / static_cast<float>(kReferenceEm);
    for (int g = 0; g < glyphs; ++g) {
        const std::size_t k = static_cast<std::size_t>(g);
        ShapedGlyph glyph;
        glyph.glyphIndex = e.glyphs[k];
        glyph.face = run.face;
        glyph.cluster = run.first + e.glyphCluster[k];
        glyph.advance = static_cast<float>(e.advances[k]) * kPerPixel;
        glyph.offsetX = static_cast<float>(e.offsets[k].du) * kPerPixel;
        glyph.offsetY = static_cast<float>(e.offsets[k].dv) * kPerPixel;  // the processor counts y upwards too
        line.glyphs.push_back(glyph);
    }
    return true;
}

// Clusters hold whole graphemes, as the text layer needs them to: a cluster
// the processor began with a mark or a joiner (it may give a Hebrew point a
// cluster of its own) joins the cluster of the unit before it. Relies on the
// character types decideFaces read.
void joinMarksToBases(const std::uint16_t* units, std::uint32_t count, ShapedLine& line) {
    Engine& e = engine();
    constexpr std::uint32_t kInside = 0xFFFFFFFF;
    e.unitCluster.assign(count, kInside);
    for (const ShapedGlyph& glyph : line.glyphs) e.unitCluster[glyph.cluster] = glyph.cluster;
    for (std::uint32_t u = 0; u < count; ++u) {
        std::uint32_t& cluster = e.unitCluster[u];
        if (u == 0) {
            cluster = 0;
            continue;
        }
        std::uint32_t length = 1;
        const std::uint32_t codePoint = codePointAt(units, count, u, length);
        const bool joins = (isLowSurrogate(units[u]) && !isLoneSurrogateAt(units, count, u)) ||
                           (codePoint != kLoneSurrogate && followsPrevious(codePoint, e.charTypes[u]));
        if (cluster == kInside || joins) cluster = e.unitCluster[u - 1];
    }
    for (ShapedGlyph& glyph : line.glyphs) glyph.cluster = e.unitCluster[glyph.cluster];
}

// Itemises the text into engine().items (count + 1 entries, the last one the end).
bool itemize(const std::uint16_t* units, std::uint32_t count, bool rightToLeft, int& itemCount) {
    Engine& e = engine();
    SCRIPT_CONTROL control{};
    SCRIPT_STATE state{};
    state.uBidiLevel = rightToLeft ? 1 : 0;
    std::size_t capacity = std::max<std::size_t>(e.items.size(), 16);
    for (;;) {
        e.items.resize(capacity + 1);
        const HRESULT result = ScriptItemize(reinterpret_cast<const wchar_t*>(units), static_cast<int>(count),
                                             static_cast<int>(capacity), &control, &state, e.items.data(), &itemCount);
        if (SUCCEEDED(result)) return itemCount > 0;
        // Too few items given room for; never more than one per unit.
        if (result != E_OUTOFMEMORY || capacity > count) return false;
        capacity = std::min<std::size_t>(capacity * 4, std::size_t{count} + 1);
    }
}

// Splits every item into runs of one face (engine().runs, engine().itemRuns).
void splitRuns(int itemCount) {
    Engine& e = engine();
    e.runs.clear();
    e.itemRuns.assign(static_cast<std::size_t>(itemCount) + 1, 0);
    for (int item = 0; item < itemCount; ++item) {
        const std::size_t k = static_cast<std::size_t>(item);
        e.itemRuns[k] = e.runs.size();
        const std::uint32_t first = static_cast<std::uint32_t>(e.items[k].iCharPos);
        const std::uint32_t end = static_cast<std::uint32_t>(e.items[k + 1].iCharPos);
        for (std::uint32_t i = first; i < end; ++i) {
            if (i == first || e.faces[i] != e.faces[i - 1]) {
                e.runs.push_back(Run{i, 0, e.faces[i]});
            }
            ++e.runs.back().count;
        }
    }
    e.itemRuns[static_cast<std::size_t>(itemCount)] = e.runs.size();
}

}  // namespace
}  // namespace win32

namespace platform {

bool shapeText(PlatformSurface& surface, bool bold, const std::uint16_t* units, std::uint32_t count,
               ShapedLine& line) {
    line.glyphs.clear();
    line.rightToLeft = false;
    if (count == 0) return true;
    if (!units || !surface.memoryDC || count > 0x3FFFFFFF) return false;
    win32::Engine& e = win32::engine();
    line.rightToLeft = win32::paragraphRightToLeft(units, count);
    int itemCount = 0;
    if (!win32::itemize(units, count, line.rightToLeft, itemCount)) return false;
    for (int item = 0; item < itemCount; ++item) {
        const std::size_t k = static_cast<std::size_t>(item);
        if (e.items[k].iCharPos < 0 || e.items[k + 1].iCharPos <= e.items[k].iCharPos ||
            static_cast<std::uint32_t>(e.items[k + 1].iCharPos) > count) {
            return false;
        }
    }
    if (!win32::decideFaces(surface, bold, units, count)) return false;
    win32::splitRuns(itemCount);

    e.levels.resize(static_cast<std::size_t>(itemCount));
    e.visualToLogical.resize(static_cast<std::size_t>(itemCount));
    for (int item = 0; item < itemCount; ++item) {
        e.levels[static_cast<std::size_t>(item)] = static_cast<BYTE>(e.items[static_cast<std::size_t>(item)].a.s.uBidiLevel);
    }
    if (FAILED(ScriptLayout(itemCount, e.levels.data(), e.visualToLogical.data(), nullptr))) return false;

    const std::size_t maxGlyphs = static_cast<std::size_t>(maxShapedGlyphs(count));
    bool shaped = true;
    for (int v = 0; v < itemCount && shaped; ++v) {
        const int item = e.visualToLogical[static_cast<std::size_t>(v)];
        if (item < 0 || item >= itemCount) {
            shaped = false;
            break;
        }
        const std::size_t k = static_cast<std::size_t>(item);
        const SCRIPT_ANALYSIS analysis = e.items[k].a;
        // The runs of a right-to-left item go right to left.
        const std::size_t firstRun = e.itemRuns[k], endRun = e.itemRuns[k + 1];
        for (std::size_t r = 0; r < endRun - firstRun && shaped; ++r) {
            const std::size_t run = analysis.fRTL ? endRun - 1 - r : firstRun + r;
            shaped = win32::shapeRun(surface, bold, units, e.runs[run], analysis, maxGlyphs, line);
        }
    }
    // No fallback font stays selected past the call.
    if (const HFONT reference = win32::referenceFont(bold)) win32::selectFont(surface, reference);
    if (!shaped) {
        line.glyphs.clear();
        return false;
    }
    win32::joinMarksToBases(units, count, line);
    // A lone surrogate is the reference face's missing glyph.
    for (ShapedGlyph& glyph : line.glyphs) {
        if (win32::isLoneSurrogateAt(units, count, glyph.cluster)) {
            glyph.glyphIndex = 0;
            glyph.face = kOwnFace;
        }
    }
    return true;
}

}  // namespace platform
}  // namespace glsurface
