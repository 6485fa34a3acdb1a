/*
 * Splits a byte stream into command records. Each record starts with an opcode byte that fixes the
 * length of its fixed part. Polygon and text records add a tail of count elements, where the count
 * is a uint16 stored in the fixed part. StreamReader::next checks both lengths against the bytes
 * left before decoding. It advances by the full record length and stops for good at the end, at an
 * unknown byte or at a truncated record. Decoded records point into the stream for their tails, so
 * the stream must outlive them.
 */
#include "commands/stream_reader.h"

namespace glsurface {

namespace {

// Bytes per element of a record's tail, and where its uint16 count sits.
struct TailLayout {
    std::uint32_t countOffset = 0;
    std::uint32_t unitSize = 0;  // 0: the record has no tail
};

TailLayout tailLayout(Opcode opcode) {
    switch (opcode) {
        // Polygon points are 8 bytes each (two floats), with the count at byte 5.
        case Opcode::Polygon: return {5, 8};
        // Text tails are 2-byte code units; the count sits just before the tail.
        case Opcode::TextBox: return {26, 2};
        case Opcode::ClippedText: return {30, 2};
        default: return {};
    }
}

LineRecord decodeLine(const std::uint8_t* p) {
    // Fields at byte offsets 1 to 24 after the opcode, matching a fixed length of 25.
    return LineRecord{readF32(p + 1), readF32(p + 5), readF32(p + 9), readF32(p + 13), readI32(p + 17),
                      readF32(p + 21)};
}

RectangleRecord decodeRectangle(const std::uint8_t* p) {
    return RectangleRecord{readF32(p + 1),  readF32(p + 5),  readF32(p + 9), readF32(p + 13),
                           readI32(p + 17), readI32(p + 21), readF32(p + 25)};
}

PolygonRecord decodePolygon(const std::uint8_t* p) {
    // The points start right after the count, at byte 7.
    return PolygonRecord{readI32(p + 1), readU16(p + 5), p + 7};
}

TextBoxRecord decodeTextBox(const std::uint8_t* p) {
    TextBoxRecord r;
    r.x = readF32(p + 1);
    r.y = readF32(p + 5);
    r.width = readF32(p + 9);
    r.height = readF32(p + 13);
    r.colour = readI32(p + 17);
    r.fontSize = readF32(p + 21);
    // A single flags byte sits between the font size and the count.
    r.flags = p[25];
    r.text.count = readU16(p + 26);
    r.text.bytes = p + 28;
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
    r.flags = p[29];
    r.text.count = readU16(p + 30);
    r.text.bytes = p + 32;
    return r;
}

void decode(const std::uint8_t* p, Record& record) {
    switch (record.opcode) {
        case Opcode::Flush: break;
        case Opcode::Line: record.line = decodeLine(p); break;
        case Opcode::Rectangle: record.rectangle = decodeRectangle(p); break;
        case Opcode::Polygon: record.polygon = decodePolygon(p); break;
        case Opcode::TextBox: record.textBox = decodeTextBox(p); break;
        case Opcode::ClippedText: record.clippedText = decodeClippedText(p); break;
    }
}

}  // namespace

std::uint32_t fixedRecordLength(std::uint8_t opcode) {
    switch (opcode) {
        // Unknown bytes give 0, which next treats as the end of valid data.
        case 'F': return 1;
        case 'L': return 25;
        case 'R': return 29;
        case 'P': return 7;
        case 'T': return 28;
        case 'X': return 32;
        default: return 0;
    }
}

StreamReader::StreamReader(const std::uint8_t* stream, std::uint64_t length)
    : stream_(stream), length_(stream ? length : 0) {}

bool StreamReader::next(Record& record) {
    // Once stopped, every later call returns false without reading.
    if (stop_ != StopReason::None) return false;
    if (offset_ >= length_) {
        stop_ = StopReason::End;
        return false;
    }
    const std::uint8_t* p = stream_ + offset_;
    const std::uint32_t fixed = fixedRecordLength(p[0]);
    if (fixed == 0) {
        stop_ = StopReason::NotAnOpcode;
        return false;
    }
    const std::uint64_t remaining = length_ - offset_;
    // The fixed part is checked first because it holds the tail count that is read next.
    if (fixed > remaining) {
        stop_ = StopReason::Truncated;
        return false;
    }
    const Opcode opcode = static_cast<Opcode>(p[0]);
    const TailLayout tail = tailLayout(opcode);
    std::uint64_t total = fixed;
    // Widened to 64 bits before multiplying; e.g. a polygon with count 3 totals 7 + 3 * 8 = 31
    // bytes.
    if (tail.unitSize != 0) total += std::uint64_t{tail.unitSize} * readU16(p + tail.countOffset);
    // A tail running past the end stops the reader without decoding the record.
    if (total > remaining) {
        stop_ = StopReason::Truncated;
        return false;
    }
    record.opcode = opcode;
    record.offset = offset_;
    record.length = total;
    decode(p, record);
    // Moves past the tail too, onto the next opcode byte.
    offset_ += total;
    return true;
}

}  // namespace glsurface
