#include "stream/stream_reader.h"

namespace glsurface {

namespace {

LineRecord decodeLine(const std::uint8_t* p) {
    return LineRecord{readF32(p + 1), readF32(p + 5), readF32(p + 9), readF32(p + 13), readI32(p + 17),
                      readF32(p + 21)};
}

RectangleRecord decodeRectangle(const std::uint8_t* p) {
    return RectangleRecord{readF32(p + 1),  readF32(p + 5),  readF32(p + 9), readF32(p + 13),
                           readI32(p + 17), readI32(p + 21), readF32(p + 25)};
}

PolygonRecord decodePolygon(const std::uint8_t* p) {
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

}  // namespace

std::uint32_t fixedRecordLength(std::uint8_t opcode) {
    switch (opcode) {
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

// One switch per record: the opcode gives the fixed length, the tail's count
// (if any) the rest; nothing is decoded until the whole record is known to lie
// within the length.
bool StreamReader::next(Record& record) {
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
    if (fixed > remaining) {
        stop_ = StopReason::Truncated;
        return false;
    }
    std::uint64_t total = fixed;
    switch (static_cast<Opcode>(p[0])) {
        case Opcode::Flush: break;
        case Opcode::Line: record.line = decodeLine(p); break;
        case Opcode::Rectangle: record.rectangle = decodeRectangle(p); break;
        case Opcode::Polygon:
            record.polygon = decodePolygon(p);
            total += 8u * std::uint64_t{record.polygon.count};
            break;
        case Opcode::TextBox:
            record.textBox = decodeTextBox(p);
            total += 2u * std::uint64_t{record.textBox.text.count};
            break;
        case Opcode::ClippedText:
            record.clippedText = decodeClippedText(p);
            total += 2u * std::uint64_t{record.clippedText.text.count};
            break;
    }
    if (total > remaining) {
        stop_ = StopReason::Truncated;
        return false;
    }
    record.opcode = static_cast<Opcode>(p[0]);
    record.offset = offset_;
    record.length = total;
    offset_ += total;
    return true;
}

}  // namespace glsurface
