// Writes frames as 8-bit PNGs for the tools, the snapshot program and test
// failure images: compressed through libpng where the build has it, else the
// stored (uncompressed) writer, as in the Windows cross build.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace glsurface {

enum class PngChannels {
    Rgb,   // the alpha bytes are dropped: rendered frames are opaque
    Rgba,  // kept as read back
};

// Encodes width by height RGBA pixels, top row first, into `file`; false
// when encoding or writing fails. The caller flushes and closes the file.
bool writePng(std::FILE* file, std::int32_t width, std::int32_t height, const std::uint8_t* rgba,
              PngChannels channels);

// The same into a new or replaced file at `path` (written in place).
bool writePngFile(const std::string& path, std::int32_t width, std::int32_t height, const std::uint8_t* rgba,
                  PngChannels channels);

}  // namespace glsurface
