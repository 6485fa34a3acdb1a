#include "windowed_comparison.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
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
#include "platform/window.h"

#include "timing.h"

namespace glsurface::bench {

namespace {

constexpr std::int32_t kBackground = 0xFFFFFF;

// A mapped top-level window of its own for each contender, so none draws
// over another.
Window openWindow(Display* display, int width, int height) {
    const Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                         static_cast<unsigned>(height), 0, 0, 0xFFFFFF);
    XMapWindow(display, w);
    XSync(display, False);
    return w;
}

// A library surface in `parent`, drawing with `kind`, presented each frame.
struct WindowSurface {
    Surface surface;
    bool ok = false;
    WindowSurface(Window parent, std::int32_t width, std::int32_t height, SurfaceKind kind) {
        ok = createSurfaceWindow(surface, static_cast<std::uintptr_t>(parent), width, height, true, kind);
        // The whole frame drawn and put every time (kept frames: section 9).
        surface.damage.tracking = false;
    }
    ~WindowSurface() {
        if (ok) releaseSurfaceObjects(surface);
    }
    void frame(const StreamWriter& w) {
        drawFrame(surface, w.data(), static_cast<std::uint64_t>(w.size()), kBackground);
        platform::presentFrame(*surface.platform, !surface.shown);
        surface.shown = true;
    }
};

#if GLSURFACE_BENCH_CAIRO
// An MIT-SHM image of the window's visual that cairo draws into.
struct SharedImage {
    Display* display;
    XShmSegmentInfo info{};
    XImage* image = nullptr;
    bool ok = false;
    SharedImage(Display* d, int width, int height) : display(d) {
        if (!XShmQueryExtension(d)) return;
        image = XShmCreateImage(d, DefaultVisual(d, DefaultScreen(d)), 24, ZPixmap, nullptr, &info,
                                static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!image) return;
        info.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
        if (info.shmid < 0) return;
        info.shmaddr = image->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
        info.readOnly = False;
        ok = info.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(d, &info);
        XSync(d, False);
        shmctl(info.shmid, IPC_RMID, nullptr);
    }
    ~SharedImage() {
        if (ok) XShmDetach(display, &info);
        XSync(display, False);
        if (info.shmaddr && info.shmaddr != reinterpret_cast<char*>(-1)) shmdt(info.shmaddr);
        if (image) {
            image->data = nullptr;
            XDestroyImage(image);
        }
    }
};
#endif

}  // namespace

WindowedFigures compareInWindows(std::int32_t width, std::int32_t height, int rounds, int frames, int warmup) {
    WindowedFigures f;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return f;
    StreamWriter w;
    examples::buildTableFrame(w, width, height, 0);
    const Window softWindow = openWindow(display, width, height);
    const Window glWindow = openWindow(display, width, height);
    {
        WindowSurface soft(softWindow, width, height, SurfaceKind::Software);
        WindowSurface gl(glWindow, width, height, SurfaceKind::OpenGl);
        if (soft.ok && gl.ok) {
            for (int i = 0; i <= warmup; ++i) soft.frame(w), gl.frame(w);
#if GLSURFACE_BENCH_CAIRO
            const Window cairoWindow = openWindow(display, width, height);
            SharedImage shared(display, width, height);
            const GC gc = XCreateGC(display, cairoWindow, 0, nullptr);
            std::unique_ptr<CairoFrame> cairo;
            if (shared.ok) {
                const std::uint64_t length = static_cast<std::uint64_t>(w.size());
                cairo = std::make_unique<CairoFrame>(width, height, kBackground, w.data(), length,
                                                     layoutTextRuns(soft.surface, w.data(), length),
                                                     reinterpret_cast<std::uint8_t*>(shared.image->data),
                                                     shared.image->bytes_per_line);
            }
            auto cairoFrame = [&] {
                cairo->draw();
                XShmPutImage(display, cairoWindow, gc, shared.image, 0, 0, 0, 0, static_cast<unsigned>(width),
                             static_cast<unsigned>(height), False);
                XSync(display, False);
            };
            if (cairo)
                for (int i = 0; i <= warmup; ++i) cairoFrame();
#endif
            std::vector<double> cairoRounds, softRounds, glRounds;
            for (int r = 0; r < rounds; ++r) {
#if GLSURFACE_BENCH_CAIRO
                if (cairo) cairoRounds.push_back(medianOfFrames(frames, cairoFrame));
#endif
                softRounds.push_back(medianOfFrames(frames, [&] { soft.frame(w); }));
                glRounds.push_back(medianOfFrames(frames, [&] { gl.frame(w); }));
            }
#if GLSURFACE_BENCH_CAIRO
            XFreeGC(display, gc);
            cairo.reset();
#endif
            f.cairoMs = median(cairoRounds);
            f.softwareMs = median(softRounds);
            f.openGlMs = median(glRounds);
            f.ok = true;
        }
    }
    XCloseDisplay(display);
    return f;
}

}  // namespace glsurface::bench
