/* A C99 host built against an installed glsurface: writes a stream with the
 * C writer and probes pixels through the installed library. */
#include <glsurface/glsurface.h>
#include <glsurface/stream_writer.h>
#include <stdio.h>

int main(void) {
    GlsStreamWriter w;
    uint32_t inside, outside;
    glsWriterInit(&w);
    glsWriterRectangle(&w, 0, 0, 8, 8, 0x2468AC, GLSURFACE_NO_COLOUR, 1.0f);
    glsWriterTextBoxUtf8(&w, 100, 100, 50, 20, 0xFFFFFF, 13.0f, GLSURFACE_TEXT_BOLD, "outside", GLS_WRITER_NUL_TERMINATED);
    if (w.error != GLS_WRITER_OK) {
        fprintf(stderr, "stream: %s\n", glsWriterErrorText(w.error));
        return 1;
    }
    inside = gpu_probe_pixel(w.data, w.size, 16, 16, 4, 4);
    outside = gpu_probe_pixel(w.data, w.size, 16, 16, 12, 12);
    glsWriterFree(&w);
    printf("probe %08X %08X\n", (unsigned)inside, (unsigned)outside);
    return (inside & 0xFFFFFFu) == 0x2468AC && (outside & 0xFFFFFFu) == 0 ? 0 : 1;
}
