/*
 * Builds the hidden child windows of a host X window for both surface kinds: a Software one drawn
 * through a plain graphics context, and an OpenGL one with an EGL window surface and a current
 * context. Each builder takes the shared display and reads the parent's attributes under an X
 * error trap, picks a visual, creates the unmapped, borderless child at (0, 0) with no background
 * and an empty input shape, then adds the drawing objects. A failing step returns through failed()
 * with a reason, and whatever was made before it stays recorded in the surface.
 */
#include <X11/extensions/shape.h>

#include <cstdlib>

#include "platform/vsync.h"
#include "platform/x11/egl_setup.h"
#include "platform/x11/surface_builders.h"
#include "platform/x11/x_connection.h"

namespace glsurface::x11 {

namespace {

// An empty input shape: the pointer passes through the window, so clicks,
// motion and the wheel reach the parent beneath it.
void passPointerThrough(::Display* x, ::Window window) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XShapeQueryExtension(x, &eventBase, &errorBase)) return;
    if (!XShapeQueryVersion(x, &major, &minor) || (major == 1 && minor < 1)) return;  // no input shapes before 1.1
    // Zero rectangles with ShapeSet replace the input region with an empty one.
    XShapeCombineRectangles(x, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
}

// Creates the unmapped child. No background: the server never paints or
// erases it, so the parent's pixels stay until the first frame arrives.
bool createChildWindow(PlatformSurface& surface, std::uintptr_t parent, const XWindowAttributes& parentAttributes,
                       const XVisualInfo& visual, std::int32_t width, std::int32_t height) {
    ::Display* x = surface.display;
    // A window whose visual differs from its parent's needs a colormap of that visual, or
    // XCreateWindow fails with BadMatch.
    surface.colormap = XCreateColormap(x, parentAttributes.root, visual.visual, AllocNone);
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.colormap = surface.colormap;
    surface.window =
        XCreateWindow(x, static_cast<::Window>(parent), 0, 0, xWindowSize(width), xWindowSize(height), 0, visual.depth,
                      InputOutput, visual.visual, CWBackPixmap | CWBorderPixel | CWColormap, &attributes);
    if (!surface.window) return false;
    passPointerThrough(x, surface.window);
    return true;
}

// The visual of a Software window: 24-bit TrueColor whose pixels are our
// frame words (red 0xFF0000, green 0xFF00, blue 0xFF), stored 32 bits apiece
// in images. The parent's own visual when it is one, so the server converts
// nothing; else the first such visual of the parent's screen.
bool frameVisual(::Display* x, const XWindowAttributes& parentAttributes, XVisualInfo& out) {
    int formatCount = 0;
    // Only the last depth-24 entry of the list decides. A server that packs depth 24 into 24 bits
    // per pixel is refused, because frames are stored as 32-bit words.
    XPixmapFormatValues* formats = XListPixmapFormats(x, &formatCount);
    bool thirtyTwoBits = false;
    for (int i = 0; i < formatCount; ++i) {
        if (formats[i].depth == 24) thirtyTwoBits = formats[i].bits_per_pixel == 32;
    }
    if (formats) XFree(formats);
    if (!thirtyTwoBits) return false;

    XVisualInfo wanted{};
    wanted.screen = XScreenNumberOfScreen(parentAttributes.screen);
    wanted.depth = 24;
    wanted.c_class = TrueColor;
    wanted.red_mask = 0xFF0000;
    wanted.green_mask = 0xFF00;
    wanted.blue_mask = 0xFF;
    const long mask = VisualScreenMask | VisualDepthMask | VisualClassMask | VisualRedMaskMask | VisualGreenMaskMask |
                      VisualBlueMaskMask;
    int n = 0;
    XVisualInfo* found = XGetVisualInfo(x, mask, &wanted, &n);
    if (!found) return false;
    // Defaults to the first match; the parent's visual replaces it when it is among the matches.
    int chosen = 0;
    for (int i = 0; i < n; ++i) {
        if (found[i].visual == parentAttributes.visual) chosen = i;
    }
    // XGetVisualInfo can return a list with no matches, so `out` is filled only when n is
    // positive.
    if (n > 0) out = found[chosen];
    XFree(found);
    return n > 0;
}

}  // namespace

bool buildSoftwareChildSurface(PlatformSurface& surface, std::uintptr_t parent, std::int32_t width,
                               std::int32_t height) {
    surface.display = sharedDisplay();
    if (!surface.display) return failed("no display");
    // X requests fail asynchronously, so errors from the steps below are collected here and
    // checked with trap.failed() after each stage.
    XErrorTrap trap(surface.display);
    XWindowAttributes parentAttributes{};
    // A parent id that is not a window can pass the call itself and show up only as an error
    // caught by the trap.
    if (!XGetWindowAttributes(surface.display, static_cast<::Window>(parent), &parentAttributes) || trap.failed())
        return failed("bad parent window");
    XVisualInfo visual{};
    if (!frameVisual(surface.display, parentAttributes, visual)) return failed("no 24-bit true-colour visual");
    if (!createChildWindow(surface, parent, parentAttributes, visual, width, height) || trap.failed())
        return failed("the child window could not be made");
    surface.visual = visual.visual;
    surface.gc = XCreateGC(surface.display, surface.window, 0, nullptr);
    if (!surface.gc) return failed("no graphics context");
    surface.offerSharedMemory = serverCanShareMemory(surface.display);
    // Catches errors from the graphics context and the shared-memory query that arrived after the
    // earlier checks.
    return !trap.failed();
}

bool buildChildSurface(PlatformSurface& surface, std::uintptr_t parent, std::int32_t width, std::int32_t height) {
    surface.display = sharedDisplay();
    if (!surface.display) return failed("no display");
    surface.eglDisplay = x11EglDisplay(surface.display);
    if (surface.eglDisplay == EGL_NO_DISPLAY) return failed("no EGL display");

    XErrorTrap trap(surface.display);
    XWindowAttributes parentAttributes{};
    if (!XGetWindowAttributes(surface.display, static_cast<::Window>(parent), &parentAttributes) || trap.failed())
        return failed("bad parent window");
    const EGLConfig config = chooseConfig(surface.eglDisplay, EGL_WINDOW_BIT, surface.display, parentAttributes.depth);
    XVisualInfo visual{};
    if (!config || !visualOfConfig(surface.display, surface.eglDisplay, config, visual))
        return failed("no suitable pixel format");
    if (!createChildWindow(surface, parent, parentAttributes, visual, width, height) || trap.failed())
        return failed("the child window could not be made");

    // On the X11 platform EGL takes a pointer to the Window id, not the id itself.
    surface.eglSurface = eglCreatePlatformWindowSurface(surface.eglDisplay, config, &surface.window, nullptr);
    if (surface.eglSurface == EGL_NO_SURFACE) return failed("no EGL window surface");
    surface.eglContext = createGlContext(surface.eglDisplay, config);
    if (surface.eglContext == EGL_NO_CONTEXT) return failed("no OpenGL context");
    // The context must be current first, because eglSwapInterval acts on the draw surface bound to
    // the current context.
    if (!eglMakeCurrent(surface.eglDisplay, surface.eglSurface, surface.eglSurface, surface.eglContext))
        return failed("the OpenGL context could not be made current");
    eglSwapInterval(surface.eglDisplay, swapIntervalFromEnv(std::getenv("TESSELKIT_VSYNC")));
    // True when no X error arrived; otherwise failed() records the reason and returns false.
    return !trap.failed() || failed("the X server refused the window");
}

}  // namespace glsurface::x11
