/*
 * Times the software renderer's kept-frame path on the example table frame. The scenarios are a
 * whole redraw with damage tracking off, the same frame again, one cell toggled back and forth,
 * and a one-row scroll back and forth. Each figure is the median of per-round medians over a
 * number of frames. When windowed, it opens an X display and a parent window and presents every
 * frame. Headless, it can also time cairo drawing the same frame. If the display cannot be opened,
 * the figures return with ok still false.
 */
#include "damage_comparison.h"

#include <memory>
#include <vector>

#if GLSURFACE_BENCH_CAIRO
#include "cairo_frame.h"
#include "library_layout.h"
#endif
#include "examples/table_frame.h"
#include "frame/frame.h"
#include "frame/surface.h"
#include "glsurface/stream_writer.hpp"
#include "stream/stream_reader.h"

#include "timing.h"

// Last: Xlib defines macros (None, Bool) that clash with the headers above.
#include <X11/Xlib.h>

namespace glsurface::bench {

namespace {

// Both renderers use this background, so they paint the same colour under the table.
constexpr std::int32_t kBackground = 0xFFFFFF;

// Serialises the example table frame, scrolled by scrollRow rows, into its own byte vector.
std::vector<std::uint8_t> tableFrame(std::int32_t width, std::int32_t height, int scrollRow) {
    StreamWriter w;
    examples::buildTableFrame(w, width, height, scrollRow);
    return std::vector<std::uint8_t>(w.data(), w.data() + w.size());
}

// The same frame with the text colour of the box text halfway through the
// stream changed: one cell differs.
std::vector<std::uint8_t> withOneCellChanged(std::vector<std::uint8_t> bytes) {
    // Collects the stream offset of every TextBox record, then edits the middle one. For example,
    // with five records it edits texts[2].
    std::vector<std::uint64_t> texts;
    StreamReader reader(bytes.data(), bytes.size());
    Record record;
    while (reader.next(record))
        if (record.opcode == Opcode::TextBox) texts.push_back(record.offset);
    // With no TextBox records the stream is returned unchanged, and the one-cell case then
    // measures the same thing as the identical case.
    if (texts.empty()) return bytes;
    const std::size_t colour = static_cast<std::size_t>(texts[texts.size() / 2]) + 1 + 16;  // opcode, 4 floats
    // XOR flips the high bit of one colour byte, so applying the change twice restores the
    // original.
    bytes[colour] ^= 0x80;
    return bytes;
}

}  // namespace

KeptFrameFigures compareKeptFrames(std::int32_t width, std::int32_t height, bool windowed, int rounds, int frames,
                                   int warmup) {
    KeptFrameFigures f;
    Display* display = nullptr;
    Window parent = 0;
    if (windowed) {
        display = XOpenDisplay(nullptr);
        if (!display) return f;
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 0, 0, 0xFFFFFF);
        XMapWindow(display, parent);
        XSync(display, False);
    }
    // All three streams are built before any timing starts.
    const std::vector<std::uint8_t> table = tableFrame(width, height, 0);
    const std::vector<std::uint8_t> cell = withOneCellChanged(table);
    const std::vector<std::uint8_t> scrolled = tableFrame(width, height, 1);
    {
        Surface surface;
        if (createSurfaceWindow(surface, static_cast<std::uintptr_t>(parent), width, height, windowed,
                                SurfaceKind::Software)) {
            // Headless, the renderer's own buffer is the kept frame.
            surface.damage.tracking = true;
            // Draws a stream and, in a window, presents it as well.
            auto frame = [&](const std::vector<std::uint8_t>& s) {
                drawFrame(surface, s.data(), s.size(), kBackground);
                if (windowed) presentDrawnFrame(surface);
            };
            // Returns a callable with its own flip flag starting at false, so successive calls
            // draw a, b, a, b and every frame differs from the one before it. a and b are captured
            // by reference, so they refer to the outer vectors, which outlive the timing.
            auto alternate = [&](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
                return [&, flip = false]() mutable {
                    frame(flip ? b : a);
                    flip = !flip;
                };
            };
            // The loop runs warmup + 1 times and starts with scrolled when i is 0.
            for (int i = 0; i <= warmup; ++i) frame(i % 2 ? table : scrolled);
            // table followed by cell leaves lastRows holding the rows redrawn for exactly one
            // changed cell.
            frame(table);
            frame(cell);
            f.oneCellRows = surface.damage.lastRows.height;
#if GLSURFACE_BENCH_CAIRO
            std::unique_ptr<CairoFrame> cairo;
            if (!windowed) {
                // The text runs come from the surface's own layout, so cairo draws glyphs at the
                // same positions as the renderer.
                const std::vector<PlacedRun> runs = layoutTextRuns(surface, table.data(), table.size());
                cairo = std::make_unique<CairoFrame>(width, height, kBackground, table.data(), table.size(), runs);
                for (int i = 0; i <= warmup; ++i) cairo->draw();
            }
#endif
            std::vector<double> cairoRounds, full, identical, oneCell, scroll;
            for (int r = 0; r < rounds; ++r) {
#if GLSURFACE_BENCH_CAIRO
                if (cairo) cairoRounds.push_back(medianOfFrames(frames, [&] { cairo->draw(); }));
#endif
                // Tracking is turned off so every frame is drawn whole. Turning it back on and
                // drawing one table frame gives the identical case a kept table to compare
                // against.
                surface.damage.tracking = false;
                full.push_back(medianOfFrames(frames, [&] { frame(table); }));
                surface.damage.tracking = true;
                frame(table);
                identical.push_back(medianOfFrames(frames, [&] { frame(table); }));
                oneCell.push_back(medianOfFrames(frames, alternate(table, cell)));
                scroll.push_back(medianOfFrames(frames, alternate(table, scrolled)));
            }
            // cairoRounds is empty when windowed or when cairo is not built in, and the figure is
            // then 0.
            f.cairoMs = cairoRounds.empty() ? 0 : median(cairoRounds);
            f.fullMs = median(full);
            f.identicalMs = median(identical);
            f.oneCellMs = median(oneCell);
            f.scrollMs = median(scroll);
            f.ok = true;
            releaseSurfaceObjects(surface);
        }
    }
    // The surface was already released inside the block, so the window and the display can be
    // closed safely.
    if (display) {
        XDestroyWindow(display, parent);
        XCloseDisplay(display);
    }
    return f;
}

}  // namespace glsurface::bench
