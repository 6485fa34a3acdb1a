/* glsurface: the byte layout of the command stream (opcodes, record sizes,
 * where each count lies, the size of what it counts), the flag bits of the
 * two text records, the "none" colour and the insets of a text box, shared by
 * the stream writers, the library and the tools. C and C++.
 *
 * Records lie end to end, little-endian, unaligned, each opening with its
 * opcode byte. A record's fixed part (its size below, opcode included) is
 * followed, for a polygon, by `count` points and, for the two texts, by
 * `count` UTF-16 code units; the count is a uint16 at the offset below. */
#ifndef GLSURFACE_STREAM_FORMAT_H
#define GLSURFACE_STREAM_FORMAT_H

/* Opcodes. */
#define GLSURFACE_OP_FLUSH 'F'        /* draws everything batched so far */
#define GLSURFACE_OP_LINE 'L'         /* f32 x1 y1 x2 y2, i32 colour, f32 width */
#define GLSURFACE_OP_RECTANGLE 'R'    /* f32 x y width height, i32 fill border, f32 borderWidth */
#define GLSURFACE_OP_POLYGON 'P'      /* i32 colour, u16 count, count * (f32 x, y) */
#define GLSURFACE_OP_TEXT_BOX 'T'     /* f32 x y width height, i32 colour, f32 fontSize, u8 flags, u16 count, units */
#define GLSURFACE_OP_CLIPPED_TEXT 'X' /* f32 clipX clipY clipWidth clipHeight textX, i32 colour, f32 fontSize,
                                         u8 flags, u16 count, units */

/* Bytes of each record's fixed part, opcode included. */
#define GLSURFACE_FLUSH_SIZE 1
#define GLSURFACE_LINE_SIZE 25
#define GLSURFACE_RECTANGLE_SIZE 29
#define GLSURFACE_POLYGON_HEAD_SIZE 7
#define GLSURFACE_TEXT_BOX_HEAD_SIZE 28
#define GLSURFACE_CLIPPED_TEXT_HEAD_SIZE 32

/* Byte offset of the uint16 count from the opcode (the last field of the fixed part). */
#define GLSURFACE_POLYGON_COUNT_AT 5
#define GLSURFACE_TEXT_BOX_COUNT_AT 26
#define GLSURFACE_CLIPPED_TEXT_COUNT_AT 30

/* Bytes of what a count counts, and the most one record holds. */
#define GLSURFACE_POINT_SIZE 8 /* f32 x, f32 y */
#define GLSURFACE_UNIT_SIZE 2  /* one UTF-16 code unit */
#define GLSURFACE_MAX_COUNT 65535u

#define GLSURFACE_TEXT_BOLD 0x01    /* bold weight */
#define GLSURFACE_TEXT_CENTRED 0x02 /* centred in its box (text box only) */
#define GLSURFACE_TEXT_SHAPED 0x04  /* shaped: surrogate pairs, bidirectional order, joining, clusters (both texts) */
#define GLSURFACE_NO_COLOUR (-1)    /* no fill or no border (rectangles) */

/* The insets of a text box that is not centred, as fractions of its font
 * size: its text starts 5/13 of the size right of the box's left edge and
 * may run to 4/13 of it before the right edge (shortened with an ellipsis
 * past that). A host right-aligns a text of measured width w (gpu_measure_text)
 * at `right` with a box starting at right - size * (RIGHT + LEFT) - w. */
#define GLSURFACE_TEXT_LEFT_INSET (5.0f / 13.0f)
#define GLSURFACE_TEXT_RIGHT_INSET (4.0f / 13.0f)

#ifdef __cplusplus
#include <cstdint>
namespace glsurface {
constexpr std::uint8_t kTextBold = GLSURFACE_TEXT_BOLD;
constexpr std::uint8_t kTextCentred = GLSURFACE_TEXT_CENTRED;
constexpr std::uint8_t kTextShaped = GLSURFACE_TEXT_SHAPED;
constexpr std::int32_t kNoColour = GLSURFACE_NO_COLOUR;
constexpr float kTextLeftInset = GLSURFACE_TEXT_LEFT_INSET;
constexpr float kTextRightInset = GLSURFACE_TEXT_RIGHT_INSET;
}  // namespace glsurface
#endif

#endif
