/*
 * Measures what pre-shaped text costs and saves. The full-redraw scenario is drawn unchanged on
 * one surface and, with every text record's shaped flag set, on a second surface, and the two are
 * timed interleaved. Before that, each distinct text is shaped on fresh surfaces to give a cold
 * cost per text. The shaped surface then reports its worst allocation counts per frame, its
 * shaped-text cache bytes and its count of indexed glyphs.
 */
#include "shaped_frames.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "frame/frame.h"
#include "frame/surface.h"
#include "frame_scenarios.h"
#include "platform/gl.h"
#include "stream/stream_reader.h"
#include "text/shaped_text.h"
#include "timing.h"

namespace glsurface::bench {

namespace {

struct BenchSurface {
    Surface surface;
    SurfaceKind kind;
    bool ok = false;
    BenchSurface(std::int32_t width, std::int32_t height, SurfaceKind k) : kind(k) {
        ok = createSurfaceWindow(surface, 0, width, height, false, kind);
    }
    ~BenchSurface() {
        if (ok) releaseSurfaceObjects(surface);
    }
    void frame(const FramePair& pair, int which) {
        drawFrame(surface, pair.stream[which].data(), pair.length(which), pair.background[which]);
        // OpenGL frames end with glFinish so their time includes the rendering.
        if (kind == SurfaceKind::OpenGl) glFinish();
    }
};

// The distinct texts (units and weight) of the stream's text records.
std::set<std::pair<std::u16string, bool>> distinctTexts(const std::vector<std::uint8_t>& stream) {
    // A set, so repeated cells count once; the same units in regular and in bold count as two.
    std::set<std::pair<std::u16string, bool>> texts;
    StreamReader reader(stream.data(), stream.size());
    Record r;
    while (reader.next(r)) {
        const TextRun* run = nullptr;
        std::uint8_t flags = 0;
        if (r.opcode == Opcode::TextBox) run = &r.textBox.text, flags = r.textBox.flags;
        if (r.opcode == Opcode::ClippedText) run = &r.clippedText.text, flags = r.clippedText.flags;
        if (!run) continue;
        std::u16string units(run->count, u'\0');
        for (std::uint32_t i = 0; i < run->count; ++i) units[i] = static_cast<char16_t>(run->at(i));
        texts.insert({units, (flags & kTextBold) != 0});
    }
    return texts;
}

double usPerText(Surface& surface, const std::set<std::pair<std::u16string, bool>>& texts) {
    const auto t0 = Clock::now();
    for (const auto& [units, bold] : texts) {
        shapeUnits(surface, bold, reinterpret_cast<const std::uint16_t*>(units.data()),
                   static_cast<std::uint32_t>(units.size()));
    }
    // Mean microseconds per text: the loop's milliseconds times 1000, divided by the count, so 3
    // ms for 1500 texts gives 2 µs; with no texts it returns 0 rather than dividing by zero.
    return texts.empty() ? 0.0 : msSince(t0) * 1000.0 / static_cast<double>(texts.size());
}

}  // namespace

// Takes the stream by value and returns the edited copy: kTextShaped is ORed into the byte just
// before each text record's count field, and any other flags there are kept.
std::vector<std::uint8_t> withShapedTexts(std::vector<std::uint8_t> stream) {
    StreamReader reader(stream.data(), stream.size());
    Record r;
    while (reader.next(r)) {
        if (r.opcode == Opcode::TextBox) stream[r.offset + GLSURFACE_TEXT_BOX_COUNT_AT - 1] |= kTextShaped;
        if (r.opcode == Opcode::ClippedText) stream[r.offset + GLSURFACE_CLIPPED_TEXT_COUNT_AT - 1] |= kTextShaped;
    }
    return stream;
}

ShapedFigures compareShaped(SurfaceKind kind, std::int32_t width, std::int32_t height, int rounds, int frames,
                            int warmup) {
    ShapedFigures f;
    const FramePair plain = makeScenario(Scenario::FullRedraw, width, height);
    FramePair shaped = plain;
    // Both frames of the pair get the flag, and plain keeps its original streams.
    for (auto& s : shaped.stream) s = withShapedTexts(s);
    // Distinct texts are taken from frame 0 only.
    const auto texts = distinctTexts(plain.stream[0]);
    f.distinctTexts = texts.size();

    {  // Cold shaping: a fresh surface each, the first also the process's first.
        BenchSurface first(width, height, kind);
        if (!first.ok) return f;
        f.firstUseUsPerText = usPerText(first.surface, texts);
        BenchSurface second(width, height, kind);
        if (!second.ok) return f;
        f.coldUsPerText = usPerText(second.surface, texts);
    }

    // Separate surfaces, so each keeps its own caches and the plain frames never fill the shaped
    // surface's.
    BenchSurface a(width, height, kind), b(width, height, kind);
    if (!a.ok || !b.ok) return f;
    int turnA = 0, turnB = 0;
    const std::vector<std::function<void()>> contenders{[&] { a.frame(plain, turnA), turnA ^= 1; },
                                                        [&] { b.frame(shaped, turnB), turnB ^= 1; }};
    for (const auto& c : contenders)
        for (int i = 0; i <= 2 * warmup; ++i) c();
    const std::vector<double> ms = interleavedMedians(rounds, frames, contenders);
    f.plainMs = ms[0];
    f.shapedMs = ms[1];
    // Worst of ten shaped frames, each counted on its own.
    for (int i = 0; i < 10; ++i) {
        startCountingAllocations();
        contenders[1]();
        const AllocationCounts c = stopCountingAllocations();
        f.shapedAllocations.operatorNew = std::max(f.shapedAllocations.operatorNew, c.operatorNew);
        f.shapedAllocations.mallocs = std::max(f.shapedAllocations.mallocs, c.mallocs);
    }
    f.cacheBytes = shapedTextBytes(b.surface);
    // Adds up the indexed glyphs of every font entry in the shaped surface.
    for (const auto& [key, entry] : b.surface.fonts.table) f.indexedGlyphs += entry.indexedGlyphs.size();
    f.ok = true;
    return f;
}

}  // namespace glsurface::bench
