/*
 * Finds where a rendered FreeType bitmap holds ink and copies that rectangle into an RGB coverage
 * image with a one-texel margin. bitmapRow gives a row's bytes by top-down index whatever the
 * pitch sign, and readPixel turns one pixel of any readable mode into red, green and blue
 * coverage. readable gates both public functions to the modes readPixel decodes. inkExtent joins
 * rowInk's per-row spans into one box, which copyCoverage then copies after clipping it to the
 * margin.
 */
#include "platform/x11/glyph_coverage.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace glsurface::x11 {

std::uint32_t bitmapPixelWidth(const FT_Bitmap& bitmap) {
    // LCD bitmaps report width in bytes, so 30 bytes give 10 pixels.
    return bitmap.pixel_mode == FT_PIXEL_MODE_LCD ? bitmap.width / 3 : bitmap.width;
}

namespace {

struct Coverage {
    std::uint8_t r, g, b;
};

// Row r counted from the top, for either row order (a negative pitch means
// the buffer starts with the bottom row).
const std::uint8_t* bitmapRow(const FT_Bitmap& bitmap, std::uint32_t r) {
    const std::ptrdiff_t pitch = bitmap.pitch;
    const std::uint8_t* top = bitmap.buffer;
    // With 4 rows and pitch -8, top is buffer + 24, and row 3 comes back to buffer itself.
    if (pitch < 0) top += static_cast<std::ptrdiff_t>(bitmap.rows - 1) * -pitch;
    return top + static_cast<std::ptrdiff_t>(r) * pitch;
}

Coverage readPixel(const FT_Bitmap& bitmap, const std::uint8_t* row, std::uint32_t x) {
    switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_LCD:
            return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
        case FT_PIXEL_MODE_BGRA:  // premultiplied blue, green, red, alpha
            return {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
        case FT_PIXEL_MODE_MONO: {
            // Bits run from the most significant down, so x = 10 reads bit 5 of byte 1.
            const std::uint8_t on = (row[x / 8] >> (7 - x % 8)) & 1u ? 255 : 0;
            return {on, on, on};
        }
        default:  // FT_PIXEL_MODE_GRAY: one coverage for all three channels
            return {row[x], row[x], row[x]};
    }
}

bool readable(const FT_Bitmap& bitmap) {
    if (!bitmap.buffer) return false;
    switch (bitmap.pixel_mode) {
        case FT_PIXEL_MODE_LCD:
        case FT_PIXEL_MODE_BGRA:
        case FT_PIXEL_MODE_MONO:
            return true;
        case FT_PIXEL_MODE_GRAY:
            // Only 256-level gray is accepted, because readPixel takes each byte directly as 0 to
            // 255 coverage.
            return bitmap.num_grays == 256;
        default:
            return false;
    }
}

// First and one past the last covered pixel of a row; first == end when
// none is. LCD rows are scanned as bytes, three to a pixel.
struct RowInk {
    std::uint32_t first, end;
};

RowInk rowInk(const FT_Bitmap& bitmap, const std::uint8_t* row, std::uint32_t columns) {
    if (bitmap.pixel_mode == FT_PIXEL_MODE_LCD) {
        const std::uint8_t* bytesEnd = row + 3 * static_cast<std::size_t>(columns);
        const std::uint8_t* first = std::find_if(row, bytesEnd, [](std::uint8_t b) { return b != 0; });
        // Returning here ensures a non-zero byte exists, so the backward scan below stops before
        // running off the start.
        if (first == bytesEnd) return {columns, columns};
        std::size_t last = 3 * static_cast<std::size_t>(columns) - 1;
        while (row[last] == 0) --last;
        // Byte indices become pixels, so non-zero bytes 4 to 10 give pixels 1 up to 10 / 3 + 1 =
        // 4.
        return {static_cast<std::uint32_t>((first - row) / 3), static_cast<std::uint32_t>(last / 3 + 1)};
    }
    RowInk ink{columns, 0};
    for (std::uint32_t x = 0; x < columns; ++x) {
        const Coverage c = readPixel(bitmap, row, x);
        if ((c.r | c.g | c.b) == 0) continue;
        ink.first = std::min(ink.first, x);
        ink.end = x + 1;
    }
    // An empty row reports first == end == columns, which inkExtent skips.
    return ink.end == 0 ? RowInk{columns, columns} : ink;
}

}  // namespace

InkBox inkExtent(const FT_Bitmap& bitmap) {
    if (!readable(bitmap)) return {};
    const std::uint32_t columns = bitmapPixelWidth(bitmap);
    std::uint32_t left = columns, right = 0, top = bitmap.rows, bottom = 0;
    for (std::uint32_t y = 0; y < bitmap.rows; ++y) {
        const RowInk ink = rowInk(bitmap, bitmapRow(bitmap, y), columns);
        if (ink.first >= ink.end) continue;
        left = std::min(left, ink.first);
        right = std::max(right, ink.end);
        top = std::min(top, y);
        bottom = y + 1;
    }
    // No row had ink, so left is still columns and right is 0.
    if (left >= right) return {};
    return InkBox{left, top, right - left, bottom - top};
}

bool copyCoverage(const FT_Bitmap& bitmap, const InkBox& ink, std::int32_t width, std::int32_t height,
                  std::uint8_t* rgb) {
    if (!readable(bitmap) || width < 2 || height < 2) return false;
    // Clipping to width - 2 keeps a one-texel border on each side, so a width of 10 takes at most
    // 8 columns.
    const std::uint32_t columns = std::min(ink.width, static_cast<std::uint32_t>(width - 2));
    const std::uint32_t rows = std::min(ink.rows, static_cast<std::uint32_t>(height - 2));
    // The sums are widened to 64 bits so a large left or top cannot wrap around, and a box
    // reaching past the bitmap is refused.
    if (std::uint64_t{ink.left} + columns > bitmapPixelWidth(bitmap) || std::uint64_t{ink.top} + rows > bitmap.rows) {
        return false;
    }
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    for (std::uint32_t r = 0; r < rows; ++r) {
        const std::uint8_t* source = bitmapRow(bitmap, ink.top + r);
        // Starting at row r + 1, three bytes in, leaves the border texels unwritten, so they keep
        // whatever rgb held.
        std::uint8_t* target = rgb + (r + 1) * stride + 3;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_LCD) {  // already red, green, blue
            std::memcpy(target, source + 3 * static_cast<std::size_t>(ink.left), 3 * static_cast<std::size_t>(columns));
            continue;
        }
        for (std::uint32_t x = 0; x < columns; ++x) {
            const Coverage c = readPixel(bitmap, source, ink.left + x);
            target[3 * x] = c.r;
            target[3 * x + 1] = c.g;
            target[3 * x + 2] = c.b;
        }
    }
    return true;
}

}  // namespace glsurface::x11
