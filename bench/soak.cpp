// glsurface-soak: long runs that must leave nothing behind.
//
//   glsurface-soak [--cycles N] [--frames N] [--wipe-frames N] [--quick]
//
// 1. N attach/detach cycles (default 1000) on a parent window of our own,
//    one frame each.
// 2. N frames (default 10000) with changing text on one attached surface.
// 3. N frames (default 300) of a stream that wipes the atlas several times
//    per frame (many large font sizes) on an offscreen surface; every 25th
//    frame a text drawn after the wipes is compared with the same text drawn
//    alone.
// Heap in use (mallinfo2), open file descriptors (/proc/self/fd) and X
// windows (XQueryTree over the whole tree) are printed at the start (after a
// short warm-up), the middle and the end. Exits 1 when any of them grew from
// start to end beyond a small allowance, or a pixel check failed.
// Needs an X display (DISPLAY); run it on a private Xvfb so that other
// clients do not move the window count.
#include <X11/Xlib.h>
#include <dirent.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "api/offscreen.h"
#include "frame/frame.h"
#include "frame/surface.h"
#include "render/batches.h"
#include "tools/cli_args.h"
#include "examples/table_frame.h"
#include "glsurface/glsurface.h"
#include "glsurface/stream_writer.hpp"

namespace {

using glsurface::StreamWriter;

// Heap may move a little with allocator bookkeeping; fds and windows may not.
constexpr long long kHeapAllowance = 256 * 1024;

struct Options {
    int cycles = 1000;
    int frames = 10000;
    int wipeFrames = 300;
};

struct Resources {
    long long heap = 0;  // bytes in use: arena plus mmapped blocks
    int fds = 0;
    int windows = 0;     // every window under the root
};

int countFds() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n - 1;  // the directory stream itself
}

int countWindows(Display* x, Window w) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(x, w, &root, &parent, &children, &n)) return 0;
    int total = static_cast<int>(n);
    for (unsigned int i = 0; i < n; ++i) total += countWindows(x, children[i]);
    if (children) XFree(children);
    return total;
}

Resources measure(Display* x) {
    const struct mallinfo2 m = mallinfo2();
    return Resources{static_cast<long long>(m.uordblks + m.hblkhd), countFds(), countWindows(x, DefaultRootWindow(x))};
}

void print(const char* phase, const char* when, const Resources& r) {
    std::printf("  %-22s %-6s heap %10lld B   fds %4d   X windows %4d\n", phase, when, r.heap, r.fds, r.windows);
    std::fflush(stdout);
}

bool grew(const char* phase, const Resources& start, const Resources& end) {
    const bool bad = end.heap - start.heap > kHeapAllowance || end.fds > start.fds || end.windows > start.windows;
    std::printf("  %-22s growth: heap %+lld B, fds %+d, X windows %+d: %s\n\n", phase, end.heap - start.heap,
                end.fds - start.fds, end.windows - start.windows, bad ? "GREW" : "none");
    return bad;
}

// Runs `step(i)` for i in [0, n) after `warmup` unmeasured steps, printing
// the resources at the start, the middle and the end.
template <typename Step>
bool soak(Display* x, const char* phase, int n, int warmup, Step step) {
    for (int i = 0; i < warmup; ++i) step(i);
    const Resources start = measure(x);
    print(phase, "start", start);
    for (int i = 0; i < n; ++i) {
        step(warmup + i);
        if (i + 1 == n / 2) print(phase, "middle", measure(x));
    }
    const Resources end = measure(x);
    print(phase, "end", end);
    return grew(phase, start, end);
}

void smallFrame(StreamWriter& w, int i) {
    w.clear();
    w.rectangle(0, 0, 120, 30, 0xDCE3EC).textBox(0, 0, 120, 30, 0x202020, 13.0f, 0, std::to_string(i));
}

bool attachDetachCycles(Display* x, Window parent, int cycles) {
    StreamWriter w;
    bool failed = false;
    const bool grewAny = soak(x, "attach/detach cycles", cycles, 10, [&](int i) {
        GlsSurfaceHandle s = gpu_attach(static_cast<GlsNativeWindow>(parent), 200, 150);
        if (!s) {
            failed = true;
            return;
        }
        smallFrame(w, i);
        gpu_render(s, w.data(), w.size(), 0xFFFFFF, 0);
        gpu_detach(s);
    });
    if (failed) std::printf("  attach failed\n");
    return grewAny || failed;
}

bool changingTextFrames(Display* x, Window parent, int frames) {
    GlsSurfaceHandle s = gpu_attach(static_cast<GlsNativeWindow>(parent), 640, 480);
    if (!s) {
        std::printf("  attach failed\n");
        return true;
    }
    StreamWriter w;
    const bool grewAny = soak(x, "frames, changing text", frames, 50, [&](int i) {
        w.clear();
        glsurface::examples::buildTableFrame(w, 640, 480, i);
        w.clippedText(0, 456, 640, 24, 4, 0x000000, 13.0f, 0, "Frame " + std::to_string(i));
        gpu_render(s, w.data(), w.size(), 0xFFFFFF, i & 1);
    });
    gpu_detach(s);
    return grewAny;
}

