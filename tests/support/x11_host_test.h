// The fixture of the X11-only surface tests (built on Linux only): a mapped
// top-level window standing in for the host application's window, on the
// test's own X connection (the library opens its own). Include it after
// every other header: Xlib defines macros (None, Bool, Status) that clash
// with them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <X11/Xlib.h>

namespace glsurface::test {

constexpr int kHostWidth = 200;
constexpr int kHostHeight = 150;
constexpr std::uint32_t kHostColor = 0x808080;  // the host window's own background

class X11HostTest : public ::testing::Test {
protected:
    // `hostEvents`: what the test reads of the host window's events
    // (StructureNotifyMask is needed to wait for its mapping).
    explicit X11HostTest(long hostEvents = StructureNotifyMask) : hostEvents_(hostEvents) {}

    // Skips the test when there is no display.
    void SetUp() override;
    void TearDown() override;

    // Waits for a structure event of `type` on `w` (selected by the test).
    void waitFor(Window w, int type);

    // The host's child windows as the server sees them.
    std::vector<Window> children();

    // The one surface window under the host.
    Window surfaceWindow();

    XWindowAttributes attributesOf(Window w);

    // X errors on the test's connection are expected in some tests (asking
    // about a destroyed window); they are counted here, never fatal.
    inline static int hostErrors = 0;

    Display* display = nullptr;
    Window host = 0;

private:
    static int countError(Display*, XErrorEvent*);

    long hostEvents_;
};

}  // namespace glsurface::test
