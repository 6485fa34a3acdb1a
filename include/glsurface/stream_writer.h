/* glsurface stream writer for C hosts: builds the binary command stream of
 * one frame, byte for byte as the C++ glsurface::StreamWriter
 * (glsurface/stream_writer.hpp) writes it. Header-only C99 that also compiles
 * as C++; every function is static inline, so any number of files may
 * include it.
 *
 * Storage. A writer either owns a growable heap buffer (glsWriterInit, then
 * glsWriterFree), the usual choice: like the C++ writer it grows as needed
 * and glsWriterClear keeps the storage, so a host that rebuilds its stream
 * every frame allocates nothing once warm. Or it writes into a buffer the
 * host provides (glsWriterInitFixed), which never grows and never touches the
 * heap, for hosts that build frames in their own memory or allocate nothing
 * while drawing. Define GLS_WRITER_REALLOC and GLS_WRITER_FREE before
 * including this header to grow through another allocator.
 *
 * Errors. Every record call writes its whole record or nothing and returns
 * GLS_WRITER_OK (0) or a negative code (glsWriterErrorText names it). Where
 * the C++ writer cuts a text or polygon longer than 65535 units or points to
 * 65535, this one refuses it with GLS_WRITER_TOO_LONG. The first error sticks
 * in `error`: later calls write nothing and return it until glsWriterClear,
 * so a host may write a whole frame and check once. A stream never passes
 * INT32_MAX bytes, the most gpu_render takes.
 *
 *   GlsStreamWriter w;
 *   glsWriterInit(&w);
 *   glsWriterRectangle(&w, 10, 20, 100, 24, 0xF0F0F0, GLSURFACE_NO_COLOUR, 1.0f);
 *   glsWriterTextBoxUtf8(&w, 10, 20, 100, 24, 0x202020, 13.0f, 0, "Hello", GLS_WRITER_NUL_TERMINATED);
 *   if (w.error == GLS_WRITER_OK) gpu_render(surface, w.data, w.size, 0xFFFFFF, 0);
 *   else fprintf(stderr, "stream: %s\n", glsWriterErrorText(w.error));
 *   glsWriterFree(&w);
 *
 * Coordinates and sizes are pixels, font sizes pixels, colours 0x00RRGGBB
 * (negative: none, for rectangles). Texts are UTF-16 code units or UTF-8,
 * converted here exactly as the C++ writer converts it (each malformed
 * sequence becomes one U+FFFD).
 */

/* The UTF-8 decoder of both writers: stream_writer.hpp takes this part alone
 * (GLSURFACE_STREAM_WRITER_DECODER_ONLY), so a C++ host may still define
 * GLS_WRITER_REALLOC before including this header after it. */
#ifndef GLSURFACE_STREAM_WRITER_UTF8
#define GLSURFACE_STREAM_WRITER_UTF8

#include <stddef.h>
#include <stdint.h>

/* Decodes the code point at s[i] and returns the bytes it used. A malformed
 * sequence gives U+FFFD and uses its longest well-formed start (at least one
 * byte). Overlong forms, surrogates and values above U+10FFFF are malformed. */
static inline size_t glsWriterDecodeUtf8(const char* s, size_t length, size_t i, uint32_t* cp) {
    const unsigned char c = (unsigned char)s[i];
    size_t len = 0, k;
    uint32_t v = 0;
    unsigned char lo = 0x80, hi = 0xBF; /* allowed range of the second byte */
    *cp = 0xFFFD;
    if (c < 0x80) {
        *cp = c;
        return 1;
    }
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2, v = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3, v = c & 0x0Fu;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4, v = c & 0x07u;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 1;
    }
    for (k = 1; k < len; ++k) {
        unsigned char cc;
        if (i + k >= length) return k;
        cc = (unsigned char)s[i + k];
        if (cc < lo || cc > hi) return k;
        v = (v << 6) | (cc & 0x3Fu);
        lo = 0x80, hi = 0xBF;
    }
    *cp = v;
    return len;
}

#endif

#if !defined(GLSURFACE_STREAM_WRITER_H) && !defined(GLSURFACE_STREAM_WRITER_DECODER_ONLY)
#define GLSURFACE_STREAM_WRITER_H

#include <stdlib.h>
#include <string.h>

#include "glsurface/stream_format.h" /* record layout; GLSURFACE_TEXT_BOLD, _CENTRED, _SHAPED, GLSURFACE_NO_COLOUR */

