// Row fills (the clear and the solid quads, most of a frame's writes) with
// 32-byte stores for processors that have them (AVX2), chosen at run time;
// elsewhere fillPixels of pixel_format.h, sixteen bytes per store.
#pragma once

#include <cstddef>
#include <cstdint>

namespace glsurface {

using PixelFill = void (*)(std::uint32_t* dst, std::size_t n, std::uint32_t pixel);

// The fill to use: the wide one where the processor has it, else the
// portable fillPixels. Asked once per frame.
PixelFill pixelFill();

// Sets `n` pixels to `pixel` with 32-byte stores, the last one to seven
// pixels with one masked store; call only where pixelFill() returns it.
void fillPixelsWide(std::uint32_t* dst, std::size_t n, std::uint32_t pixel);

}  // namespace glsurface
