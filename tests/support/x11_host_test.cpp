/*
 * Builds and removes the fixture's host window on the test's own X connection. SetUp skips the
 * test when DISPLAY is unset or no server answers, installs the counting error handler, then maps
 * the host and blocks until MapNotify arrives. TearDown destroys the host and closes the
 * connection. children and surfaceWindow read the host's child list after an XSync.
 */
#include "support/x11_host_test.h"

#include <cstdlib>

namespace glsurface::test {

int X11HostTest::countError(Display*, XErrorEvent*) {
    ++hostErrors;
    // Returning 0 lets Xlib carry on instead of running its default handler, which exits.
    return 0;
}

void X11HostTest::SetUp() {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "DISPLAY is not set";
    display = XOpenDisplay(nullptr);
    if (!display) GTEST_SKIP() << "no X server at DISPLAY";
    XSetErrorHandler(countError);
    host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, kHostWidth, kHostHeight, 0, 0, kHostColor);
    XSelectInput(display, host, hostEvents_);
    XMapWindow(display, host);
    // Blocks until MapNotify arrives; hostEvents must include StructureNotifyMask, or this never
    // returns.
    waitFor(host, MapNotify);
}

void X11HostTest::TearDown() {
    if (!display) return;
    if (host) XDestroyWindow(display, host);
    XCloseDisplay(display);
}

void X11HostTest::waitFor(Window w, int type) {
    XEvent e;
    do XWindowEvent(display, w, StructureNotifyMask, &e);
    while (e.type != type);
}

std::vector<Window> X11HostTest::children() {
    XSync(display, False);
    Window root = 0, parent = 0, *list = nullptr;
    unsigned int n = 0;
    std::vector<Window> out;
    if (XQueryTree(display, host, &root, &parent, &list, &n)) out.assign(list, list + n);
    if (list) XFree(list);
    return out;
}

Window X11HostTest::surfaceWindow() {
    const std::vector<Window> c = children();
    EXPECT_EQ(c.size(), 1u);
    // Returns 0 when the host has no child; the EXPECT_EQ has already recorded the failure.
    return c.empty() ? 0 : c.front();
}

XWindowAttributes X11HostTest::attributesOf(Window w) {
    XWindowAttributes a{};
    XSync(display, False);
    XGetWindowAttributes(display, w, &a);
    return a;
}

}  // namespace glsurface::test
