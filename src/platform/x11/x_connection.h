// The library's own X server connection and a guard that keeps X errors of
// our requests away from the process-wide error handler (whose default ends
// the process).
#pragma once

#include <X11/Xlib.h>

namespace glsurface::x11 {

// The connection to the server named by DISPLAY, opened on first need and
// kept for the life of the process. Null when no server can be reached (a
// later call tries again).
::Display* sharedDisplay();

// While alive, X errors raised on `display` are recorded instead of reaching
// the previous handler; errors of other connections still go there. The
// destructor waits for the server (XSync) so that every error of the guarded
// requests has arrived, then restores the previous handler. Every request the
// library sends on its connection is made under a guard, so no error of ours
// is ever left for an unguarded read to find (a window whose parent the host
// destroyed makes later requests fail; that must not end the host). Not
// nestable.
class XErrorTrap {
public:
    explicit XErrorTrap(::Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits for the server and tells whether any guarded request failed so far.
    bool failed();

private:
    ::Display* display_;
    int (*previous_)(::Display*, ::XErrorEvent*);
};

}  // namespace glsurface::x11
