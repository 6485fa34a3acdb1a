// A host built against an installed glsurface: writes a stream with the
// installed writer and probes one pixel through the installed library.
#include <glsurface/glsurface.h>

#include <cstdio>
#include <glsurface/stream_writer.hpp>

int main() {
    glsurface::StreamWriter w;
    w.rectangle(0, 0, 8, 8, 0x2468AC).textBox(100, 100, 50, 20, 0xFFFFFF, 13.0f, 0, "outside");
    const std::uint32_t pixel = gpu_probe_pixel(w.data(), w.size(), 16, 16, 4, 4);
    const std::uint32_t outside = gpu_probe_pixel(w.data(), w.size(), 16, 16, 12, 12);
    std::printf("probe %08X %08X\n", static_cast<unsigned>(pixel), static_cast<unsigned>(outside));
    return (pixel & 0xFFFFFF) == 0x2468AC && (outside & 0xFFFFFF) == 0 ? 0 : 1;
}
