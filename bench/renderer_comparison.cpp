#include "renderer_comparison.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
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
#include "platform/gl.h"
#include "render/software/band_threads.h"

#include "timing.h"

namespace glsurface::bench {

namespace {

constexpr std::int32_t kBackground = 0xFFFFFF;

// A headless surface of either kind (a Software one has no GL context).
struct TableSurface {
    Surface surface;
    bool ok = false;
    TableSurface(std::int32_t width, std::int32_t height, SurfaceKind kind) {
        ok = createSurfaceWindow(surface, 0, width, height, false, kind);
    }
    ~TableSurface() {
        if (ok) releaseSurfaceObjects(surface);
    }
    void frame(const StreamWriter& w, bool finish) {
        drawFrame(surface, w.data(), static_cast<std::uint64_t>(w.size()), kBackground);
        if (finish) glFinish();
    }
    std::vector<std::uint8_t> pixels() {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(surface.width) * surface.height * 4u);
        surface.renderer->readPixels(0, 0, surface.width, surface.height, rgba.data(),
                                     static_cast<std::size_t>(surface.width) * 4, PixelOrder::Rgba);
        return rgba;
    }
};

}  // namespace

RendererFigures compareRenderers(std::int32_t width, std::int32_t height, int rounds, int frames, int warmup) {
    RendererFigures f;
    f.width = width;
    f.height = height;
    StreamWriter w;
    examples::buildTableFrame(w, width, height, 0);

    TableSurface gl(width, height, SurfaceKind::OpenGl), soft(width, height, SurfaceKind::Software);
    if (!gl.ok || !soft.ok) return f;
    for (int i = 0; i <= warmup; ++i) gl.frame(w, true);
    for (int i = 0; i <= warmup; ++i) soft.frame(w, false);
    f.glyphs = soft.surface.stats.glyphQuads;

#if GLSURFACE_BENCH_CAIRO
    const std::uint64_t length = static_cast<std::uint64_t>(w.size());
    const std::vector<PlacedRun> runs = layoutTextRuns(soft.surface, w.data(), length);
    CairoFrame cairo(width, height, kBackground, w.data(), length, runs);
    for (int i = 0; i <= warmup; ++i) cairo.draw();
#endif

    std::vector<double> cairoRounds, glRounds, softRounds, oneRounds, twoRounds;
    for (int r = 0; r < rounds; ++r) {
#if GLSURFACE_BENCH_CAIRO
        cairoRounds.push_back(medianOfFrames(frames, [&] { cairo.draw(); }));
#endif
        glRounds.push_back(medianOfFrames(frames, [&] { gl.frame(w, true); }));
        softRounds.push_back(medianOfFrames(frames, [&] { soft.frame(w, false); }));
        setBandThreads(1);
        oneRounds.push_back(medianOfFrames(frames, [&] { soft.frame(w, false); }));
        setBandThreads(2);
        twoRounds.push_back(medianOfFrames(frames, [&] { soft.frame(w, false); }));
        setBandThreads(0);
    }
    f.cairoMs = median(cairoRounds);
    f.openGlMs = median(glRounds);
    f.softwareMs = median(softRounds);
    f.softwareOneThreadMs = median(oneRounds);
    f.softwareTwoThreadsMs = median(twoRounds);

    for (int i = 0; i < 10; ++i) {
        startCountingAllocations();
        soft.frame(w, false);
        const AllocationCounts c = stopCountingAllocations();
        f.softwareAllocations.operatorNew = std::max(f.softwareAllocations.operatorNew, c.operatorNew);
        f.softwareAllocations.mallocs = std::max(f.softwareAllocations.mallocs, c.mallocs);
    }

    gl.frame(w, true);
    const std::vector<std::uint8_t> a = gl.pixels();
    const std::vector<std::uint8_t> b = soft.pixels();
    for (std::size_t i = 0; i + 3 < a.size(); i += 4)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++f.differingPixels;
    f.ok = true;
    return f;
}

}  // namespace glsurface::bench
