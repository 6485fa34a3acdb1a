/*
 * Opens one X connection lazily and routes X errors through a single handler: while an XErrorTrap
 * lives, errors on its display only set a flag, and errors on other displays go on to the handler
 * it replaced.
 */
#include "platform/x11/x_connection.h"

namespace glsurface::x11 {

namespace {

::Display* trappedDisplay = nullptr;
bool trappedError = false;
int (*forwardTo)(::Display*, ::XErrorEvent*) = nullptr;

int recordError(::Display* display, ::XErrorEvent* event) {
    if (display == trappedDisplay) {
        trappedError = true;
        return 0;
    }
    return forwardTo ? forwardTo(display, event) : 0;
}

}  // namespace

::Display* sharedDisplay() {
    static ::Display* display = nullptr;
    if (!display) display = XOpenDisplay(nullptr);
    return display;
}

XErrorTrap::XErrorTrap(::Display* display) : display_(display) {
    trappedDisplay = display_;
    trappedError = false;
    previous_ = XSetErrorHandler(recordError);
    forwardTo = previous_;
}

XErrorTrap::~XErrorTrap() {
    // Synced before the old handler returns, so errors of guarded requests still in flight are
    // recorded here rather than forwarded.
    XSync(display_, False);
    XSetErrorHandler(previous_);
    trappedDisplay = nullptr;
    forwardTo = nullptr;
}

bool XErrorTrap::failed() {
    XSync(display_, False);
    return trappedError;
}

}  // namespace glsurface::x11
