// Running one test of this program again with no display, for the X11-only
// tests of what works without one (built on Linux only).
#pragma once

namespace glsurface::test {

// Whether this process is such a run: the test then does its checks instead
// of starting another.
bool isNoDisplayRun();

// Runs this test program again with DISPLAY removed from the environment,
// limited to the gtest `filter`; returns the run's exit status (128 plus the
// signal when a signal ended it).
int runWithoutDisplay(const char* filter);

}  // namespace glsurface::test
