// Reads the text form written by dump_format back into records, so that a
// stream can be dumped, edited by hand and assembled again. Strict: each
// field of a record exactly once (in any order), numbers and colours only in
// the forms the dump writes, texts only as valid UTF-8 and the dump's
// escapes. A line that is not so is refused with the column of the first
// byte in the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "glsurface/stream_writer.hpp"

namespace glsurface::tools {

enum class DumpLine {
    Record,  // a record was appended to the writer
    End,     // "<offset> end": the last line of a dump of a whole stream
    Stop,    // "<offset> stop: <why>": the last line of a dump of a stream that ends early
    Error,   // not a line of a dump; the problem says where and why
};

// Where and why a text is refused.
struct TextProblem {
    std::size_t line = 0;    // 1-based; 0 from parseDumpLine
    std::size_t column = 0;  // 1-based, counted in bytes
    std::string message;
};

// Parses one line (without its newline) and appends its record to `writer`;
// on error nothing is appended.
DumpLine parseDumpLine(std::string_view line, StreamWriter& writer, TextProblem& problem);

struct AssembledDump {
    std::uint64_t records = 0;
    // The text ends with a stop line: the dumped stream went on past its last
    // record with bytes the text does not hold, and the result leaves them out.
    bool endedEarly = false;
};

// Parses a whole dump: lines split at '\n' (the last one may lack it). An end
// or stop line, when there is one, must be the last line. The offsets that
// open the lines are not checked against the bytes, so records can be added,
// removed or resized by hand. On error the writer may hold the records of
// the lines before.
bool assembleDump(std::string_view text, StreamWriter& writer, AssembledDump& result, TextProblem& problem);

}  // namespace glsurface::tools
