/*
 * Decodes the command stream for StreamReader. next() looks up an opcode's fixed length, adds its
 * tail (the count read from the head times the point or code-unit size), checks the whole record
 * against the remaining length, and only then decodes it into the matching union member of Record.
 * A failed check records a StopReason, after which every call returns false.
 */
#include "stream/stream_reader.h"

namespace glsurface {

namespace {

// Fields start one byte past the opcode and step by 4, in struct order.
LineRecord decodeLine(const std::uint8_t* p) {
    return LineRecord{readF32(p + 1), readF32(p + 5), readF32(p + 9), readF32(p + 13), readI32(p + 17),
                      readF32(p + 21)};
}

RectangleRecord decodeRectangle(const std::uint8_t* p) {
    return RectangleRecord{readF32(p + 1),  readF32(p + 5),  readF32(p + 9), readF32(p + 13),
                           readI32(p + 17), readI32(p + 21), readF32(p + 25)};
}

PolygonRecord decodePolygon(const std::uint8_t* p) {
    // points stays a pointer into the stream; the coordinates are read only when x() or y() is
    // called.
    return PolygonRecord{readI32(p + 1), readU16(p + GLSURFACE_POLYGON_COUNT_AT), p + GLSURFACE_POLYGON_HEAD_SIZE};
}

TextBoxRecord decodeTextBox(const std::uint8_t* p) {
    TextBoxRecord r;
    r.x = readF32(p + 1);
    r.y = readF32(p + 5);
    r.width = readF32(p + 9);
    r.height = readF32(p + 13);
    r.colour = readI32(p + 17);
    r.fontSize = readF32(p + 21);
    // flags is the one-byte field at 25, so the count starts at 26.
    r.flags = p[25];
    r.text.count = readU16(p + GLSURFACE_TEXT_BOX_COUNT_AT);
    r.text.bytes = p + GLSURFACE_TEXT_BOX_HEAD_SIZE;
    return r;
}

ClippedTextRecord decodeClippedText(const std::uint8_t* p) {
    ClippedTextRecord r;
    r.clipX = readF32(p + 1);
    r.clipY = readF32(p + 5);
    r.clipWidth = readF32(p + 9);
    r.clipHeight = readF32(p + 13);
    r.textX = readF32(p + 17);
    r.colour = readI32(p + 21);
    r.fontSize = readF32(p + 25);
    // One more 4-byte field than a text box, so flags sits at 29 and the count at 30.
    r.flags = p[29];
    r.text.count = readU16(p + GLSURFACE_CLIPPED_TEXT_COUNT_AT);
    r.text.bytes = p + GLSURFACE_CLIPPED_TEXT_HEAD_SIZE;
    return r;
}

}  // namespace

RecordTail recordTail(std::uint8_t opcode) {
    switch (opcode) {
        case GLSURFACE_OP_POLYGON: return RecordTail{GLSURFACE_POLYGON_COUNT_AT, GLSURFACE_POINT_SIZE};
        case GLSURFACE_OP_TEXT_BOX: return RecordTail{GLSURFACE_TEXT_BOX_COUNT_AT, GLSURFACE_UNIT_SIZE};
        case GLSURFACE_OP_CLIPPED_TEXT: return RecordTail{GLSURFACE_CLIPPED_TEXT_COUNT_AT, GLSURFACE_UNIT_SIZE};
        default: return RecordTail{};
    }
}

// next() treats the 0 returned for an unknown byte as NotAnOpcode.
std::uint32_t fixedRecordLength(std::uint8_t opcode) {
    switch (opcode) {
        case GLSURFACE_OP_FLUSH: return GLSURFACE_FLUSH_SIZE;
        case GLSURFACE_OP_LINE: return GLSURFACE_LINE_SIZE;
        case GLSURFACE_OP_RECTANGLE: return GLSURFACE_RECTANGLE_SIZE;
        case GLSURFACE_OP_POLYGON: return GLSURFACE_POLYGON_HEAD_SIZE;
        case GLSURFACE_OP_TEXT_BOX: return GLSURFACE_TEXT_BOX_HEAD_SIZE;
        case GLSURFACE_OP_CLIPPED_TEXT: return GLSURFACE_CLIPPED_TEXT_HEAD_SIZE;
        default: return 0;
    }
}

// With a null stream the length becomes 0, so the first next() stops with End without reading the
// pointer.
StreamReader::StreamReader(const std::uint8_t* stream, std::uint64_t length)
    : stream_(stream), length_(stream ? length : 0) {}

bool StreamReader::stopTruncated(std::uint64_t needed, std::int32_t count) {
    stop_ = StopReason::Truncated;
    bytesNeeded_ = needed;
    cutCount_ = count;
    return false;
}

// The opcode gives the fixed length, the tail's count (if any) the rest;
// nothing is decoded until the whole record is known to lie within the length.
bool StreamReader::next(Record& record) {
    // offset_ is not advanced on any stop, so after a failure it still points at the failing
    // record's opcode.
    if (stop_ != StopReason::None) return false;
    if (offset_ >= length_) {
        stop_ = StopReason::End;
        return false;
    }
    const std::uint8_t* p = stream_ + offset_;
    const std::uint64_t remaining = length_ - offset_;
    const std::uint32_t fixed = fixedRecordLength(p[0]);
    if (fixed == 0) {
        stop_ = StopReason::NotAnOpcode;
        return false;
    }
    // The count cannot be read yet, so the cut count is -1 and the bytes needed are only the fixed
    // part.
    if (fixed > remaining) return stopTruncated(fixed, -1);
    std::uint64_t total = fixed;
    const RecordTail tail = recordTail(p[0]);
    if (tail.elementSize != 0) {
        const std::uint16_t count = readU16(p + tail.countAt);
        // Polygon with count 3: a 7-byte head plus 3 × 8 gives 31 bytes; with 20 remaining, the
        // walk stops Truncated needing 31, count 3.
        total += std::uint64_t{tail.elementSize} * count;
        if (total > remaining) return stopTruncated(total, count);
    }
    // A nonzero fixed length means p[0] is one of these six opcodes.
    switch (static_cast<Opcode>(p[0])) {
        case Opcode::Flush: break;
        case Opcode::Line: record.line = decodeLine(p); break;
        case Opcode::Rectangle: record.rectangle = decodeRectangle(p); break;
        case Opcode::Polygon: record.polygon = decodePolygon(p); break;
        case Opcode::TextBox: record.textBox = decodeTextBox(p); break;
        case Opcode::ClippedText: record.clippedText = decodeClippedText(p); break;
    }
    // On a false return these fields and the union are left as they were.
    record.opcode = static_cast<Opcode>(p[0]);
    record.offset = offset_;
    record.length = total;
    offset_ += total;
    return true;
}

}  // namespace glsurface
