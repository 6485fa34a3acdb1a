// glsurface-bench: the 1920x1080 table frame, measured side by side in one run.
//
//   glsurface-bench [--rounds N] [--frames N] [--png DIR]
//       cairo against the library on Mesa llvmpipe, the same GL calls replayed
//       by a minimal loop, allocations and draw calls per steady frame, cold
//       frames, and (in a child process) the library's CPU cost on Mesa's
//       no-op driver.
//   glsurface-bench --noop [--rounds N] [--frames N]
//       only the no-op driver figures (sets GALLIUM_NOOP=1 itself).
//   glsurface-bench --kept [--rounds N] [--frames N]
//       only the kept frames of the software renderer (section 9)
//   glsurface-bench --renderers [--rounds N] [--frames N]
//       only the renderers side by side: the software renderer against cairo
//       and Qt's raster engine (glyph runs and drawText; when Qt 6 was found
//       at configure time) in each frame scenario (full redraw, identical
//       frame, one changed cell, scroll by one row, and the full redraw with
//       GLSURFACE_THREADS=1 and 2), and the OpenGL renderer on llvmpipe, at
//       1920x1080 and 3840x2160, headless and in a window (also the last part
//       of the full run).
//   glsurface-bench --full-redraw WxH [--windowed] [--rounds N] [--frames N]
//       the software renderer's full redraw alone (the thread rows run it).
//   glsurface-bench --callgrind N [--renderer opengl|software]
//       N steady frames through glsurface_bench_frame, for bench/callgrind.sh.
//   glsurface-bench --gl-trace FILE
//       the GL calls of a cold and a steady table frame as text, to compare
//       two builds call by call.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "damage_comparison.h"
#if GLSURFACE_BENCH_CAIRO
#include "cairo_frame.h"
#endif
#include "frame/frame.h"
#include "frame/surface.h"
#include "render/batches.h"
#include "examples/table_frame.h"
#include "gl_recorder.h"
#include "glsurface/stream_writer.hpp"
#include "library_layout.h"
#if GLSURFACE_BENCH_QT
#include "qt_frame.h"
#endif
#include "timing.h"
#include "tools/cli_args.h"
#include "windowed_comparison.h"
#include "renderer_comparison.h"
#include "shaped_frames.h"
#include "text/atlas_wipes.h"

using glsurface::bench::Clock;
using glsurface::bench::median;
using glsurface::bench::medianOfFrames;
using glsurface::bench::msSince;

namespace {

constexpr std::int32_t kWidth = 1920;
constexpr std::int32_t kHeight = 1080;
constexpr std::int32_t kBackground = 0xFFFFFF;  // the table frame expects white

// Goals on this machine.
constexpr double kGoalInstructionsPerGlyph = 200;
constexpr double kGoalNoopShareOfCairo = 1.0 / 20.0;
constexpr double kGoalOverReplay = 1.10;
constexpr double kGoalShapedOverPlain = 1.5;

#if GLSURFACE_BENCH_CAIRO
constexpr bool kHaveCairo = true;
#else
constexpr bool kHaveCairo = false;
#endif

struct Options {
    int rounds = 5;
    int frames = 20;
    int warmup = 5;
    bool noop = false;
    int callgrindFrames = 0;
    std::string pngDir;
    std::string glTrace;
    bool software = false;   // --renderer software (callgrind runs)
    bool renderersOnly = false;
    std::string fullRedraw;  // --full-redraw WxH
    bool windowed = false;
    bool keptOnly = false;  // --kept: section 9 alone
    bool shapedOnly = false;  // --shaped: section 10 alone
    bool shapedNoop = false;  // --shaped-noop: its OpenGL row, the child on the no-op driver
};

std::string list(const std::vector<double>& v) {
    std::string s;
    char b[32];
    for (double x : v) {
        std::snprintf(b, sizeof b, "%s%.3f", s.empty() ? "" : " ", x);
        s += b;
    }
    return s;
}

// One frame of the library on the benchmark surface: begin, pre-pass,
// execution, finished by glFinish.
__attribute__((noinline)) void libraryFrame(glsurface::Surface* surface, const std::uint8_t* stream,
                                            std::uint64_t length) {
    glsurface::drawFrame(*surface, stream, length, kBackground);
    glFinish();
}

}  // namespace

// The measured steady frames under callgrind go through this function alone
// (--toggle-collect=glsurface_bench_frame); warm-up frames call libraryFrame.
extern "C" __attribute__((noinline)) void glsurface_bench_frame(glsurface::Surface* surface,
                                                                 const std::uint8_t* stream, std::uint64_t length) {
    libraryFrame(surface, stream, length);
}

