/*
 * Times the table frame reaching X windows, one contender per window: the library's software
 * surface, each built peer drawing into an MIT-SHM image that is then put into its window, and the
 * OpenGL surface. compareInWindows opens the display and the windows, then for each scenario
 * builds a FramePair and a list of contender closures. It warms each contender up, times them all
 * through interleavedMedians, and reads the medians back in the order the closures were pushed.
 * windowedSoftwareFullRedraw runs the software contender alone in one window.
 */
#include "windowed_comparison.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <functional>
#include <memory>
#include <vector>

#include "frame/frame.h"
#include "frame/surface.h"
#include "platform/window.h"

#include "timing.h"

namespace glsurface::bench {

namespace {

// A mapped top-level window of its own for each contender, so none draws
// over another.
Window openWindow(Display* display, int width, int height) {
    // Top-level child of the root with a white background. XSync waits until the server has
    // handled the create and map requests, so a surface attached next finds the window there.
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
        // ok records whether the surface was created; the destructor releases it only in that
        // case.
        ok = createSurfaceWindow(surface, static_cast<std::uintptr_t>(parent), width, height, true, kind);
        // The whole frame drawn and put every time (kept frames: section 9).
        surface.damage.tracking = false;
    }
    ~WindowSurface() {
        if (ok) releaseSurfaceObjects(surface);
    }
    // Draws stream `which` of the pair on its own background, then presents it. The present call
    // is told whether this is the surface's first present.
    void frame(const FramePair& pair, int which) {
        drawFrame(surface, pair.stream[which].data(), pair.length(which), pair.background[which]);
        platform::presentFrame(*surface.platform, !surface.shown);
        surface.shown = true;
    }
};

// An MIT-SHM image of the window's visual that a peer draws into.
struct SharedImage {
    Display* display;
    XShmSegmentInfo info{};
    XImage* image = nullptr;
    bool ok = false;
    // Any failure returns with ok false. The segment is sized bytes_per_line times height. It is
    // marked for removal only after the XSync that follows XShmAttach, so the server is attached
    // first, and the segment goes away once every attachment detaches.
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
    // Detaches from the server only when attached, and syncs so the server lets go before shmdt.
    // data is nulled so that XDestroyImage does not free the shared memory.
    ~SharedImage() {
        if (ok) XShmDetach(display, &info);
        XSync(display, False);
        if (info.shmaddr && info.shmaddr != reinterpret_cast<char*>(-1)) shmdt(info.shmaddr);
        if (image) {
            image->data = nullptr;
            XDestroyImage(image);
        }
    }
    // Rows are bytes_per_line apart; the peer is handed this stride along with the pointer.
    std::uint8_t* pixels() const { return reinterpret_cast<std::uint8_t*>(image->data); }
};

// A peer's window: its frames are drawn into the shared image, which is put
// whole into the window each frame, and the server waited for.
struct PeerWindow {
    Display* display;
    Window window;
    SharedImage shared;
    GC gc;
    std::int32_t width, height;
    // Members start in declaration order, so the window exists before the GC is created on it.
    PeerWindow(Display* d, std::int32_t w, std::int32_t h)
        : display(d), window(openWindow(d, w, h)), shared(d, w, h), gc(XCreateGC(d, window, 0, nullptr)),
          width(w), height(h) {}
    ~PeerWindow() { XFreeGC(display, gc); }
    // XSync makes the timed frame last until the server has taken the whole image.
    void put() {
        XShmPutImage(display, window, gc, shared.image, 0, 0, 0, 0, static_cast<unsigned>(width),
                     static_cast<unsigned>(height), False);
        XSync(display, False);
    }
};

}  // namespace

