// The text form of a command stream: one line per record, starting with the
// record's byte offset and opcode letter, then its name and fields, and a last
// line that says where and why the walk ended. Lossless: parseDumpLine (in
// dump_parse.h) turns each record line back into the same bytes.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "stream/stream_reader.h"

namespace glsurface::tools {

// Shortest decimal text that reads back as the same float; "nan" for the
// default quiet NaN, "nan(0xXXXXXXXX)" with the bits for any other NaN.
std::string formatFloat(float v);

// "#RRGGBB" when bits 24 to 31 are clear, "0xXXXXXXXX" otherwise. With
// `signMeansNone` (rectangle fill and border) a negative value is "none", or
// "none(0xXXXXXXXX)" when it is not -1.
std::string formatColour(std::int32_t colour, bool signMeansNone);

// Double-quoted: printable ASCII as is (\" and \\ escaped); other printable
// code units as UTF-8; controls, surrogates, noncharacters and format
// characters as \uXXXX.
std::string formatText(const TextRun& text);

// The line of one record, without a newline.
std::string formatRecord(const Record& record);

// How a walk ended.
struct DumpSummary {
    std::uint64_t records = 0;
    std::uint64_t stopOffset = 0;
    StopReason reason = StopReason::End;
    std::uint64_t bytesNeeded = 0;  // a record cut short: what it needs (StreamReader::bytesNeeded)
    std::int32_t cutCount = -1;     // and its count when that was read (StreamReader::cutCount)
    bool complete() const { return reason == StopReason::End; }
};

// The summary of a reader's finished walk over `records` records.
DumpSummary walkSummary(const StreamReader& reader, std::uint64_t records);

// The line that ends a dump: "<offset> end" or "<offset> stop: <why>".
std::string formatStop(const std::uint8_t* stream, std::uint64_t length, const DumpSummary& summary);

// Prints every record and the stop line.
DumpSummary dumpStream(const std::uint8_t* stream, std::uint64_t length, std::ostream& out);

// Why a walk stopped early, as one phrase: "byte 0x66 is not an opcode",
// "truncated T record with count 16: needs 60 bytes, 20 left" (the reader's
// bytesNeeded). Empty when it did not.
std::string describeStop(const std::uint8_t* stream, std::uint64_t length, const DumpSummary& stop);

}  // namespace glsurface::tools
