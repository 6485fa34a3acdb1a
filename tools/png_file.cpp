/*
 * Encodes RGBA frames as 8-bit PNGs and picks the encoder at build time. With libpng, the
 * simplified png_image API compresses the pixels; without it, the stored writer emits them
 * uncompressed. writePng checks the size and pointer, converts the pixel layout when the channel
 * choice needs it, and writes to the caller's stream. writePngFile opens the path, hands the
 * stream to writePng and closes it. Both conversions copy into a new buffer, so the caller's
 * pixels are left as they are.
 */
#include "png_file.h"

#include <cstring>
#include <vector>

#if GLSURFACE_HAVE_LIBPNG
#include <png.h>
#else
#include "stored_png.h"
#endif

namespace glsurface {

namespace {

// Widens both factors before multiplying so that a large width times height cannot overflow 32-bit
// arithmetic.
std::size_t pixelCount(std::int32_t width, std::int32_t height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

#if GLSURFACE_HAVE_LIBPNG
// Packs each 4-byte pixel into 3 bytes and skips alpha. For example, pixel 1 at RGBA offset 4
// lands at RGB offset 3.
std::vector<std::uint8_t> dropAlpha(std::int32_t width, std::int32_t height, const std::uint8_t* rgba) {
    std::vector<std::uint8_t> rgb(pixelCount(width, height) * 3);
    for (std::size_t i = 0, n = pixelCount(width, height); i < n; ++i) std::memcpy(&rgb[i * 3], &rgba[i * 4], 3);
    return rgb;
}
#else
// The stored writer always takes four channels, so an Rgb request keeps alpha but sets every
// fourth byte (offsets 3, 7, 11, ...) to 0xFF.
std::vector<std::uint8_t> opaque(std::int32_t width, std::int32_t height, const std::uint8_t* rgba) {
    std::vector<std::uint8_t> copy(rgba, rgba + pixelCount(width, height) * 4);
    for (std::size_t i = 3; i < copy.size(); i += 4) copy[i] = 0xFF;
    return copy;
}
#endif

}  // namespace

bool writePng(std::FILE* file, std::int32_t width, std::int32_t height, const std::uint8_t* rgba,
              PngChannels channels) {
    // Sizes below 1 and a null buffer are rejected before any allocation, so neither encoder ever
    // sees them.
    if (width < 1 || height < 1 || !rgba) return false;
#if GLSURFACE_HAVE_LIBPNG
    std::vector<std::uint8_t> rgb;
    if (channels == PngChannels::Rgb) rgb = dropAlpha(width, height, rgba);
    png_image png;
    // The png_image is zeroed and versioned before the write. A row stride of 0 lets libpng derive
    // the stride from the width and format.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = channels == PngChannels::Rgb ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    const void* pixels = channels == PngChannels::Rgb ? static_cast<const void*>(rgb.data()) : rgba;
    const int ok = png_image_write_to_stdio(&png, file, 0, pixels, 0, nullptr);
    png_image_free(&png);
    return ok != 0;
#else
    // The stored writer writes RGBA only: an RGB request gets opaque alpha.
    const std::vector<std::uint8_t> png =
        channels == PngChannels::Rgb ? encodeStoredPng(width, height, opaque(width, height, rgba).data())
                                     : encodeStoredPng(width, height, rgba);
    return std::fwrite(png.data(), 1, png.size(), file) == png.size();
#endif
}

bool writePngFile(const std::string& path, std::int32_t width, std::int32_t height, const std::uint8_t* rgba,
                  PngChannels channels) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = writePng(f, width, height, rgba, channels);
    // fclose runs even when encoding failed, so the stream is always closed. A failing close also
    // returns false, because buffered bytes may not have reached the file.
    return std::fclose(f) == 0 && written;
}

}  // namespace glsurface
