// The host's side of the window-seam tests (test_window_seam.cpp), written
// once per OS (support/x11_window_host.cpp, support/win32_window_host.cpp):
// a parent window as a host application has one, and what the window system
// says about the surface window the library puts under it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace glsurface::test {

// One way of making a surface: its kind and, where the OS brings a software
// frame to the window in more than one way, which one.
struct SurfaceVariant {
    SurfaceKind kind = SurfaceKind::OpenGl;
    const char* name = "";      // for test names
    bool sharedMemory = false;  // X11: frames go over MIT-SHM (otherwise XPutImage)
};

// Every variant this OS has: OpenGl, Software (and on X11 Software over each path).
std::vector<SurfaceVariant> surfaceVariants();

// Surfaces made on this thread from now on take the variant's path;
// resetSurfaceVariant() goes back to the default.
void useSurfaceVariant(const SurfaceVariant& variant);
void resetSurfaceVariant();

// A window's place in its parent's client area.
struct WindowBox {
    int x = 0, y = 0, width = 0, height = 0;
};

// A visible top-level window standing in for the host application's.
class WindowHost {
public:
    WindowHost();
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // False when there is no window system to make it on.
    bool ok() const;
    std::uintptr_t parent() const;

    // Handles a child surface cannot be made under: none, one that was never
    // a window, one of a window destroyed since.
    std::vector<std::uintptr_t> badParents();

    // The host window's children, as the window system sees them.
    std::size_t children();

    // The surface's own window, its place and whether it is under the host.
    std::uintptr_t windowOf(const PlatformSurface& surface) const;
    WindowBox boxOf(const PlatformSurface& surface);
    bool isChildOfHost(const PlatformSurface& surface);
    bool windowExists(std::uintptr_t window);

    // Whether the window system shows the window (mapped, visible).
    bool visible(const PlatformSurface& surface);
    // Hides it as a host might.
    void hide(const PlatformSurface& surface);

    // Every pixel of the surface window's [0, width) x [0, height) against
    // expected(x, y) (0xRRGGBB, rows from the top), as the window holds its
    // last presented frame; names the first wrong pixel.
    ::testing::AssertionResult shows(PlatformSurface& surface, int width, int height,
                                     const std::function<std::uint32_t(int, int)>& expected);

    // Pointer input over the surface window reaches the host window.
    ::testing::AssertionResult pointerPassesThrough(const PlatformSurface& surface);

    // Lets the window system deliver what it has queued for this thread.
    void pump();

    struct State;

private:
    State* state_;
};

// Whether an OpenGL context is current on this thread.
bool contextIsCurrent();

// System V shared-memory segments this process made that still exist (X11);
// 0 where frames never travel that way.
int sharedMemorySegments();

// Window-system handles this process holds: open file descriptors and
// shared-memory segments on Linux, GDI and USER objects on Windows.
int heldHandles();

// For a test of what works with no window system: true when this run is to
// do the checks (on Linux a run of the same test started with DISPLAY
// removed, whose exit status this run asserts; on Windows this run itself).
bool runsWithoutDisplay(const char* filter);

// A probe surface (child false) has no window and no window-system connection.
::testing::AssertionResult isWindowless(const PlatformSurface& surface);

}  // namespace glsurface::test
