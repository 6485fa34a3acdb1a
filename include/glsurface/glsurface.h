/* glsurface: a fast drawing surface for views made of many small boxes of text.
 *
 * The host attaches a surface to one of its windows, then hands it one binary
 * command stream per frame (see glsurface/stream_writer.hpp for a writer).
 * All calls come from the thread that owns the parent window, one at a time.
 *
 * Native parent window: a Win32 HWND on Windows, an X11 Window id on Linux,
 * passed as a pointer-sized integer.
 */
#ifndef GLSURFACE_GLSURFACE_H
#define GLSURFACE_GLSURFACE_H

#include <stdint.h>

#if defined(_WIN32)
#  define GLSURFACE_CALL __stdcall
#  define GLSURFACE_API
#else
#  define GLSURFACE_CALL
#  define GLSURFACE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque handle of one surface; null means "no surface". */
typedef struct GlsSurface* GlsSurfaceHandle;

/* 0x00RRGGBB; bits 24 to 31 never reach a channel. Negative values mean
 * "none" for rectangle fills and borders, and white for a frame background. */
typedef int32_t GlsPackedColor;

/* HWND on Windows, X11 Window id on Linux. */
typedef uintptr_t GlsNativeWindow;

/* Value returned by gpu_probe_pixel when no offscreen window or context
 * could be made. */
#define GLSURFACE_PROBE_FAILED 0xDEAD0001u

/* Creates a hidden child surface of `parent` at (0, 0), width by height
 * (values below 1 are raised to 1). Null on failure. The surface shows itself
 * with its first rendered frame. */
GLSURFACE_API GlsSurfaceHandle GLSURFACE_CALL gpu_attach(GlsNativeWindow parent, int32_t width, int32_t height);

/* Releases the surface and everything it owns. Null is ignored. */
GLSURFACE_API void GLSURFACE_CALL gpu_detach(GlsSurfaceHandle surface);

/* Resizes the surface window; the next frame uses the new size. Null is ignored. */
GLSURFACE_API void GLSURFACE_CALL gpu_resize(GlsSurfaceHandle surface, int32_t width, int32_t height);

/* Draws one frame from `length` bytes of `stream` over `background` and
 * presents it. Nonzero `powerOfTwoText` rasterises text at power-of-two sizes.
 * A length of 0 or below is an empty stream. Null surface is ignored. */
GLSURFACE_API void GLSURFACE_CALL gpu_render(GlsSurfaceHandle surface, const uint8_t* stream, int32_t length,
                                             GlsPackedColor background, int32_t powerOfTwoText);

/* Renders `stream` offscreen over black at width by height and returns the
 * pixel at column x, row y (0 at the top) as 0xAARRGGBB (0 when the pixel
 * lies outside the frame), or GLSURFACE_PROBE_FAILED. Needs no surface. */
GLSURFACE_API uint32_t GLSURFACE_CALL gpu_probe_pixel(const uint8_t* stream, int32_t length, int32_t width,
                                                      int32_t height, int32_t x, int32_t y);

/* ---- beyond the five: whole frames, text widths, version, errors ---- */

/* Return values of gpu_render_image. */
#define GLSURFACE_IMAGE_OK 0
#define GLSURFACE_IMAGE_BAD_SIZE (-1)   /* width or height below 1, or above the offscreen limit */
#define GLSURFACE_IMAGE_BAD_BUFFER (-2) /* null pixels, or stride below 4 * width */
#define GLSURFACE_IMAGE_NO_SURFACE (-3) /* no offscreen surface could be made */
#define GLSURFACE_IMAGE_FAILED (-4)     /* the frame could not be rendered (out of memory) */

/* Renders `stream` headless, exactly as gpu_probe_pixel does but with the
 * given background and text mode, into `pixels`: `height` rows of `stride`
 * bytes, 4 bytes a pixel in the order B, G, R, A (A = 255), top row first.
 * Returns GLSURFACE_IMAGE_OK or one of the negative codes above; on failure
 * `pixels` is untouched and gpu_last_error says why. Needs no surface. */
GLSURFACE_API int32_t GLSURFACE_CALL gpu_render_image(const uint8_t* stream, int32_t length, int32_t width,
                                                      int32_t height, GlsPackedColor background,
                                                      int32_t powerOfTwoText, uint8_t* pixels, int32_t stride);

/* The width in pixels that a text box at `fontSize` pixels measures for these
 * `count` UTF-16 code units, with `flags` as in a text record (the bold and
 * shaped bits matter; shaped: the sum of the shaped advances, or the plain
 * width where the platform cannot shape): exactly what the layout compares
 * with the box's width (less its insets) to decide whether to shorten the
 * text. 0 for no text or a size that is not a positive number. Needs no
 * surface. */
GLSURFACE_API float GLSURFACE_CALL gpu_measure_text(const uint16_t* text, int32_t count, float fontSize,
                                                    int32_t flags);

/* The library's version, "MAJOR.MINOR.PATCH". */
GLSURFACE_API const char* GLSURFACE_CALL gpu_version(void);

/* A short text saying why the last failing call on this thread failed
 * ("no display", "bad parent window", ...); "" when none has failed. The
 * text stays valid for the life of the process. */
GLSURFACE_API const char* GLSURFACE_CALL gpu_last_error(void);

#ifdef __cplusplus
}
#endif

#endif