#ifndef GLS_WRITER_REALLOC
#define GLS_WRITER_REALLOC(pointer, bytes) realloc((pointer), (bytes))
#endif
#ifndef GLS_WRITER_FREE
#define GLS_WRITER_FREE(pointer) free(pointer)
#endif

#define GLS_WRITER_OK 0
#define GLS_WRITER_TOO_LONG (-1)     /* a text or polygon of more than 65535 units or points */
#define GLS_WRITER_NO_MEMORY (-2)    /* the allocator could not grow the buffer */
#define GLS_WRITER_NO_SPACE (-3)     /* a fixed buffer is full, or the stream would pass INT32_MAX bytes */
#define GLS_WRITER_BAD_ARGUMENT (-4) /* a null writer, or a null text or points with a nonzero length */

#define GLS_WRITER_MAX_COUNT GLSURFACE_MAX_COUNT   /* the most units or points one record holds */
#define GLS_WRITER_NUL_TERMINATED ((size_t)-1)    /* a UTF-8 length: up to the terminating NUL */

typedef struct GlsStreamWriter {
    uint8_t* data;    /* the stream; moves when the buffer grows */
    int32_t size;     /* bytes written: gpu_render(surface, w.data, w.size, ...) */
    int32_t capacity; /* bytes available in data */
    int error;        /* the first error since init or clear, else GLS_WRITER_OK */
    int ownsData;     /* 1: data is grown and freed by the writer */
} GlsStreamWriter;

/* float must be the 4-byte IEEE format the stream holds. */
typedef char GlsWriterFloatIsFourBytes[sizeof(float) == 4 ? 1 : -1];

/* An empty writer with a growable heap buffer; allocates on the first record. */
static inline void glsWriterInit(GlsStreamWriter* w) {
    w->data = NULL;
    w->size = 0;
    w->capacity = 0;
    w->error = GLS_WRITER_OK;
    w->ownsData = 1;
}

/* An empty writer over the host's `buffer` of `capacity` bytes; it never grows
 * (a record that does not fit gives GLS_WRITER_NO_SPACE). */
static inline void glsWriterInitFixed(GlsStreamWriter* w, uint8_t* buffer, size_t capacity) {
    w->data = buffer;
    w->size = 0;
    w->capacity = buffer == NULL ? 0 : capacity > (size_t)INT32_MAX ? INT32_MAX : (int32_t)capacity;
    w->error = GLS_WRITER_OK;
    w->ownsData = 0;
}

/* Releases a heap buffer (a host buffer is left alone); the writer is then
 * empty and may be used again as a growable writer. */
static inline void glsWriterFree(GlsStreamWriter* w) {
    if (w == NULL) return;
    if (w->ownsData && w->data != NULL) GLS_WRITER_FREE(w->data);
    glsWriterInit(w);
}

/* Empties the stream for the next frame and forgets an error; keeps the storage. */
static inline void glsWriterClear(GlsStreamWriter* w) {
    if (w == NULL) return;
    w->size = 0;
    w->error = GLS_WRITER_OK;
}

static inline const char* glsWriterErrorText(int code) {
    switch (code) {
        case GLS_WRITER_OK: return "no error";
        case GLS_WRITER_TOO_LONG: return "a text or polygon has more than 65535 units or points";
        case GLS_WRITER_NO_MEMORY: return "out of memory while growing the stream buffer";
        case GLS_WRITER_NO_SPACE: return "the stream does not fit its fixed buffer or 2 GiB";
        case GLS_WRITER_BAD_ARGUMENT: return "a null writer, or a null text or points with a nonzero length";
        default: return "unknown stream writer error";
    }
}

/* Records an error (the first one sticks) and returns the one in force. */
static inline int glsWriterFail(GlsStreamWriter* w, int code) {
    if (w->error == GLS_WRITER_OK) w->error = code;
    return w->error;
}

/* Makes room for `bytes` more bytes; GLS_WRITER_OK or the error recorded. */
static inline int glsWriterMakeRoom(GlsStreamWriter* w, size_t bytes) {
    size_t wanted, grown;
    uint8_t* data;
    if (w->error != GLS_WRITER_OK) return w->error;
    if (bytes > (size_t)(INT32_MAX - w->size)) return glsWriterFail(w, GLS_WRITER_NO_SPACE);
    wanted = (size_t)w->size + bytes;
    if (wanted <= (size_t)w->capacity) return GLS_WRITER_OK;
    if (!w->ownsData) return glsWriterFail(w, GLS_WRITER_NO_SPACE);
    grown = w->capacity < 128 ? 256 : 2 * (size_t)w->capacity;
    if (grown > (size_t)INT32_MAX) grown = INT32_MAX;
    if (grown < wanted) grown = wanted;
    data = (uint8_t*)GLS_WRITER_REALLOC(w->data, grown);
    if (data == NULL) return glsWriterFail(w, GLS_WRITER_NO_MEMORY);
    w->data = data;
    w->capacity = (int32_t)grown;
    return GLS_WRITER_OK;
}