namespace {

using namespace glsurface;

struct Bench {
    StreamWriter stream;
    Surface surface;

    // A headless surface of `kind` (a Software one has no GL context).
    bool start(SurfaceKind kind = SurfaceKind::OpenGl) {
        examples::buildTableFrame(stream, kWidth, kHeight, 0);
        if (!createSurfaceWindow(surface, 0, kWidth, kHeight, false, kind)) {
            std::fprintf(stderr, "no headless %s surface\n", kind == SurfaceKind::Software ? "software" : "OpenGL");
            return false;
        }
        return true;
    }
    ~Bench() {
        if (surface.platform) releaseSurfaceObjects(surface);
    }
    void frame() { libraryFrame(&surface, stream.data(), static_cast<std::uint64_t>(stream.size())); }
    double timedFrame() {
        const auto t0 = Clock::now();
        frame();
        return msSince(t0);
    }
    std::size_t cachedGlyphs() const {
        std::size_t n = 0;
        for (const auto& [key, entry] : surface.fonts.table) n += entry.glyphs.size();
        return n;
    }
    // 0xRRGGBB at column x, row y from the top, read from the frame just drawn.
    std::uint32_t pixel(int x, int y) const {
        unsigned char p[4] = {0, 0, 0, 0};
        glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
};


// ---- no-op driver: the library's CPU cost ------------------------------------

struct NoopFigures {
    bool ok = false;
    double frameMs = 0;
    std::vector<double> rounds;
    double glyphs = 0;
    bool rasterised = true;
};

int runNoop(const Options& o) {
    Bench b;
    if (!b.start()) return 1;
    b.frame();
    for (int i = 0; i < o.warmup; ++i) b.frame();
    std::vector<double> rounds;
    for (int r = 0; r < o.rounds; ++r) rounds.push_back(medianOfFrames(o.frames, [&] { b.frame(); }));
    const std::uint32_t glyphs = b.surface.stats.glyphQuads;
    // The frame was cleared to white and drawn on; with nothing rasterised the
    // readback holds no white at all.
    const std::uint32_t probe = b.pixel(kWidth - 3, kHeight - 3);
    beginFrame(b.surface, 0xFF00FF);
    glFinish();
    const std::uint32_t cleared = b.pixel(kWidth / 2, kHeight / 2);
    std::printf("noop_frame_ms %.4f\n", median(rounds));
    std::printf("noop_rounds %s\n", list(rounds).c_str());
    std::printf("noop_glyphs %u\n", glyphs);
    std::printf("noop_rasterised %d\n", (cleared == 0xFF00FFu || probe == 0xFFFFFFu) ? 1 : 0);
    return 0;
}

NoopFigures noopChild(const Options& o) {
    NoopFigures f;
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return f;
    self[n] = '\0';
    const std::string cmd = "GALLIUM_NOOP=1 '" + std::string(self) + "' --noop --rounds " + std::to_string(o.rounds) +
                            " --frames " + std::to_string(o.frames * 5);
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return f;
    char line[4096];
    while (std::fgets(line, sizeof line, p)) {
        char key[64];
        int used = 0;
        if (std::sscanf(line, "%63s %n", key, &used) != 1) continue;
        const std::string k = key;
        const char* rest = line + used;
        if (k == "noop_frame_ms") f.frameMs = std::atof(rest);
        if (k == "noop_glyphs") f.glyphs = std::atof(rest);
        if (k == "noop_rasterised") f.rasterised = std::atoi(rest) != 0;
        if (k == "noop_rounds") {
            char* end = nullptr;
            for (double v = std::strtod(rest, &end); end != rest; v = std::strtod(rest, &end)) {
                f.rounds.push_back(v);
                rest = end;
            }
        }
    }
    f.ok = pclose(p) == 0 && f.frameMs > 0;
    return f;
}

// ---- callgrind: N steady frames ----------------------------------------------

int runCallgrind(const Options& o) {
    Bench b;
    if (!b.start(o.software ? SurfaceKind::Software : SurfaceKind::OpenGl)) return 1;
    std::vector<std::uint8_t> stream(b.stream.data(), b.stream.data() + b.stream.size());
    if (o.shapedOnly) stream = bench::withShapedTexts(std::move(stream));  // --callgrind N --shaped
    const std::uint64_t length = static_cast<std::uint64_t>(stream.size());
    for (int i = 0; i < 3; ++i) libraryFrame(&b.surface, stream.data(), length);
    for (int i = 0; i < o.callgrindFrames; ++i) glsurface_bench_frame(&b.surface, stream.data(), length);
    std::printf("frames %d\nglyphs_per_frame %u\n", o.callgrindFrames, b.surface.stats.glyphQuads);
    return 0;
}

// ---- the GL calls of a cold and a steady frame, as text -------------------------

int runGlTrace(const Options& o) {
    Bench b;
    if (!b.start()) return 1;
    std::FILE* out = std::fopen(o.glTrace.c_str(), "w");
    if (!out) {
        std::perror(o.glTrace.c_str());
        return 1;
    }
    for (const char* which : {"cold", "steady"}) {
        bench::startGlRecording();
        b.frame();
        std::fprintf(out, "# %s frame\n", which);
        bench::writeGlTrace(out, bench::stopGlRecording());
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

// ---- the renderers side by side ---------------------------------------------------

constexpr std::pair<int, int> kSizes[] = {{1920, 1080}, {3840, 2160}};

const char* const kPeerNames[bench::kPeerCount] = {"cairo", "Qt glyph runs", "Qt drawText"};

std::string sizeName(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// A figure and its ratio to cairo's in the same scenario ("-" when missing).
std::string withRatio(double ms, double cairoMs) {
    char b[48];
    if (ms <= 0) return "-";
    if (cairoMs > 0) std::snprintf(b, sizeof b, "%.3f (%.2f)", ms, ms / cairoMs);
    else std::snprintf(b, sizeof b, "%.3f", ms);
    return b;
}

// The software renderer's full redraw in a child process with
// GLSURFACE_THREADS set, so that the library reads it before its first frame.
double fullRedrawWithThreads(const Options& o, int threads, int w, int h, bool windowed) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 0;
    self[n] = '\0';
    const std::string cmd = "GLSURFACE_THREADS=" + std::to_string(threads) + " '" + std::string(self) +
                            "' --full-redraw " + sizeName(w, h) + (windowed ? " --windowed" : "") + " --rounds " +
                            std::to_string(o.rounds) + " --frames " + std::to_string(o.frames);
    std::FILE* p = popen(cmd.c_str(), "r");
    if (!p) return 0;
    double ms = 0;
    char line[256];
    while (std::fgets(line, sizeof line, p)) std::sscanf(line, "full_redraw_ms %lf", &ms);
    return pclose(p) == 0 ? ms : 0;
}

// The scenario rows of one size: the software renderer and each peer, ms and
// (in brackets) the ratio to cairo in the same scenario; then the full
// redraw with the thread count set.
void printScenarios(const Options& o, const bench::ScenarioFigures (&scenarios)[bench::kScenarioCount], int w,
                    int h, bool windowed) {
    for (bench::Scenario scenario : bench::kScenarios) {
        const bench::ScenarioFigures& s = scenarios[static_cast<int>(scenario)];
        const double cairo = s.peerMs[0];
        std::printf("   %-10s %-22s %16s", sizeName(w, h).c_str(), bench::scenarioName(scenario),
                    withRatio(s.softwareMs, cairo).c_str());
        for (int p = 0; p < bench::kPeerCount; ++p) std::printf(" %16s", withRatio(s.peerMs[p], cairo).c_str());
        std::printf("\n");
    }
    const double cairo = scenarios[0].peerMs[0];
    for (int threads : {1, 2}) {
        const double ms = fullRedrawWithThreads(o, threads, w, h, windowed);
        char name[40];
        std::snprintf(name, sizeof name, "full redraw, %d thread%s", threads, threads > 1 ? "s" : "");
        std::printf("   %-10s %-22s %16s\n", "", name, withRatio(ms, cairo).c_str());
    }
}

void printScenarioHeader() {
    std::printf("   %-10s %-22s %16s", "size", "frame", "software");
    for (const char* name : kPeerNames) std::printf(" %16s", name);
    std::printf("\n");
}

void printPeers() {
    std::printf("   cairo: %s; ", kHaveCairo ? "ARGB32 image, subpixel text" : "not built (cairo not found)");
#if GLSURFACE_BENCH_QT
    std::printf("Qt %s: QPainter on an RGB32 QImage, %s text\n", bench::qtVersion(), bench::qtTextAntialiasing());
#else
    std::printf("Qt: not built (Qt 6 Gui not found at configure time)\n");
#endif
}

void printRenderers(const Options& o) {
    std::printf("7. renderers side by side: the table frame, headless (ms per frame; ratio to cairo in brackets)\n");
    printPeers();
    std::printf("   scenarios: the frames drawn alternate between two streams (see bench/frame_scenarios.h);\n"
                "   the peers redraw everything in every scenario; thread rows run in a child process\n");
    std::printf("   %-10s %7s %14s %9s\n", "size", "glyphs", "OpenGL (llvm)", "allocs");
    std::vector<bench::RendererFigures> figures;
    for (const auto& [w, h] : kSizes) {
        figures.push_back(bench::compareRenderers(w, h, o.rounds, o.frames, o.warmup));
        const bench::RendererFigures& f = figures.back();
        if (!f.ok) {
            std::printf("   %-10s no headless surface\n", sizeName(w, h).c_str());
            continue;
        }
        std::printf("   %-10s %7u %14.3f %4llu+%llu   software frame against OpenGL frame: %llu differing pixels\n",
                    sizeName(w, h).c_str(), f.glyphs, f.openGlMs,
                    static_cast<unsigned long long>(f.softwareAllocations.operatorNew),
                    static_cast<unsigned long long>(f.softwareAllocations.mallocs),
                    static_cast<unsigned long long>(f.differingPixels));
    }
    printScenarioHeader();
    for (const bench::RendererFigures& f : figures)
        if (f.ok) printScenarios(o, f.scenarios, f.width, f.height, false);
    std::printf("   (allocs: operator new + malloc family in the worst of 10 steady software full redraws)\n\n");

    std::printf("8. in a window on the X display (ms per frame until the server has it; peers draw into an\n"
                "   MIT-SHM image and XShmPutImage it whole; software: draw and its present step)\n");
    std::vector<std::pair<bench::WindowedFigures, std::pair<int, int>>> windowed;
    for (const auto& [w, h] : kSizes) {
        windowed.emplace_back(bench::compareInWindows(w, h, o.rounds, o.frames, o.warmup), std::pair<int, int>{w, h});
        const bench::WindowedFigures& f = windowed.back().first;
        if (!f.ok)
            std::printf("   %-10s no display or no window surface\n", sizeName(w, h).c_str());
        else
            std::printf("   %-10s OpenGL + swap %.3f ms%s\n", sizeName(w, h).c_str(), f.openGlMs,
                        f.shm ? "" : " (no MIT-SHM: no peer figures)");
    }
    printScenarioHeader();
    for (const auto& [f, size] : windowed)
        if (f.ok) printScenarios(o, f.scenarios, size.first, size.second, true);
}

// --full-redraw WxH [--windowed]: the child of the thread rows.
int runFullRedraw(const Options& o) {
    int w = 0, h = 0;
    if (std::sscanf(o.fullRedraw.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
        std::fprintf(stderr, "--full-redraw takes WIDTHxHEIGHT\n");
        return 2;
    }
    const double ms = o.windowed ? bench::windowedSoftwareFullRedraw(w, h, o.rounds, o.frames, o.warmup)
                                 : bench::softwareFullRedraw(w, h, o.rounds, o.frames, o.warmup);
    std::printf("full_redraw_ms %.4f\n", ms);
    return ms > 0 ? 0 : 1;
}

// ---- shaped text -------------------------------------------------------------------

void printShapedRow(const char* name, const bench::ShapedFigures& f) {
    if (!f.ok) {
        std::printf("   %-28s no surface\n", name);
        return;
    }
    std::printf("   %-28s plain %8.3f  shaped %8.3f ms/frame  = %.2fx (goal <= %.1fx: %s)\n", name, f.plainMs,
                f.shapedMs, f.shapedMs / f.plainMs, kGoalShapedOverPlain,
                f.shapedMs <= f.plainMs * kGoalShapedOverPlain ? "met" : "missed");
    std::printf("   %-28s cold shaping %.1f us per text (%zu distinct texts; first in the process %.1f us)\n", "",
                f.coldUsPerText, f.distinctTexts, f.firstUseUsPerText);
    std::printf("   %-28s shaping cache %.1f KiB, %zu glyphs by index; steady shaped frame allocates %llu+%llu\n",
                "", static_cast<double>(f.cacheBytes) / 1024.0, f.indexedGlyphs,
                static_cast<unsigned long long>(f.shapedAllocations.operatorNew),
                static_cast<unsigned long long>(f.shapedAllocations.mallocs));
}

// --shaped-noop: the OpenGL row, in a child on Mesa's no-op driver.
int runShapedNoop(const Options& o) {
    const bench::ShapedFigures f =
        bench::compareShaped(SurfaceKind::OpenGl, kWidth, kHeight, o.rounds, o.frames, o.warmup);
    printShapedRow("OpenGL, no-op driver", f);
    return f.ok ? 0 : 1;
}

void printShaped(const Options& o) {
    std::printf("10. shaped text: the table frame with every text shaped (bit 2) against the same frame plain,\n"
                "    %dx%d steady full redraws (ms per frame, medians); allocs: operator new + malloc family,\n"
                "    worst of 10 steady shaped frames\n", kWidth, kHeight);
    printShapedRow("software",
                   bench::compareShaped(SurfaceKind::Software, kWidth, kHeight, o.rounds, o.frames, o.warmup));
    std::fflush(stdout);
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return;
    self[n] = '\0';
    const std::string cmd = "GALLIUM_NOOP=1 '" + std::string(self) + "' --shaped-noop --rounds " +
                            std::to_string(o.rounds) + " --frames " + std::to_string(o.frames);
    if (std::system(cmd.c_str()) != 0) std::printf("   OpenGL, no-op driver: the child run failed\n");
    std::printf("\n");
}

// ---- kept frames -------------------------------------------------------------------

void printKeptFrames(const Options& o) {
    std::printf("9. kept frames, software renderer (ms per frame; x: against cairo's whole frame)\n");
    std::printf("   %-19s %8s %8s %16s %16s %16s\n", "size", "cairo", "whole", "identical", "one cell",
                "scroll one row");
    for (const bool windowed : {false, true}) {
        for (const auto& [w, h] : {std::pair<int, int>{1920, 1080}, std::pair<int, int>{3840, 2160}}) {
            const bench::KeptFrameFigures f = bench::compareKeptFrames(w, h, windowed, o.rounds, o.frames, o.warmup);
            char size[48];
            std::snprintf(size, sizeof size, "%dx%d %s", w, h, windowed ? "window" : "headless");
            if (!f.ok) {
                std::printf("   %-19s no surface\n", size);
                continue;
            }
            double cairo = f.cairoMs;
            if (windowed) cairo = bench::compareInWindows(w, h, o.rounds, o.frames, o.warmup).scenarios[0].peerMs[0];
            auto ratio = [cairo](double ms) { return cairo > 0 ? ms / cairo : 0.0; };
            std::printf("   %-19s %8.3f %8.3f %8.4f %6.3fx %8.4f %6.3fx %8.3f %6.3fx\n", size, cairo, f.fullMs,
                        f.identicalMs, ratio(f.identicalMs), f.oneCellMs, ratio(f.oneCellMs), f.scrollMs,
                        ratio(f.scrollMs));
            std::printf("   %-19s one changed cell redraws %d rows\n", "", f.oneCellRows);
        }
    }
    std::printf("   (goals: identical <= 0.05x, one cell <= 0.1x, scroll no slower than whole)\n\n");
}

// ---- the side-by-side run ------------------------------------------------------

// What the side-by-side run measures: the table frame through cairo, through
// the library on llvmpipe and as a replay of its recorded GL calls, plus the
// no-op driver child, allocations, draw statistics and cold frames.
struct SideBySide {
    std::vector<double> cairoRounds, glRounds, replayRounds;
    double cairoCold = 0, glCold = 0;
    std::uint32_t glFill = 0, cairoFill = 0;
    std::size_t cairoGlyphs = 0;
    NoopFigures noop;
    bench::AllocationCounts worst, replayCounts;
    DrawStats steady, coldStats;
    std::size_t distinct = 0;
    bool coldReset = false;
    double secondCold = 0;
    std::size_t secondDistinct = 0;
    std::size_t streamBytes = 0;
    std::size_t recordedCalls = 0;
    bool recordingIncomplete = false;
};

// The library's cold frame on the fresh surface, then its statistics once warm.
void measureLibraryFrames(const Options& o, Bench& b, SideBySide& f) {
    const std::uint64_t resetsBefore = atlasResetCount();
    f.glCold = b.timedFrame();
    f.coldStats = b.surface.stats;
    f.distinct = b.cachedGlyphs();
    f.coldReset = atlasResetCount() != resetsBefore;
    for (int i = 0; i < o.warmup; ++i) b.frame();
    f.steady = b.surface.stats;
}

// The cairo peer: the same frame drawn by cairo, laid out by the library's
// rules (nothing at all when cairo was not found at build time).
struct CairoPeer {
#if GLSURFACE_BENCH_CAIRO
    std::unique_ptr<bench::CairoFrame> frame;
#endif

    // Lays the frame out, draws it cold (timed) and warms up.
    void start(const Options& o, Bench& b, SideBySide& f) {
#if GLSURFACE_BENCH_CAIRO
        const std::uint64_t length = static_cast<std::uint64_t>(b.stream.size());
        frame = std::make_unique<bench::CairoFrame>(kWidth, kHeight, kBackground, b.stream.data(), length,
                                                    bench::layoutTextRuns(b.surface, b.stream.data(), length));
        const auto t0 = Clock::now();
        frame->draw();
        f.cairoCold = msSince(t0);
        for (int i = 0; i < o.warmup; ++i) frame->draw();
#else
        (void)o, (void)b, (void)f;
#endif
    }
    void draw() {
#if GLSURFACE_BENCH_CAIRO
        frame->draw();
#endif
    }
    // Its cell fill and glyph count, and its frame (with the library's frame
    // just drawn, read from GL) as PNG when asked for.
    void finish(const Options& o, int fillX, int fillY, SideBySide& f) {
#if GLSURFACE_BENCH_CAIRO
        f.cairoFill = frame->pixel(fillX, fillY);
        f.cairoGlyphs = frame->glyphCount();
        if (!o.pngDir.empty()) {
            frame->writePng((o.pngDir + "/cairo-frame.png").c_str());
            std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            bench::writeGlFramePng((o.pngDir + "/glsurface-frame.png").c_str(), kWidth, kHeight, rgba.data());
        }
#else
        (void)o, (void)fillX, (void)fillY, (void)f;
#endif
    }
};

// Qt's frames (glyph runs and drawText) as PNG beside cairo's, when asked for.
void writeQtPngs(const Options& o, Bench& b) {
#if GLSURFACE_BENCH_QT
    if (o.pngDir.empty()) return;
    const std::uint64_t length = static_cast<std::uint64_t>(b.stream.size());
    const std::vector<bench::PlacedRun> runs = bench::layoutTextRuns(b.surface, b.stream.data(), length);
    for (const bench::QtText text : {bench::QtText::GlyphRuns, bench::QtText::DrawText}) {
        bench::QtFrame frame(text, kWidth, kHeight, kBackground, b.stream.data(), length, runs);
        frame.draw();
        frame.writePng((o.pngDir + (text == bench::QtText::GlyphRuns ? "/qt-glyph-runs-frame.png"
                                                                     : "/qt-drawtext-frame.png"))
                           .c_str());
    }
#else
    (void)o, (void)b;
#endif
}

// The library frame's GL calls, recorded once for the minimal replay loop.
bench::GlRecording recordLibraryFrame(Bench& b, SideBySide& f) {
    bench::startGlRecording();
    b.frame();
    bench::GlRecording recording = bench::stopGlRecording();
    f.recordedCalls = recording.calls.size(), f.recordingIncomplete = recording.unreplayable;
    return recording;
}

// The worst allocation counts of `frame` over several calls.
template <typename Frame>
bench::AllocationCounts worstAllocations(int calls, Frame frame) {
    bench::AllocationCounts worst;
    for (int i = 0; i < calls; ++i) {
        bench::startCountingAllocations();
        frame();
        const bench::AllocationCounts c = bench::stopCountingAllocations();
        worst.operatorNew = std::max(worst.operatorNew, c.operatorNew);
        worst.mallocs = std::max(worst.mallocs, c.mallocs);
    }
    return worst;
}

// A second fresh surface: process-wide state (reference fonts, font
// configuration) is warm, so its cold frame is the per-surface cost.
void measureSecondSurface(const Bench& b, SideBySide& f) {
    Surface fresh;
    if (!createSurfaceWindow(fresh, 0, kWidth, kHeight, false)) return;
    const auto c0 = Clock::now();
    libraryFrame(&fresh, b.stream.data(), static_cast<std::uint64_t>(b.stream.size()));
    f.secondCold = msSince(c0);
    for (const auto& [key, entry] : fresh.fonts.table) f.secondDistinct += entry.glyphs.size();
    releaseSurfaceObjects(fresh);
}

bool measureSideBySide(const Options& o, SideBySide& f) {
    Bench b;
    if (!b.start()) return false;
    f.streamBytes = b.stream.size();
    measureLibraryFrames(o, b, f);
    CairoPeer cairo;
    cairo.start(o, b, f);
    const bench::GlRecording recording = recordLibraryFrame(b, f);
    auto replay = [&] {
        bench::replayGl(recording);
        glFinish();
    };
    for (int i = 0; i < o.warmup; ++i) replay();

    // Interleaved rounds, so that a noisy machine slows all three alike.
    for (int r = 0; r < o.rounds; ++r) {
        if (kHaveCairo) f.cairoRounds.push_back(medianOfFrames(o.frames, [&] { cairo.draw(); }));
        f.glRounds.push_back(medianOfFrames(o.frames, [&] { b.frame(); }));
        f.replayRounds.push_back(medianOfFrames(o.frames, replay));
    }

    // Allocations inside the frame call, over several steady frames.
    f.worst = worstAllocations(10, [&] { b.frame(); });

    b.frame();
    // A cell fill (second data row, right inset of the last column), away from text and grid.
    const int fillX = static_cast<int>(examples::tableShape(kWidth, kHeight).right()) - 3;
    const int fillY = 2 * static_cast<int>(examples::kTableRowHeight) + 2;
    f.glFill = b.pixel(fillX, fillY);
    cairo.finish(o, fillX, fillY, f);
    writeQtPngs(o, b);

    // The same count for the replayed GL calls alone: what Mesa allocates.
    f.replayCounts = worstAllocations(1, replay);
    measureSecondSurface(b, f);
    f.noop = noopChild(o);
    return true;
}

// Prints the figures of the side-by-side run, section by section.
void printSideBySide(const Options& o, const SideBySide& f) {
    const double cairoMs = median(f.cairoRounds), glMs = median(f.glRounds), replayMs = median(f.replayRounds);
    const double glyphs = f.steady.glyphQuads;
    std::printf("glsurface-bench: table frame %dx%d, %zu bytes, %u glyph quads, %u solid quads\n", kWidth, kHeight,
                f.streamBytes, f.steady.glyphQuads, f.steady.solidQuads);
    std::printf("  medians of %d rounds x %d frames (round medians in brackets)\n\n", o.rounds, o.frames);
    if (!kHaveCairo) std::printf("1. against cairo: cairo was not found at build time; no cairo figures\n");
    if (kHaveCairo)
        std::printf("1. against cairo (ARGB32 image, subpixel text, %zu glyphs at the library's positions)\n",
                    f.cairoGlyphs);
    if (kHaveCairo) std::printf("   cairo                      %8.3f ms/frame  [%s]\n", cairoMs, list(f.cairoRounds).c_str());
    std::printf("   glsurface on llvmpipe      %8.3f ms/frame  [%s]\n", glMs, list(f.glRounds).c_str());
    if (kHaveCairo) {
        std::printf("   ratio cairo / glsurface    %8.2f\n", cairoMs / glMs);
        std::printf("   cold frame: cairo %.3f ms, glsurface %.3f ms\n", f.cairoCold, f.glCold);
        std::printf("   same cell fill: glsurface %06X, cairo %06X\n", f.glFill, f.cairoFill);
    }
    std::printf("\n");

    std::printf("2. library CPU cost (Mesa no-op driver, child process with GALLIUM_NOOP=1)\n");
    if (f.noop.ok) {
        std::printf("   frame                      %8.4f ms/frame  [%s]\n", f.noop.frameMs, list(f.noop.rounds).c_str());
        std::printf("   per glyph                  %8.1f ns\n", f.noop.frameMs * 1e6 / f.noop.glyphs);
        if (kHaveCairo)
            std::printf("   share of cairo's frame     1/%.1f (goal at most 1/%.0f: %s)\n", cairoMs / f.noop.frameMs,
                        1.0 / kGoalNoopShareOfCairo,
                        f.noop.frameMs <= cairoMs * kGoalNoopShareOfCairo ? "met" : "missed");
        std::printf("   nothing rasterised         %s\n", f.noop.rasterised ? "NO: pixels were drawn" : "yes (verified)");
    } else {
        std::printf("   child run failed\n");
    }
    std::printf("   instructions per glyph: bench/callgrind.sh (goal at most %.0f)\n\n", kGoalInstructionsPerGlyph);

    std::printf("3. heap allocations per steady frame (worst of 10)\n");
    std::printf("   operator new (our code)    %8llu  (goal 0: %s)\n",
                static_cast<unsigned long long>(f.worst.operatorNew), f.worst.operatorNew == 0 ? "met" : "missed");
    std::printf("   malloc family, any library %8llu  (the replayed GL calls alone: %llu, so Mesa's)\n\n",
                static_cast<unsigned long long>(f.worst.mallocs),
                static_cast<unsigned long long>(f.replayCounts.mallocs));

    const std::uint32_t batched = f.steady.flushes * 3;
    std::printf("4. draw calls per steady frame (DrawStats)\n");
    std::printf("   draw calls %u: %u flushes (at most 1 solid + 2 glyph calls each), %u immediate records\n",
                f.steady.drawCalls, f.steady.flushes, f.steady.drawCalls > batched ? f.steady.drawCalls - batched : 0);
    std::printf("   texture binds %u, atlas uploads %u, atlas resets %u\n\n", f.steady.textureBinds, f.steady.atlasUploads,
                f.steady.atlasResets);

    std::printf("5. cold frame (fresh surface)\n");
    std::printf("   %zu distinct glyphs, %u atlas uploads%s\n", f.distinct, f.coldStats.atlasUploads,
                f.coldReset ? " (the atlas was wiped)" : "");
    std::printf("   first surface of the process: %.3f ms, %.1f us per distinct glyph (%.1f us above a steady frame)\n",
                f.glCold, f.glCold * 1e3 / static_cast<double>(f.distinct),
                (f.glCold - glMs) * 1e3 / static_cast<double>(f.distinct));
    if (f.secondDistinct > 0)
        std::printf("   a second fresh surface:       %.3f ms, %.1f us per distinct glyph (%.1f us above a steady frame)\n\n",
                    f.secondCold, f.secondCold * 1e3 / static_cast<double>(f.secondDistinct),
                    (f.secondCold - glMs) * 1e3 / static_cast<double>(f.secondDistinct));

    std::printf("6. minimal loop: the frame's %zu recorded GL calls replayed%s\n", f.recordedCalls,
                f.recordingIncomplete ? " (INCOMPLETE: uploads in the frame)" : "");
    std::printf("   replay                     %8.3f ms/frame  [%s]\n", replayMs, list(f.replayRounds).c_str());
    std::printf("   glsurface / replay         %8.3f (goal at most %.2f: %s)\n", glMs / replayMs, kGoalOverReplay,
                glMs <= replayMs * kGoalOverReplay ? "met" : "missed");
    (void)glyphs;
}

int runAll(const Options& o) {
    SideBySide figures;
    if (!measureSideBySide(o, figures)) return 1;
    printSideBySide(o, figures);
    std::printf("\n");
    printRenderers(o);
    printKeptFrames(o);
    printShaped(o);
    return 0;
}

const char kUsage[] =
    "usage: glsurface-bench [--rounds N] [--frames N] [--png DIR]\n"
    "       glsurface-bench --noop [--rounds N] [--frames N]\n"
    "       glsurface-bench --renderers [--rounds N] [--frames N]\n"
    "       glsurface-bench --kept [--rounds N] [--frames N]\n"
    "       glsurface-bench --shaped [--rounds N] [--frames N]\n"
    "       glsurface-bench --callgrind N [--renderer opengl|software] [--shaped]\n"
    "       glsurface-bench --gl-trace FILE\n"
    "       glsurface-bench --full-redraw WxH [--windowed] [--rounds N] [--frames N]\n"
    "       glsurface-bench --help | --version\n"
    "Measures the table frame: against cairo and Qt's raster engine (when built with\n"
    "Qt), on llvmpipe and on Mesa's no-op driver (--noop), the renderers side by side\n"
    "with the frame scenarios and thread counts (--renderers), steady frames for\n"
    "bench/callgrind.sh (--callgrind), a frame's GL calls as text (--gl-trace), the\n"
    "software renderer's kept frames (--kept), shaped text against plain (--shaped), one\n"
    "full-redraw row in a process of its own (--full-redraw, used by --renderers).\n"
    "exit codes:\n"
    "  0 done   1 a measurement could not run (no display or no surface)   2 bad arguments\n";

Options parse(int argc, char** argv) {
    if (glsurface::cli::printHelpOrVersion(argc, argv, "glsurface-bench", GLSURFACE_VERSION, kUsage)) std::exit(0);
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--rounds") o.rounds = std::max(1, std::atoi(value()));
        else if (a == "--frames") o.frames = std::max(1, std::atoi(value()));
        else if (a == "--noop") o.noop = true;
        else if (a == "--callgrind") o.callgrindFrames = std::max(1, std::atoi(value()));
        else if (a == "--png") o.pngDir = value();
        else if (a == "--gl-trace") o.glTrace = value();
        else if (a == "--renderers") o.renderersOnly = true;
        else if (a == "--full-redraw") o.fullRedraw = value();
        else if (a == "--windowed") o.windowed = true;
        else if (a == "--kept") o.keptOnly = true;
        else if (a == "--shaped") o.shapedOnly = true;
        else if (a == "--shaped-noop") o.shapedNoop = true;
        else if (a == "--renderer") {
            const std::string r = value();
            if (r != "opengl" && r != "software") {
                std::fprintf(stderr, "--renderer takes opengl or software\n");
                std::exit(2);
            }
            o.software = r == "software";
        } else {
            std::fputs(kUsage, stderr);
            std::exit(2);
        }
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    if (o.noop) {
        setenv("GALLIUM_NOOP", "1", 1);  // before the first EGL call
        return runNoop(o);
    }
    if (o.shapedNoop) {
        setenv("GALLIUM_NOOP", "1", 1);  // before the first EGL call
        return runShapedNoop(o);
    }
    if (o.callgrindFrames > 0) return runCallgrind(o);
    if (o.shapedOnly) {
        printShaped(o);
        return 0;
    }
    if (!o.fullRedraw.empty()) return runFullRedraw(o);
    if (o.renderersOnly) {
        printRenderers(o);
        printKeptFrames(o);
        return 0;
    }
    if (o.keptOnly) {
        printKeptFrames(o);
        return 0;
    }
    if (!o.glTrace.empty()) return runGlTrace(o);
    return runAll(o);
}
