// Reads the text form written by dump_format back into records, so a dump can
// be checked against its stream and edited streams can be written by hand.
#pragma once

#include <string>

#include "glsurface/stream_writer.hpp"

namespace glsurface::tools {

enum class DumpLine {
    Record,  // a record was appended to the writer
    End,     // the last line of a dump ("<offset> end" or "<offset> stop: ...")
    Error,   // not a line of a dump; `error` says why
};

// Parses one line of a dump and appends its record to `writer`.
DumpLine parseDumpLine(const std::string& line, StreamWriter& writer, std::string& error);

}  // namespace glsurface::tools
