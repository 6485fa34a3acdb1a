// The six records of the command stream as the reader hands them out, and
// the little-endian reads they are decoded with. Records lie end to end,
// little-endian, unaligned, each opening with an opcode byte.
#pragma once

#include <cstdint>
#include <cstring>

#include "glsurface/stream_format.h"  // kTextBold, kTextCentred

namespace glsurface {

enum class Opcode : std::uint8_t {
    Flush = 'F',
    Line = 'L',
    Rectangle = 'R',
    Polygon = 'P',
    TextBox = 'T',
    ClippedText = 'X',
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
    std::uint16_t at(std::uint32_t i) const { return readU16(bytes + 2 * i); }
    void copyTo(std::uint16_t* out) const { if (count) std::memcpy(out, bytes, 2u * count); }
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
    float x(std::uint32_t i) const { return readF32(points + 8 * i); }
    float y(std::uint32_t i) const { return readF32(points + 8 * i + 4); }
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