/* Makes room ahead of a frame for `bytes` more bytes; GLS_WRITER_OK or an error. */
static inline int glsWriterReserve(GlsStreamWriter* w, size_t bytes) {
    if (w == NULL) return GLS_WRITER_BAD_ARGUMENT;
    return glsWriterMakeRoom(w, bytes);
}

/* The byte writers below run only after glsWriterMakeRoom made room. */
static inline void glsWriterPut8(GlsStreamWriter* w, uint8_t v) { w->data[w->size++] = v; }

static inline void glsWriterPut16(GlsStreamWriter* w, uint16_t v) {
    glsWriterPut8(w, (uint8_t)(v & 0xFFu));
    glsWriterPut8(w, (uint8_t)(v >> 8));
}

static inline void glsWriterPut32(GlsStreamWriter* w, uint32_t v) {
    int i;
    for (i = 0; i < 4; ++i) glsWriterPut8(w, (uint8_t)(v >> (8 * i)));
}

static inline void glsWriterPutFloat(GlsStreamWriter* w, float v) {
    uint32_t u;
    memcpy(&u, &v, 4);
    glsWriterPut32(w, u);
}

static inline void glsWriterPutInt(GlsStreamWriter* w, int32_t v) { glsWriterPut32(w, (uint32_t)v); }

/* The number of UTF-16 units `utf8` converts to; stops counting past the
 * most one record holds. */
static inline size_t glsWriterUtf16Count(const char* utf8, size_t length) {
    size_t i = 0, n = 0;
    uint32_t cp;
    while (i < length && n <= GLS_WRITER_MAX_COUNT) {
        i += glsWriterDecodeUtf8(utf8, length, i, &cp);
        n += cp >= 0x10000 ? 2 : 1;
    }
    return n;
}

static inline void glsWriterPutUtf8(GlsStreamWriter* w, const char* utf8, size_t length) {
    size_t i = 0;
    uint32_t cp;
    while (i < length) {
        i += glsWriterDecodeUtf8(utf8, length, i, &cp);
        if (cp >= 0x10000) {
            cp -= 0x10000;
            glsWriterPut16(w, (uint16_t)(0xD800 + (cp >> 10)));
            glsWriterPut16(w, (uint16_t)(0xDC00 + (cp & 0x3FF)));
        } else {
            glsWriterPut16(w, (uint16_t)cp);
        }
    }
}

/* Checks a writer and a text or polygon count before a record. */
static inline int glsWriterCheck(GlsStreamWriter* w, const void* items, size_t count) {
    if (w == NULL) return GLS_WRITER_BAD_ARGUMENT;
    if (w->error != GLS_WRITER_OK) return w->error;
    if (items == NULL && count > 0) return glsWriterFail(w, GLS_WRITER_BAD_ARGUMENT);
    if (count > GLS_WRITER_MAX_COUNT) return glsWriterFail(w, GLS_WRITER_TOO_LONG);
    return GLS_WRITER_OK;
}

/* Checks a writer and a UTF-8 text before a record; settles the length
 * (a NUL-terminated text's) and the count of UTF-16 units. */
static inline int glsWriterCheckUtf8(GlsStreamWriter* w, const char* utf8, size_t* length, size_t* count) {
    if (w == NULL) return GLS_WRITER_BAD_ARGUMENT;
    if (w->error != GLS_WRITER_OK) return w->error;
    if (utf8 == NULL) {
        if (*length != 0) return glsWriterFail(w, GLS_WRITER_BAD_ARGUMENT);
    } else if (*length == GLS_WRITER_NUL_TERMINATED) {
        *length = strlen(utf8);
    }
    *count = glsWriterUtf16Count(utf8, *length);
    if (*count > GLS_WRITER_MAX_COUNT) return glsWriterFail(w, GLS_WRITER_TOO_LONG);
    return GLS_WRITER_OK;
}

