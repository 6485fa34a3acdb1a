// The window-seam tests' host on X11: a mapped top-level window on the
// test's own X connection (the library opens its own).
#include "support/window_host.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/x11/platform_surface.h"
#include "platform/x11/software_frame.h"

// Last: Xlib defines macros (None, Bool, Status) that clash with other headers.
#include <EGL/egl.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include "support/x11_no_display.h"
#include "support/x11_window_pixels.h"

namespace glsurface::test {

namespace {

// This file keeps its own copies of the host's size and background colour.
constexpr int kHostWidth = 200;
constexpr int kHostHeight = 150;
constexpr unsigned long kHostColor = 0x808080;

// X errors on the test's connection are expected (asking about a destroyed
// window); they are counted, never fatal.
int hostErrors = 0;
// Xlib's error handler is process-wide, so errors on any connection in this process are counted
// here; returning 0 keeps them from being fatal.
int countError(Display*, XErrorEvent*) {
    ++hostErrors;
    return 0;
}

// Blocks until an event of this type arrives; w must have StructureNotifyMask selected.
void waitFor(Display* display, Window w, int type) {
    XEvent e;
    do XWindowEvent(display, w, StructureNotifyMask, &e);
    while (e.type != type);
}

int openFileDescriptors() {
    int n = 0;
    // The count includes "." and ".." as well as the descriptor opendir holds; this constant
    // offset cancels out when two counts are compared.
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

}  // namespace

std::vector<SurfaceVariant> surfaceVariants() {
    return {{SurfaceKind::OpenGl, "OpenGl", false},
            {SurfaceKind::Software, "SoftwareOverSharedMemory", true},
            {SurfaceKind::Software, "SoftwareOverPutImage", false}};
}

void useSurfaceVariant(const SurfaceVariant& variant) {
    // Shared memory is allowed for every non-Software variant, and for Software only when
    // sharedMemory is set. For example, SoftwareOverPutImage turns it off.
    x11::setSharedMemoryAllowed(variant.kind != SurfaceKind::Software || variant.sharedMemory);
}

// Allowing shared memory is the default path.
void resetSurfaceVariant() { x11::setSharedMemoryAllowed(true); }

struct WindowHost::State {
    Display* display = nullptr;
    Window host = 0;
};

WindowHost::WindowHost() : state_(new State) {
    // Without DISPLAY or a server, display and host stay empty, so ok() returns false and the
    // destructor skips the X calls.
    if (!std::getenv("DISPLAY")) return;
    state_->display = XOpenDisplay(nullptr);
    if (!state_->display) return;
    XSetErrorHandler(countError);
    state_->host = XCreateSimpleWindow(state_->display, DefaultRootWindow(state_->display), 0, 0, kHostWidth,
                                       kHostHeight, 0, 0, kHostColor);
    XSelectInput(state_->display, state_->host, StructureNotifyMask);
    XMapWindow(state_->display, state_->host);
    // Blocks until the server reports the host as mapped.
    waitFor(state_->display, state_->host, MapNotify);
}

WindowHost::~WindowHost() {
    if (state_->display) {
        if (state_->host) XDestroyWindow(state_->display, state_->host);
        XCloseDisplay(state_->display);
    }
    delete state_;
}

bool WindowHost::ok() const { return state_->display && state_->host; }

std::uintptr_t WindowHost::parent() const { return static_cast<std::uintptr_t>(state_->host); }

std::vector<std::uintptr_t> WindowHost::badParents() {
    const Window destroyed = XCreateSimpleWindow(state_->display, state_->host, 0, 0, 5, 5, 0, 0, 0);
    XDestroyWindow(state_->display, destroyed);
    // The sync ensures the server has processed the destroy before the handle is handed out.
    XSync(state_->display, False);
    return {0, 0x7FFFFFF0u, static_cast<std::uintptr_t>(destroyed)};
}

std::size_t WindowHost::children() {
    XSync(state_->display, False);
    Window root = 0, parent = 0, *list = nullptr;
    unsigned int n = 0;
    // A failed query counts as no children.
    if (!XQueryTree(state_->display, state_->host, &root, &parent, &list, &n)) n = 0;
    if (list) XFree(list);
    return n;
}

std::uintptr_t WindowHost::windowOf(const PlatformSurface& surface) const {
    return static_cast<std::uintptr_t>(surface.window);
}

WindowBox WindowHost::boxOf(const PlatformSurface& surface) {
    XWindowAttributes a{};
    // The sync ensures the server has applied earlier requests before its geometry is read.
    XSync(state_->display, False);
    XGetWindowAttributes(state_->display, surface.window, &a);
    // x and y are the outer corner, so they match the content area only when the border is 0.
    EXPECT_EQ(a.border_width, 0);
    return {a.x, a.y, a.width, a.height};
}

bool WindowHost::isChildOfHost(const PlatformSurface& surface) {
    Window root = 0, parent = 0, *list = nullptr;
    unsigned int n = 0;
    // XQueryTree fails for a window that no longer exists, so a destroyed surface is not a child.
    const bool known = XQueryTree(state_->display, surface.window, &root, &parent, &list, &n);
    if (list) XFree(list);
    return known && parent == state_->host;
}

bool WindowHost::windowExists(std::uintptr_t window) {
    // The first sync lets errors from earlier requests arrive before the count is reset. The
    // second sync makes a BadWindow from this query get counted, so the window exists only if no
    // error came in.
    XSync(state_->display, False);
    hostErrors = 0;
    XWindowAttributes a{};
    XGetWindowAttributes(state_->display, static_cast<Window>(window), &a);
    XSync(state_->display, False);
    return hostErrors == 0;
}

bool WindowHost::visible(const PlatformSurface& surface) {
    XWindowAttributes a{};
    XSync(state_->display, False);
    XGetWindowAttributes(state_->display, surface.window, &a);
    // IsViewable requires the window and all of its ancestors to be mapped.
    return a.map_state == IsViewable;
}

void WindowHost::hide(const PlatformSurface& surface) {
    XUnmapWindow(state_->display, surface.window);
    XSync(state_->display, False);
}

::testing::AssertionResult WindowHost::shows(PlatformSurface& surface, int width, int height,
                                             const std::function<std::uint32_t(int, int)>& expected) {
    return glsurface::test::windowShows(state_->display, surface.window, 0, 0, width, height, expected);
}

::testing::AssertionResult WindowHost::pointerPassesThrough(const PlatformSurface& surface) {
    int count = -1, ordering = 0;
    // count starts at -1, so a failed query also fails the check below. Zero rectangles means an
    // empty input shape.
    XRectangle* rects = XShapeGetRectangles(state_->display, surface.window, ShapeInput, &count, &ordering);
    if (rects) XFree(rects);
    if (count != 0) return ::testing::AssertionFailure() << "the input shape has " << count << " rectangles";
    XWarpPointer(state_->display, None, state_->host, 0, 0, 0, 0, 40, 50);
    Window root = 0, child = 0;
    int rx = 0, ry = 0, x = 0, y = 0;
    unsigned int mask = 0;
    // XQueryPointer returns false when the pointer is on a different screen from the host. child
    // is the host's child that contains the pointer, or None.
    if (!XQueryPointer(state_->display, state_->host, &root, &child, &rx, &ry, &x, &y, &mask)) {
        return ::testing::AssertionFailure() << "the pointer is on another screen";
    }
    if (child != static_cast<Window>(None)) {
        return ::testing::AssertionFailure() << "the pointer lands in the surface window";
    }
    return ::testing::AssertionSuccess();
}

// There is no event loop here; a round trip flushes the requests and waits for the server.
void WindowHost::pump() { XSync(state_->display, False); }

bool contextIsCurrent() { return eglGetCurrentContext() != EGL_NO_CONTEXT; }

int sharedMemorySegments() {
    std::ifstream in("/proc/sysvipc/shm");
    std::string line;
    // The remaining columns start with key, shmid, perms, size and cpid; a segment counts when its
    // creator pid is this process.
    std::getline(in, line);  // the column names
    int count = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long key = 0, id = 0, perms = 0, size = 0, creator = 0;
        if (fields >> key >> id >> perms >> size >> creator && creator == getpid()) ++count;
    }
    return count;
}

int heldHandles() { return openFileDescriptors() + sharedMemorySegments(); }

bool runsWithoutDisplay(const char* filter) {
    // In the child run, checks that DISPLAY is gone and returns true so the caller does its
    // checks. Otherwise it starts that run, expects exit status 0, and returns false.
    if (isNoDisplayRun()) {
        EXPECT_EQ(std::getenv("DISPLAY"), nullptr);
        return true;
    }
    EXPECT_EQ(runWithoutDisplay(filter), 0);
    return false;
}

::testing::AssertionResult isWindowless(const PlatformSurface& surface) {
    if (surface.window) return ::testing::AssertionFailure() << "the probe has a window";
    if (surface.display) return ::testing::AssertionFailure() << "the probe holds an X connection";
    // An OpenGl probe may hold an EGL display; only Software probes must not.
    if (surface.eglDisplay != EGL_NO_DISPLAY && surface.kind == SurfaceKind::Software) {
        return ::testing::AssertionFailure() << "a software probe holds an EGL display";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace glsurface::test
