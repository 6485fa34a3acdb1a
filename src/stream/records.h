// The six records of the command stream as the reader hands them out, and
// the little-endian reads they are decoded with. Records lie end to end,
// little-endian, unaligned, each opening with an opcode byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "glsurface/stream_format.h"  // opcodes, record sizes, count offsets; kTextBold, kTextCentred

namespace glsurface {

enum class Opcode : std::uint8_t {
    Flush = GLSURFACE_OP_FLUSH,
    Line = GLSURFACE_OP_LINE,
    Rectangle = GLSURFACE_OP_RECTANGLE,
    Polygon = GLSURFACE_OP_POLYGON,
    TextBox = GLSURFACE_OP_TEXT_BOX,
    ClippedText = GLSURFACE_OP_CLIPPED_TEXT,
};

// Little-endian unaligned reads (the hosts we build for are little-endian).
inline float readF32(const std::uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
inline std::int32_t readI32(const std::uint8_t* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline std::uint16_t readU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// A run of UTF-16 code units inside the stream (unaligned).
struct TextRun {
    const std::uint8_t* bytes = nullptr;
    std::uint16_t count = 0;
    std::uint16_t at(std::uint32_t i) const { return readU16(bytes + GLSURFACE_UNIT_SIZE * i); }
    void copyTo(std::uint16_t* out) const { if (count) std::memcpy(out, bytes, std::size_t{GLSURFACE_UNIT_SIZE} * count); }
};

struct LineRecord {
    float x1, y1, x2, y2;
    std::int32_t colour;
    float lineWidth;
};

struct RectangleRecord {
    float x, y, width, height;
    std::int32_t fillColour;    // negative: no fill
    std::int32_t borderColour;  // negative: no border
    float borderWidth;
};

struct PolygonRecord {
    std::int32_t colour;
    std::uint16_t count;
    const std::uint8_t* points;  // count pairs of float32 x, y
    float x(std::uint32_t i) const { return readF32(points + GLSURFACE_POINT_SIZE * i); }
    float y(std::uint32_t i) const { return readF32(points + GLSURFACE_POINT_SIZE * i + 4); }
};

struct TextBoxRecord {
    float x, y, width, height;
    std::int32_t colour;
    float fontSize;
    std::uint8_t flags;  // kTextBold, kTextCentred
    TextRun text;
};

struct ClippedTextRecord {
    float clipX, clipY, clipWidth, clipHeight;
    float textX;
    std::int32_t colour;
    float fontSize;
    std::uint8_t flags;  // kTextBold
    TextRun text;
};

// The fields of each record lie in the stream in the order of its struct,
// after the opcode byte, each as wide as in the struct (4 bytes, flags 1,
// counts 2); the public sizes and count offsets must say the same.
constexpr std::size_t kOpcodeSize = 1;
static_assert(kOpcodeSize == GLSURFACE_FLUSH_SIZE, "a flush is its opcode alone");
static_assert(kOpcodeSize + sizeof(LineRecord) == GLSURFACE_LINE_SIZE, "line: six 4-byte fields");
static_assert(kOpcodeSize + sizeof(RectangleRecord) == GLSURFACE_RECTANGLE_SIZE, "rectangle: seven 4-byte fields");
static_assert(kOpcodeSize + offsetof(PolygonRecord, count) == GLSURFACE_POLYGON_COUNT_AT, "polygon: colour, count");
static_assert(GLSURFACE_POLYGON_COUNT_AT + sizeof(std::uint16_t) == GLSURFACE_POLYGON_HEAD_SIZE, "count ends the head");
static_assert(kOpcodeSize + offsetof(TextBoxRecord, flags) + sizeof(std::uint8_t) == GLSURFACE_TEXT_BOX_COUNT_AT,
              "text box: six 4-byte fields, flags, count");
static_assert(GLSURFACE_TEXT_BOX_COUNT_AT + sizeof(std::uint16_t) == GLSURFACE_TEXT_BOX_HEAD_SIZE,
              "count ends the head");
static_assert(kOpcodeSize + offsetof(ClippedTextRecord, flags) + sizeof(std::uint8_t) ==
                  GLSURFACE_CLIPPED_TEXT_COUNT_AT,
              "clipped text: seven 4-byte fields, flags, count");
static_assert(GLSURFACE_CLIPPED_TEXT_COUNT_AT + sizeof(std::uint16_t) == GLSURFACE_CLIPPED_TEXT_HEAD_SIZE,
              "count ends the head");
static_assert(GLSURFACE_POINT_SIZE == 2 * sizeof(float), "a point is x, y");
static_assert(GLSURFACE_UNIT_SIZE == sizeof(std::uint16_t), "a code unit is 16 bits");
static_assert(GLSURFACE_MAX_COUNT == 0xFFFFu, "a count is a uint16");

// One decoded record; only the member of its opcode is meaningful.
struct Record {
    Opcode opcode = Opcode::Flush;
    std::uint64_t offset = 0;  // byte offset of the opcode
    std::uint64_t length = 0;  // whole record length in bytes
    union {
        LineRecord line;
        RectangleRecord rectangle;
        PolygonRecord polygon;
        TextBoxRecord textBox;
        ClippedTextRecord clippedText;
    };
    Record() : line{} {}
};

}  // namespace glsurface