/* Draws everything batched so far. */
static inline int glsWriterFlush(GlsStreamWriter* w) {
    int rc = glsWriterCheck(w, NULL, 0);
    if (rc == GLS_WRITER_OK) rc = glsWriterMakeRoom(w, GLSURFACE_FLUSH_SIZE);
    if (rc != GLS_WRITER_OK) return rc;
    glsWriterPut8(w, GLSURFACE_OP_FLUSH);
    return GLS_WRITER_OK;
}

/* A line from (x1, y1) to (x2, y2), `lineWidth` pixels wide. */
static inline int glsWriterLine(GlsStreamWriter* w, float x1, float y1, float x2, float y2, int32_t colour,
                                float lineWidth) {
    int rc = glsWriterCheck(w, NULL, 0);
    if (rc == GLS_WRITER_OK) rc = glsWriterMakeRoom(w, GLSURFACE_LINE_SIZE);
    if (rc != GLS_WRITER_OK) return rc;
    glsWriterPut8(w, GLSURFACE_OP_LINE);
    glsWriterPutFloat(w, x1), glsWriterPutFloat(w, y1), glsWriterPutFloat(w, x2), glsWriterPutFloat(w, y2);
    glsWriterPutInt(w, colour);
    glsWriterPutFloat(w, lineWidth);
    return GLS_WRITER_OK;
}

/* A rectangle; a negative fill or border colour means no fill or no border
 * (GLSURFACE_NO_COLOUR). The C++ writer's defaults are GLSURFACE_NO_COLOUR
 * and 1.0f. */
static inline int glsWriterRectangle(GlsStreamWriter* w, float x, float y, float width, float height,
                                     int32_t fillColour, int32_t borderColour, float borderWidth) {
    int rc = glsWriterCheck(w, NULL, 0);
    if (rc == GLS_WRITER_OK) rc = glsWriterMakeRoom(w, GLSURFACE_RECTANGLE_SIZE);
    if (rc != GLS_WRITER_OK) return rc;
    glsWriterPut8(w, GLSURFACE_OP_RECTANGLE);
    glsWriterPutFloat(w, x), glsWriterPutFloat(w, y), glsWriterPutFloat(w, width), glsWriterPutFloat(w, height);
    glsWriterPutInt(w, fillColour);
    glsWriterPutInt(w, borderColour);
    glsWriterPutFloat(w, borderWidth);
    return GLS_WRITER_OK;
}

/* An even-odd filled polygon: `xy` holds `pointCount` pairs x, y; the outline
 * closes by itself. */
static inline int glsWriterPolygon(GlsStreamWriter* w, int32_t colour, const float* xy, size_t pointCount) {
    size_t i;
    int rc = glsWriterCheck(w, xy, pointCount);
    if (rc == GLS_WRITER_OK) rc = glsWriterMakeRoom(w, GLSURFACE_POLYGON_HEAD_SIZE + GLSURFACE_POINT_SIZE * pointCount);
    if (rc != GLS_WRITER_OK) return rc;
    glsWriterPut8(w, GLSURFACE_OP_POLYGON);
    glsWriterPutInt(w, colour);
    glsWriterPut16(w, (uint16_t)pointCount);
    for (i = 0; i < pointCount; ++i) glsWriterPutFloat(w, xy[2 * i]), glsWriterPutFloat(w, xy[2 * i + 1]);
    return GLS_WRITER_OK;
}

static inline void glsWriterPutTextBoxHead(GlsStreamWriter* w, float x, float y, float width, float height,
                                           int32_t colour, float fontSize, uint8_t flags, size_t count) {
    glsWriterPut8(w, GLSURFACE_OP_TEXT_BOX);
    glsWriterPutFloat(w, x), glsWriterPutFloat(w, y), glsWriterPutFloat(w, width), glsWriterPutFloat(w, height);
    glsWriterPutInt(w, colour);
    glsWriterPutFloat(w, fontSize);
    glsWriterPut8(w, flags);
    glsWriterPut16(w, (uint16_t)count);
}

static inline void glsWriterPutClippedHead(GlsStreamWriter* w, float clipX, float clipY, float clipWidth,
                                           float clipHeight, float textX, int32_t colour, float fontSize,
                                           uint8_t flags, size_t count) {
    glsWriterPut8(w, GLSURFACE_OP_CLIPPED_TEXT);
    glsWriterPutFloat(w, clipX), glsWriterPutFloat(w, clipY);
    glsWriterPutFloat(w, clipWidth), glsWriterPutFloat(w, clipHeight);
    glsWriterPutFloat(w, textX);
    glsWriterPutInt(w, colour);
    glsWriterPutFloat(w, fontSize);
    glsWriterPut8(w, flags);
    glsWriterPut16(w, (uint16_t)count);
}

