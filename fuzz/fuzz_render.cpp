// Runs arbitrary streams through whole frames on the offscreen probe path
// (the real interpreter, text layout, fonts and atlas) at 64 by 64. The first
// input byte picks the options: bit 0 power-of-two text, bit 1 a white
// background; the rest is the stream.
#include <cstddef>
#include <cstdint>

#include "api/offscreen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    glsurface::OffscreenOptions options;
    options.powerOfTwoText = (data[0] & 1u) != 0;
    options.background = (data[0] & 2u) != 0 ? -1 : 0;
    glsurface::FrameImage image;
    if (!glsurface::renderOffscreen(data + 1, static_cast<std::int64_t>(size - 1), 64, 64, options, image))
        __builtin_trap();  // the probe surface itself must always be made
    return 0;
}
