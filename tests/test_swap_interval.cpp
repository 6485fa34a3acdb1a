// The swap interval a surface asks for, from the TESSELKIT_VSYNC variable:
// the same rule on every platform.
#include <gtest/gtest.h>

#include "platform/vsync.h"

namespace {

TEST(SwapInterval, OnlyALeadingOneWaitsForTheRetrace) {
    struct Case {
        const char* value;
        int interval;
    } cases[] = {{nullptr, 0}, {"", 0},   {"0", 0},  {"yes", 0}, {" 1", 0},
                 {"1", 1},     {"10", 1}, {"1x", 1}, {"01", 0},  {"true", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(glsurface::swapIntervalFromEnv(c.value), c.interval) << (c.value ? c.value : "(unset)");
    }
}

}  // namespace
