/*
 * Turns a command stream into text: dumpStream drives a StreamReader over the bytes, formatRecord
 * turns each decoded Record into one line through a per-opcode helper that joins fields as "
 * name=value", and walkSummary with formatStop write where and why the reader stopped. The float,
 * colour and text formatters spell out NaN bits, high colour bits and awkward code units instead
 * of normalising them, so each value reads back to the same bits. No state is shared between
 * calls.
 */
#include "dump_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/colour.h"

namespace glsurface::tools {

namespace {

// Copying the bytes reads the float's bit pattern without breaking aliasing rules; formatFloat
// uses it to tell the default quiet NaN from all other NaNs.
std::uint32_t floatBits(float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    return u;
}

std::string hex32(std::uint32_t v) {
    char b[16];
    std::snprintf(b, sizeof b, "0x%08X", static_cast<unsigned>(v));
    return b;
}

std::string decimal(std::uint64_t v) {
    char b[32];
    std::snprintf(b, sizeof b, "%llu", static_cast<unsigned long long>(v));
    return b;
}

// Code units shown as \uXXXX: C0 and C1 controls, DEL, surrogates, format and
// separator characters that would make the line ambiguous, noncharacters.
bool needsEscape(std::uint16_t u) {
    if (u < 0x20 || (u >= 0x7F && u <= 0xA0) || u == 0xAD) return true;
    if (u >= 0xD800 && u <= 0xDFFF) return true;
    if ((u >= 0x2000 && u <= 0x200F) || (u >= 0x2028 && u <= 0x202F) || (u >= 0x205F && u <= 0x206F)) return true;
    if (u == 0xFEFF || (u >= 0xFDD0 && u <= 0xFDEF) || u >= 0xFFF0) return true;
    return false;
}

void appendUtf8(std::string& out, std::uint16_t u) {
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// Hex; a shaped text (bit 2) is named too, since it is laid out by other
// rules than the plain one.
std::string flags(std::uint8_t f) {
    char b[8];
    std::snprintf(b, sizeof b, "0x%02X", static_cast<unsigned>(f));
    // The parser accepts "(shaped)" after the digits only when this bit is set, so a written name
    // always reads back.
    return (f & kTextShaped) ? std::string(b) + "(shaped)" : std::string(b);
}

// The leading space makes each field one single-space-separated key=value pair, which is what the
// parser's one-space rule requires.
std::string field(const char* name, const std::string& value) { return std::string(" ") + name + "=" + value; }

std::string line(const LineRecord& r) {
    return "line" + field("x1", formatFloat(r.x1)) + field("y1", formatFloat(r.y1)) + field("x2", formatFloat(r.x2)) +
           field("y2", formatFloat(r.y2)) + field("colour", formatColour(r.colour, false)) +
           field("lineWidth", formatFloat(r.lineWidth));
}

std::string rectangle(const RectangleRecord& r) {
    return "rectangle" + field("x", formatFloat(r.x)) + field("y", formatFloat(r.y)) +
           field("width", formatFloat(r.width)) + field("height", formatFloat(r.height)) +
           field("fill", formatColour(r.fillColour, true)) + field("border", formatColour(r.borderColour, true)) +
           field("borderWidth", formatFloat(r.borderWidth));
}

std::string polygon(const PolygonRecord& r) {
    // points= is followed by count pairs separated by single spaces; with count 0 the line ends at
    // "points=", which the parser reads as no pairs.
    std::string s = "polygon" + field("colour", formatColour(r.colour, false)) + field("count", decimal(r.count)) +
                    " points=";
    for (std::uint32_t i = 0; i < r.count; ++i) {
        if (i) s += ' ';
        s += "(" + formatFloat(r.x(i)) + "," + formatFloat(r.y(i)) + ")";
    }
    return s;
}

std::string textBox(const TextBoxRecord& r) {
    return "textBox" + field("x", formatFloat(r.x)) + field("y", formatFloat(r.y)) +
           field("width", formatFloat(r.width)) + field("height", formatFloat(r.height)) +
           field("colour", formatColour(r.colour, false)) + field("fontSize", formatFloat(r.fontSize)) +
           field("flags", flags(r.flags)) + field("count", decimal(r.text.count)) + field("text", formatText(r.text));
}

std::string clippedText(const ClippedTextRecord& r) {
    return "clippedText" + field("clipX", formatFloat(r.clipX)) + field("clipY", formatFloat(r.clipY)) +
           field("clipWidth", formatFloat(r.clipWidth)) + field("clipHeight", formatFloat(r.clipHeight)) +
           field("textX", formatFloat(r.textX)) + field("colour", formatColour(r.colour, false)) +
           field("fontSize", formatFloat(r.fontSize)) + field("flags", flags(r.flags)) +
           field("count", decimal(r.text.count)) + field("text", formatText(r.text));
}

}  // namespace

std::string formatFloat(float v) {
    // The bits 0x7FC00000 are written as bare "nan", which the parser turns back into those bits;
    // any other NaN, for example 0xFFC00000, keeps its bits as nan(0xFFC00000).
    if (std::isnan(v)) return floatBits(v) == 0x7FC00000u ? "nan" : "nan(" + hex32(floatBits(v)) + ")";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char b[48];
    const auto result = std::to_chars(b, b + sizeof b, v);  // shortest form that reads back as v
    return std::string(b, result.ptr);
}

std::string formatColour(std::int32_t colour, bool signMeansNone) {
    const std::uint32_t u = static_cast<std::uint32_t>(colour);
    // A colour that hasColour rejects is "none" only when it equals kNoColour; other such values
    // keep their bits in none(...) so the same int comes back.
    if (signMeansNone && !hasColour(colour)) return colour == kNoColour ? "none" : "none(" + hex32(u) + ")";
    // Any bit in 24..31 cannot fit #RRGGBB, so the value is written in full, for example
    // 0x80FF0000; a negative colour outside the none case also lands here, since the cast makes it
    // at least 0x80000000.
    if (u > 0xFFFFFFu) return hex32(u);
    char b[16];
    std::snprintf(b, sizeof b, "#%06X", static_cast<unsigned>(u));
    return b;
}

std::string formatText(const TextRun& text) {
    std::string out = "\"";
    for (std::uint32_t i = 0; i < text.count; ++i) {
        const std::uint16_t u = text.at(i);
        // Quote and backslash come first because both are printable ASCII and would otherwise go
        // out raw and end the quoted text early.
        if (u == '"' || u == '\\') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (needsEscape(u)) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04X", static_cast<unsigned>(u));
            out += b;
        } else {
            appendUtf8(out, u);
        }
    }
    return out + "\"";
}

std::string formatRecord(const Record& r) {
    // The opcode's value is printed as a character, so a line record at offset 12 starts "12 ",
    // its opcode letter, a space and "line".
    std::string head = decimal(r.offset) + " " + static_cast<char>(r.opcode) + " ";
    switch (r.opcode) {
        case Opcode::Flush: return head + "flush";
        case Opcode::Line: return head + line(r.line);
        case Opcode::Rectangle: return head + rectangle(r.rectangle);
        case Opcode::Polygon: return head + polygon(r.polygon);
        case Opcode::TextBox: return head + textBox(r.textBox);
        case Opcode::ClippedText: return head + clippedText(r.clippedText);
    }
    return head;
}

std::string describeStop(const std::uint8_t* stream, std::uint64_t length, const DumpSummary& stop) {
    const std::uint64_t offset = stop.stopOffset;
    // Both branches check offset < length before reading stream[offset], so a stop at or past the
    // end reads no byte.
    if (stop.reason == StopReason::NotAnOpcode && offset < length) {
        char b[64];
        std::snprintf(b, sizeof b, "byte 0x%02X is not an opcode", static_cast<unsigned>(stream[offset]));
        return b;
    }
    if (stop.reason != StopReason::Truncated || offset >= length) return "";
    // cutCount stays negative when the reader stopped before reading the count; the phrase then
    // leaves out "with count".
    const std::string what = stop.cutCount >= 0 ? " with count " + decimal(static_cast<std::uint64_t>(stop.cutCount)) : "";
    return std::string("truncated ") + static_cast<char>(stream[offset]) + " record" + what + ": needs " +
           decimal(stop.bytesNeeded) + " bytes, " + decimal(length - offset) + " left";
}

DumpSummary walkSummary(const StreamReader& reader, std::uint64_t records) {
    DumpSummary summary;
    summary.records = records;
    summary.stopOffset = reader.offset();
    summary.reason = reader.stopReason();
    summary.bytesNeeded = reader.bytesNeeded();
    summary.cutCount = reader.cutCount();
    return summary;
}

std::string formatStop(const std::uint8_t* stream, std::uint64_t length, const DumpSummary& summary) {
    // Every reason other than End gets "stop: " and the phrase, even an empty one; the parser
    // checks only the "stop: " prefix.
    if (summary.complete()) return decimal(summary.stopOffset) + " end";
    return decimal(summary.stopOffset) + " stop: " + describeStop(stream, length, summary);
}

DumpSummary dumpStream(const std::uint8_t* stream, std::uint64_t length, std::ostream& out) {
    StreamReader reader(stream, length);
    Record record;
    std::uint64_t records = 0;
    // next returns false for a clean end and for an error alike; the stop line is written in both
    // cases.
    while (reader.next(record)) {
        out << formatRecord(record) << '\n';
        ++records;
    }
    const DumpSummary summary = walkSummary(reader, records);
    out << formatStop(stream, length, summary) << '\n';
    return summary;
}

}  // namespace glsurface::tools
