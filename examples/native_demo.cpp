// A native X11 host: an Xlib top-level window with a glsurface child showing a
// 100,000-row table. The wheel and the keys scroll, resizing follows the
// window, the frame time shows in the title. It opens wide enough for every
// column, or as wide as the screen where that is narrower.
//
//   glsurface-native-demo [--frames N] [--control] [--renderer opengl|software|auto]
//
// --frames N renders N frames, each scrolled one row further, prints the
// median frame time and exits. --control prints "ready <window id>" once the
// first frame is up, "row <n>" whenever the first visible data row changes and
// "size <w>x<h> rows <n>" after a resize, and quits when standard input closes (used by the tests).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "cli_args.h"
#include "glsurface/glsurface.h"
#include "table_frame.h"

namespace {

// Upper bound for scrolling; runFrames wraps its row modulo this.
constexpr long long kTotalRows = 100000;
constexpr int kWheelRows = 3;

const char kUsage[] =
    "usage: glsurface-native-demo [--frames N] [--control] [--renderer opengl|software|auto]\n"
    "       glsurface-native-demo --help | --version\n"
    "  an X11 window hosting a glsurface child that shows a 100,000-row table\n"
    "  (wheel, arrows, Page Up/Down, Home, End; q or Escape quits)\n"
    "  --frames N          render N frames, each one row further, print the median\n"
    "                      frame time and exit\n"
    "  --control           print \"ready <window>\", \"row <n>\" and \"size <w>x<h> rows <n>\"\n"
    "                      as they happen; quit when standard input closes\n"
    "  --renderer R        opengl, software or auto (default: GLSURFACE_RENDERER, else auto)\n"
    "exit codes:\n"
    "  0 done   1 no X display, or no surface could be attached   2 bad arguments\n";

// dirty asks the loop for a new frame. resized asks for a size line in control mode. quit ends the
// loop. The height of 720 is clipped to the screen in openWindow, which also sets the width.
struct Demo {
    Display* display = nullptr;
    Window window = 0;
    Atom deleteAtom = 0;
    GlsSurfaceHandle surface = nullptr;
    glsurface::StreamWriter writer;
    int width = 0, height = 720;  // the width follows the screen
    long long scrollRow = 0;
    bool dirty = true;
    bool resized = false;
    bool quit = false;
};

// One fewer than the rows tableShape gives for the current window size.
int visibleDataRows(const Demo& d) { return glsurface::examples::tableShape(d.width, d.height).rows - 1; }

// Clamps to [0, last]. With 30 visible data rows, last is 99970, so End, which asks for
// kTotalRows, lands there. A frame is marked dirty only when the row actually changes, so
// scrolling against either end does not redraw.
void scrollTo(Demo& d, long long row) {
    const long long last = std::max(0LL, kTotalRows - visibleDataRows(d));
    row = std::clamp(row, 0LL, last);
    if (row != d.scrollRow) d.scrollRow = row, d.dirty = true;
}

// The measured time covers building the stream and gpu_render together.
double renderFrame(Demo& d) {
    const auto start = std::chrono::steady_clock::now();
    d.writer.clear();
    glsurface::examples::buildTableFrame(d.writer, d.width, d.height, static_cast<int>(d.scrollRow));
    gpu_render(d.surface, d.writer.data(), d.writer.size(), 0xFFFFFF, 0);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    d.dirty = false;
    return took.count();
}

void showFrameTime(Demo& d, double ms) {
    char title[128];
    // The title shows the row counted from 1.
    std::snprintf(title, sizeof title, "glsurface native demo - row %lld - %.2f ms/frame", d.scrollRow + 1, ms);
    XStoreName(d.display, d.window, title);
}

// Uses the keysym in column 0 of the keycode, without modifiers. page is at least 1, so Page
// Up/Down still move when no data row fits.
void onKey(Demo& d, XKeyEvent& event) {
    const KeySym key = XLookupKeysym(&event, 0);
    const long long page = std::max(1, visibleDataRows(d));
    switch (key) {
        case XK_Up: scrollTo(d, d.scrollRow - 1); break;
        case XK_Down: scrollTo(d, d.scrollRow + 1); break;
        case XK_Page_Up: scrollTo(d, d.scrollRow - page); break;
        case XK_Page_Down: scrollTo(d, d.scrollRow + page); break;
        case XK_Home: scrollTo(d, 0); break;
        case XK_End: scrollTo(d, kTotalRows); break;
        case XK_q:
        case XK_Escape: d.quit = true; break;
        default: break;
    }
}

void handleEvent(Demo& d, XEvent& event) {
    switch (event.type) {
        case ButtonPress:
            // Buttons 4 and 5 are the X wheel up and down.
            if (event.xbutton.button == Button4) scrollTo(d, d.scrollRow - kWheelRows);
            if (event.xbutton.button == Button5) scrollTo(d, d.scrollRow + kWheelRows);
            break;
        case KeyPress: onKey(d, event.xkey); break;
        case ConfigureNotify:
            // ConfigureNotify also arrives for moves, so only a size change resizes the surface.
            // Re-clamping is needed because the number of visible rows changed.
            if (event.xconfigure.width != d.width || event.xconfigure.height != d.height) {
                d.width = event.xconfigure.width;
                d.height = event.xconfigure.height;
                gpu_resize(d.surface, d.width, d.height);
                scrollTo(d, d.scrollRow);
                d.dirty = d.resized = true;
            }
            break;
        case Expose: d.dirty = true; break;
        case ClientMessage:
            // The window manager's close request, enabled by the WM_PROTOCOLS set in openWindow.
            if (static_cast<Atom>(event.xclient.data.l[0]) == d.deleteAtom) d.quit = true;
            break;
        default: break;
    }
}

bool openWindow(Demo& d) {
    d.display = XOpenDisplay(nullptr);
    if (!d.display) return false;
    const int screen = DefaultScreen(d.display);
    // As wide as every column needs, or the screen width if that is smaller.
    d.width = std::min<int>(glsurface::examples::tableFullWidth(), DisplayWidth(d.display, screen));
    d.height = std::min(d.height, DisplayHeight(d.display, screen));
    d.window = XCreateSimpleWindow(d.display, RootWindow(d.display, screen), 0, 0, d.width, d.height, 0, 0,
                                   WhitePixel(d.display, screen));
    XSelectInput(d.display, d.window,
                 ButtonPressMask | KeyPressMask | StructureNotifyMask | ExposureMask);
    d.deleteAtom = XInternAtom(d.display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d.display, d.window, &d.deleteAtom, 1);
    XStoreName(d.display, d.window, "glsurface native demo");
    XMapWindow(d.display, d.window);
    // MapNotify arrives only because StructureNotifyMask was selected before the map request.
    for (XEvent e;;) {  // the table is drawn into a viewable window only
        XNextEvent(d.display, &e);
        if (e.type == MapNotify) break;
    }
    XSync(d.display, False);  // the library's own connection must see the window
    return true;
}

int runFrames(Demo& d, long long frames) {
    std::vector<double> times;
    for (long long i = 0; i < frames; ++i) {
        // The row is set directly, without scrollTo, so it is not clamped; it only wraps at
        // kTotalRows.
        d.scrollRow = i % kTotalRows;
        times.push_back(renderFrame(d));
    }
    std::sort(times.begin(), times.end());
    // For an even count this takes the upper of the two middle times.
    const double median = times.empty() ? 0.0 : times[times.size() / 2];
    std::printf("frames: %lld at %dx%d, median frame time %.3f ms\n", frames, d.width, d.height, median);
    return 0;
}

void runInteractive(Demo& d, bool control) {
    // -1 means nothing has been reported yet, so the first frame prints ready and then its row.
    long long reportedRow = -1;
    bool stdinOpen = control;
    while (!d.quit) {
        // All queued events are handled before drawing, so a burst of wheel steps yields one
        // frame.
        while (XPending(d.display)) {
            XEvent e;
            XNextEvent(d.display, &e);
            handleEvent(d, e);
        }
        if (d.dirty) {
            showFrameTime(d, renderFrame(d));
            if (control && reportedRow < 0) std::printf("ready %lu\n", static_cast<unsigned long>(d.window));
            if (control && reportedRow != d.scrollRow) std::printf("row %lld\n", d.scrollRow);
            if (control && d.resized) std::printf("size %dx%d rows %d\n", d.width, d.height, visibleDataRows(d));
            if (control) std::fflush(stdout);
            reportedRow = d.scrollRow;
            d.resized = false;
        }
        if (d.quit) break;
        // Blocks until the X connection, or standard input in control mode, is readable. A poll
        // error simply restarts the loop.
        pollfd fds[2] = {{ConnectionNumber(d.display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, stdinOpen ? 2 : 1, -1) < 0) continue;
        if (stdinOpen && (fds[1].revents & (POLLIN | POLLHUP))) {
            char buffer[256];
            // End of file or a read error quits; any bytes read are ignored.
            if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) d.quit = true;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    long long frames = -1;
    bool control = false;
    if (glsurface::cli::printHelpOrVersion(argc, argv, "glsurface-native-demo", GLSURFACE_VERSION, kUsage)) return 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A missing value, or one outside 1 to 1000000, falls through to the usage message and
        // exit 2.
        if (arg == "--frames" && i + 1 < argc && glsurface::cli::parseInt(argv[i + 1], 1, 1000000, frames)) {
            ++i;
        } else if (arg == "--control") {
            control = true;
        } else if (arg == "--renderer" && i + 1 < argc && glsurface::cli::applyRendererOption(argv[i + 1])) {
            ++i;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    Demo d;
    if (!openWindow(d)) {
        std::fprintf(stderr, "glsurface-native-demo: cannot open the X display (is DISPLAY set?)\n");
        return 1;
    }
    // The surface starts at the size openWindow chose.
    d.surface = gpu_attach(static_cast<GlsNativeWindow>(d.window), d.width, d.height);
    if (!d.surface) {
        std::fprintf(stderr, "glsurface-native-demo: gpu_attach failed: %s\n", gpu_last_error());
        XCloseDisplay(d.display);
        return 1;
    }
    // With --frames the demo runs the benchmark; otherwise it runs the interactive loop and the
    // comma expression yields status 0.
    const int status = frames > 0 ? runFrames(d, frames) : (runInteractive(d, control), 0);
    // The surface is detached before its window and the display go away.
    gpu_detach(d.surface);
    XDestroyWindow(d.display, d.window);
    XCloseDisplay(d.display);
    return status;
}