WindowedFigures compareInWindows(std::int32_t width, std::int32_t height, int rounds, int frames, int warmup) {
    WindowedFigures f;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return f;
    const Window softWindow = openWindow(display, width, height);
    const Window glWindow = openWindow(display, width, height);
    {
        WindowSurface soft(softWindow, width, height, SurfaceKind::Software);
        WindowSurface gl(glWindow, width, height, SurfaceKind::OpenGl);
        std::vector<std::unique_ptr<PeerWindow>> windows;
        // One slot per entry of kPeers, null where that peer is not built, so slot p always
        // matches peer p.
        for (int p = 0; p < kPeerCount; ++p)
            windows.push_back(peerBuilt(kPeers[p]) ? std::make_unique<PeerWindow>(display, width, height) : nullptr);
        // shm is cleared if any built peer has no shared image; after that no peer is added or
        // read back.
        f.shm = true;
        for (const auto& w : windows)
            if (w && !w->shared.ok) f.shm = false;
        for (Scenario scenario : kScenarios) {
            // If either library surface failed, no scenario runs and f.ok stays false.
            if (!soft.ok || !gl.ok) break;
            const FramePair pair = makeScenario(scenario, width, height);
            int turn = 0;
            // turn flips after each frame, so consecutive frames alternate between the pair's two
            // streams.
            std::vector<std::function<void()>> contenders{[&] { soft.frame(pair, turn), turn ^= 1; }};
            std::vector<std::unique_ptr<PeerFrames>> peers;
            int peerTurn[kPeerCount] = {};
            for (int p = 0; p < kPeerCount && f.shm; ++p) {
                PeerWindow* w = windows[static_cast<std::size_t>(p)].get();
                if (!w) continue;
                peers.push_back(std::make_unique<PeerFrames>(kPeers[p], soft.surface, pair, width, height,
                                                             w->shared.pixels(), w->shared.image->bytes_per_line));
                PeerFrames* peer = peers.back().get();
                // Each peer has its own turn counter. The raw pointers stay valid because peers
                // and windows outlive the contenders.
                contenders.push_back([peer, w, &peerTurn, p] {
                    peer->draw(peerTurn[p]);
                    peerTurn[p] ^= 1;
                    w->put();
                });
            }
            // OpenGL joins only the full-redraw scenario, as the last contender.
            if (scenario == Scenario::FullRedraw) contenders.push_back([&] { gl.frame(pair, 0); });
            // Each contender runs 2 * warmup + 1 untimed frames, e.g. 11 when warmup is 5.
            for (const auto& contender : contenders)
                for (int i = 0; i <= 2 * warmup; ++i) contender();

            const std::vector<double> ms = interleavedMedians(rounds, frames, contenders);
            ScenarioFigures& s = f.scenarios[static_cast<int>(scenario)];
            // The medians come back in push order: software, then each built peer in kPeers order
            // (only with shm), then OpenGL for full redraw. next walks them in that same order.
            std::size_t next = 0;
            s.softwareMs = ms[next++];
            for (int p = 0; p < kPeerCount && f.shm; ++p)
                if (windows[static_cast<std::size_t>(p)]) s.peerMs[p] = ms[next++];
            if (scenario == Scenario::FullRedraw) f.openGlMs = ms[next++];
            // Set once any scenario has been measured.
            f.ok = true;
        }
    }
    // The inner block has already destroyed the surfaces and peer windows, all of which use this
    // connection.
    XCloseDisplay(display);
    return f;
}

// Uses a single contender, so interleavedMedians gives the median of the per-round medians.
// Returns 0 without a display or a surface.
double windowedSoftwareFullRedraw(std::int32_t width, std::int32_t height, int rounds, int frames, int warmup) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    double ms = 0;
    {
        WindowSurface soft(openWindow(display, width, height), width, height, SurfaceKind::Software);
        if (soft.ok) {
            const FramePair pair = makeScenario(Scenario::FullRedraw, width, height);
            int turn = 0;
            const std::function<void()> frame = [&] { soft.frame(pair, turn), turn ^= 1; };
            for (int i = 0; i <= 2 * warmup; ++i) frame();
            ms = interleavedMedians(rounds, frames, {frame})[0];
        }
    }
    XCloseDisplay(display);
    return ms;
}

}  // namespace glsurface::bench
