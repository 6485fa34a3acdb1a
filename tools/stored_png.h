// A dependency-free PNG writer (stored, uncompressed deflate) for RGBA
// frames: png_file.h falls back on it where the build has no libpng (the
// Windows cross build).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glsurface {

// Encodes width by height RGBA pixels, top row first, as an 8-bit RGBA PNG.
std::vector<std::uint8_t> encodeStoredPng(std::int32_t width, std::int32_t height, const std::uint8_t* rgba);

// Writes the encoded image to `path`; false when the file cannot be written.
bool writeStoredPng(const std::string& path, std::int32_t width, std::int32_t height, const std::uint8_t* rgba);

}  // namespace glsurface