/* A single-line text in a box: inset, shortened with an ellipsis if too wide;
 * flags GLSURFACE_TEXT_BOLD, GLSURFACE_TEXT_CENTRED, GLSURFACE_TEXT_SHAPED. `units` holds `count`
 * UTF-16 code units. */
static inline int glsWriterTextBox(GlsStreamWriter* w, float x, float y, float width, float height,
                                   int32_t colour, float fontSize, uint8_t flags, const uint16_t* units,
                                   size_t count) {
    size_t i;
    int rc = glsWriterCheck(w, units, count);
    if (rc == GLS_WRITER_OK) rc = glsWriterMakeRoom(w, GLSURFACE_TEXT_BOX_HEAD_SIZE + GLSURFACE_UNIT_SIZE * count);
    if (rc != GLS_WRITER_OK) return rc;
    glsWriterPutTextBoxHead(w, x, y, width, height, colour, fontSize, flags, count);
    for (i = 0; i < count; ++i) glsWriterPut16(w, units[i]);
    return GLS_WRITER_OK;
}

/* The same from `length` bytes of UTF-8 (GLS_WRITER_NUL_TERMINATED: up to the NUL). */
static inline int glsWriterTextBoxUtf8(GlsStreamWriter* w, float x, float y, float width, float height,
                                       int32_t colour, float fontSize, uint8_t flags, const char* utf8,
                                       size_t length) {
    size_t count = 0;
    int rc = glsWriterCheckUtf8(w, utf8, &length, &count);
    if (rc == GLS_WRITER_OK) rc = glsWriterMakeRoom(w, GLSURFACE_TEXT_BOX_HEAD_SIZE + GLSURFACE_UNIT_SIZE * count);
    if (rc != GLS_WRITER_OK) return rc;
    glsWriterPutTextBoxHead(w, x, y, width, height, colour, fontSize, flags, count);
    glsWriterPutUtf8(w, utf8, length);
    return GLS_WRITER_OK;
}

/* A single-line text starting at `textX`, clipped to the clip rectangle;
 * flags GLSURFACE_TEXT_BOLD, GLSURFACE_TEXT_SHAPED. `units` holds `count` UTF-16 code units. */
static inline int glsWriterClippedText(GlsStreamWriter* w, float clipX, float clipY, float clipWidth,
                                       float clipHeight, float textX, int32_t colour, float fontSize,
                                       uint8_t flags, const uint16_t* units, size_t count) {
    size_t i;
    int rc = glsWriterCheck(w, units, count);
    if (rc == GLS_WRITER_OK) rc = glsWriterMakeRoom(w, GLSURFACE_CLIPPED_TEXT_HEAD_SIZE + GLSURFACE_UNIT_SIZE * count);
    if (rc != GLS_WRITER_OK) return rc;
    glsWriterPutClippedHead(w, clipX, clipY, clipWidth, clipHeight, textX, colour, fontSize, flags, count);
    for (i = 0; i < count; ++i) glsWriterPut16(w, units[i]);
    return GLS_WRITER_OK;
}

/* The same from `length` bytes of UTF-8 (GLS_WRITER_NUL_TERMINATED: up to the NUL). */
static inline int glsWriterClippedTextUtf8(GlsStreamWriter* w, float clipX, float clipY, float clipWidth,
                                           float clipHeight, float textX, int32_t colour, float fontSize,
                                           uint8_t flags, const char* utf8, size_t length) {
    size_t count = 0;
    int rc = glsWriterCheckUtf8(w, utf8, &length, &count);
    if (rc == GLS_WRITER_OK) rc = glsWriterMakeRoom(w, GLSURFACE_CLIPPED_TEXT_HEAD_SIZE + GLSURFACE_UNIT_SIZE * count);
    if (rc != GLS_WRITER_OK) return rc;
    glsWriterPutClippedHead(w, clipX, clipY, clipWidth, clipHeight, textX, colour, fontSize, flags, count);
    glsWriterPutUtf8(w, utf8, length);
    return GLS_WRITER_OK;
}

/* Any byte, for terminators and tests of malformed streams. */
static inline int glsWriterRaw(GlsStreamWriter* w, uint8_t byte) {
    int rc = glsWriterCheck(w, NULL, 0);
    if (rc == GLS_WRITER_OK) rc = glsWriterMakeRoom(w, 1);
    if (rc != GLS_WRITER_OK) return rc;
    glsWriterPut8(w, byte);
    return GLS_WRITER_OK;
}

#endif