// Large glyphs in twelve sizes: far more than one atlas holds, so it is
// wiped several times while the frame's texts are laid out. The sizes are the
// same every frame (each new size is a font kept until detach, which would
// grow the heap by design). The last records, a white cover and one ordinary
// text, must come out as they do alone.
void wipeFrame(StreamWriter& w, int frame) {
    w.clear();
    for (int k = 0; k < 12; ++k) {
        const float size = 150.0f + static_cast<float>(12 * ((frame + k) % 12));
        w.textBox(0, 0, 400, 300, 0x0000FF, size, k & 1, "WMQ@#%&g");
    }
    w.rectangle(200, 150, 200, 50, 0xFFFFFF, 0xFFFFFF, 1.0f);
    w.textBox(200, 150, 200, 50, 0x202020, 20.0f, 0, "Atlas check 123");
}

void referenceFrame(StreamWriter& w) {
    w.clear();
    w.rectangle(200, 150, 200, 50, 0xFFFFFF, 0xFFFFFF, 1.0f);
    w.textBox(200, 150, 200, 50, 0x202020, 20.0f, 0, "Atlas check 123");
}

bool atlasWipeFrames(Display* x, int frames) {
    constexpr int kW = 400, kH = 300;
    StreamWriter w;
    referenceFrame(w);
    glsurface::FrameImage reference;
    if (!glsurface::renderOffscreen(w.data(), w.size(), kW, kH, glsurface::OffscreenOptions{}, reference)) {
        std::printf("  no offscreen surface\n");
        return true;
    }
    glsurface::Surface surface;
    if (!glsurface::createSurfaceWindow(surface, 0, kW, kH, false)) return true;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kW) * kH * 4);
    int mismatches = 0;
    std::uint64_t resets = 0;
    const bool grewAny = soak(x, "atlas wiped every frame", frames, 24, [&](int i) {
        wipeFrame(w, i);
        const std::uint64_t n = static_cast<std::uint64_t>(w.size());
        glsurface::drawFrame(surface, w.data(), n, 0);
        resets += surface.stats.atlasResets;
        if (i % 25 != 0) return;
        surface.renderer->readPixels(0, 0, kW, kH, rgba.data(), static_cast<std::size_t>(kW) * 4,
                                     glsurface::PixelOrder::Rgba);
        for (int y = 150; y < 200; ++y) {
            for (int px = 200; px < 400; ++px) {
                const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kW + px) * 4];
                const std::uint32_t got = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
                if (got != (reference.pixel(px, y) & 0xFFFFFFu)) {
                    if (mismatches++ == 0)
                        std::printf("  frame %d: pixel (%d, %d) is %06X, alone it is %06X\n", i, px, y, got,
                                    reference.pixel(px, y) & 0xFFFFFFu);
                }
            }
        }
    });
    glsurface::releaseSurfaceObjects(surface);
    std::printf("  atlas wipes: %.1f per frame; pixel mismatches: %d\n\n",
                static_cast<double>(resets) / (frames + 24), mismatches);
    return grewAny || mismatches > 0;
}

const char kUsage[] =
    "usage: glsurface-soak [--cycles N] [--frames N] [--wipe-frames N] [--quick]\n"
    "       glsurface-soak --help | --version\n"
    "Long runs that must leave nothing behind: attach/detach cycles (default 1000),\n"
    "frames of changing text (10000) and atlas-wiping frames (300); heap, file\n"
    "descriptors and X windows must not grow. --quick: 60, 400 and 30.\n"
    "Needs an X display of its own (scripts/with-display.sh).\n"
    "exit codes:\n"
    "  0 nothing grew   1 something grew or drew wrongly   2 bad arguments   3 no X display\n";

Options parse(int argc, char** argv) {
    if (glsurface::cli::printHelpOrVersion(argc, argv, "glsurface-soak", GLSURFACE_VERSION, kUsage)) std::exit(0);
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
        if (a == "--cycles") o.cycles = value();
        else if (a == "--frames") o.frames = value();
        else if (a == "--wipe-frames") o.wipeFrames = value();
        else if (a == "--quick") o = Options{60, 400, 30};
        else {
            std::fputs(kUsage, stderr);
            std::exit(2);
        }
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    Display* x = XOpenDisplay(nullptr);
    if (!x) {
        std::fprintf(stderr, "glsurface-soak needs an X display\n");
        return 3;
    }
    const Window parent = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 640, 480, 0, 0, 0xFFFFFF);
    XMapWindow(x, parent);
    XSync(x, False);

    std::printf("glsurface-soak: %d attach/detach cycles, %d frames of changing text, %d atlas-wiping frames\n\n",
                o.cycles, o.frames, o.wipeFrames);
    bool bad = false;
    if (o.cycles > 0) bad |= attachDetachCycles(x, parent, o.cycles);
    if (o.frames > 0) bad |= changingTextFrames(x, parent, o.frames);
    if (o.wipeFrames > 0) bad |= atlasWipeFrames(x, o.wipeFrames);

    XDestroyWindow(x, parent);
    XCloseDisplay(x);
    std::printf("%s\n", bad ? "FAILED: something grew or drew wrongly" : "ok: nothing grew");
    return bad ? 1 : 0;
}
