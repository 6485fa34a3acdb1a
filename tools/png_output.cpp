/*
 * Converts a read-back frame into a packed RGB buffer and passes it to libpng's simplified writer
 * on the caller's stream. The result is true only when libpng reports success.
 */
#include "png_output.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace glsurface::tools {

bool writePngRgb(std::FILE* file, const FrameImage& image) {
    // The read-back alpha carries nothing for a viewer: every frame is opaque.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
    // The loop stops at whichever buffer ends first. If rgba holds fewer than width*height*4
    // bytes, the remaining RGB bytes stay zero.
    for (std::size_t i = 0, j = 0; i + 3 < image.rgba.size() && j + 2 < rgb.size(); i += 4, j += 3) {
        rgb[j] = image.rgba[i];
        rgb[j + 1] = image.rgba[i + 1];
        rgb[j + 2] = image.rgba[i + 2];
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    const int ok = png_image_write_to_stdio(&png, file, 0, rgb.data(), 0, nullptr);
    png_image_free(&png);
    return ok != 0;
}

}  // namespace glsurface::tools
