// The one place that knows the byte layout of the command stream: records
// laid end to end, little-endian, unaligned, each opening with an opcode
// byte. Every read is checked against the host's length; a record that would
// run past it ends the walk like a byte that is not an opcode.
#pragma once

#include <cstdint>
#include <cstring>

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
    std::uint8_t flags;  // bit 0 bold, bit 1 centred
    TextRun text;
};

struct ClippedTextRecord {
    float clipX, clipY, clipWidth, clipHeight;
    float textX;
    std::int32_t colour;
    float fontSize;
    std::uint8_t flags;  // bit 0 bold
    TextRun text;
};

enum class StopReason {
    None,         // still walking
    End,          // offset reached the length
    NotAnOpcode,  // a byte that is not an opcode
    Truncated,    // a record that does not fit in the remaining length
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

// Walks a stream record by record. next() returns false when the walk ends;
// stopReason() and offset() then say why and where.
class StreamReader {
public:
    StreamReader(const std::uint8_t* stream, std::uint64_t length);
    bool next(Record& record);
    StopReason stopReason() const { return stop_; }
    std::uint64_t offset() const { return offset_; }

private:
    const std::uint8_t* stream_;
    std::uint64_t length_;
    std::uint64_t offset_ = 0;
    StopReason stop_ = StopReason::None;
};

// Fixed length of a record before its tail, 0 for a byte that is not an opcode.
std::uint32_t fixedRecordLength(std::uint8_t opcode);

}  // namespace glsurface
