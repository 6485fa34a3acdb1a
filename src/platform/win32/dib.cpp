/*
 * Makes a 32-bit DIB section whose rows run from the top, and hands back the bitmap and its pixels
 * together or neither.
 */
#include "platform/win32/dib.h"

namespace glsurface::win32 {

HBITMAP createTopDownDib(HDC dc, std::int32_t width, std::int32_t height, void*& bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // A bitmap without pixels is deleted here, so a null return never leaves a GDI object behind.
    if (bitmap && !bits) DeleteObject(bitmap);
    if (!bitmap || !bits) {
        bits = nullptr;
        return nullptr;
    }
    return bitmap;
}

}  // namespace glsurface::win32
