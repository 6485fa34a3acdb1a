// Walks arbitrary bytes with the stream reader: every record must lie inside
// the input, the records must tile the input from offset 0 up to where the
// walk stopped, and every field and tail element of a record must be
// readable. When the tools are there, the dump's text form of every record
// must parse back into exactly the record's bytes, the whole dump must
// assemble back into the stream up to its stop, and the input read as the
// text of a dump must not upset the parser.
#include <cstddef>
#include <cstdint>
#include <string>

#include "stream/stream_reader.h"
#if GLSURFACE_FUZZ_DUMP
#include <cstring>
#include <sstream>
#include <string_view>

#include "glsurface/stream_writer.hpp"
#include "tools/dump_format.h"
#include "tools/dump_parse.h"
#endif

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Touches every element of a record's tail so an overread shows up.
std::uint32_t touch(const glsurface::Record& r) {
    using glsurface::Opcode;
    std::uint32_t sum = 0;
    switch (r.opcode) {
        case Opcode::Polygon:
            for (std::uint32_t i = 0; i < r.polygon.count; ++i)
                sum += static_cast<std::uint32_t>(r.polygon.x(i) != r.polygon.y(i));
            break;
        case Opcode::TextBox:
            for (std::uint32_t i = 0; i < r.textBox.text.count; ++i) sum += r.textBox.text.at(i);
            break;
        case Opcode::ClippedText:
            for (std::uint32_t i = 0; i < r.clippedText.text.count; ++i) sum += r.clippedText.text.at(i);
            break;
        default: break;
    }
    return sum;
}

#if GLSURFACE_FUZZ_DUMP
// The text form of a record reads back as the same bytes.
void checkRoundTrip(const std::uint8_t* data, const glsurface::Record& record) {
    glsurface::StreamWriter writer;
    glsurface::tools::TextProblem problem;
    const std::string line = glsurface::tools::formatRecord(record);
    check(glsurface::tools::parseDumpLine(line, writer, problem) == glsurface::tools::DumpLine::Record);
    check(writer.bytes().size() == record.length);
    check(std::memcmp(writer.data(), data + record.offset, record.length) == 0);
}

void checkDump(const std::uint8_t* data, std::size_t size, std::uint64_t records, std::uint64_t stop) {
    std::ostringstream out;
    const glsurface::tools::DumpSummary summary = glsurface::tools::dumpStream(data, size, out);
    check(summary.records == records && summary.stopOffset == stop);
    // The whole dump assembles back into the bytes up to where the walk stopped.
    glsurface::StreamWriter writer;
    glsurface::tools::AssembledDump result;
    glsurface::tools::TextProblem problem;
    check(glsurface::tools::assembleDump(out.str(), writer, result, problem));
    check(result.records == records && result.endedEarly == !summary.complete());
    check(writer.bytes().size() == stop && (stop == 0 || std::memcmp(writer.data(), data, stop) == 0));
    // Any bytes as the text of a dump: records, an end line or an error at a
    // place inside the text, never a crash.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    glsurface::StreamWriter any;
    if (!glsurface::tools::assembleDump(text, any, result, problem)) check(problem.line >= 1 && problem.column >= 1);
    (void)glsurface::tools::parseDumpLine(text, any, problem);
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    glsurface::StreamReader reader(data, size);
    glsurface::Record record;
    std::uint64_t expected = 0;
    std::uint64_t records = 0;
    volatile std::uint32_t sink = 0;
    while (reader.next(record)) {
        check(record.offset == expected);
        check(record.length >= 1 && record.offset + record.length <= size);
        check(data[record.offset] == static_cast<std::uint8_t>(record.opcode));
        sink = sink + touch(record);
#if GLSURFACE_FUZZ_DUMP
        checkRoundTrip(data, record);
#endif
        expected += record.length;
        ++records;
    }
    (void)records;
    check(reader.offset() == expected);
    switch (reader.stopReason()) {
        case glsurface::StopReason::End: check(expected >= size); break;
        case glsurface::StopReason::NotAnOpcode:
            check(expected < size && glsurface::fixedRecordLength(data[expected]) == 0);
            break;
        case glsurface::StopReason::Truncated:
            check(expected < size && reader.bytesNeeded() > size - expected);
            break;
        case glsurface::StopReason::None: check(false); break;
    }
#if GLSURFACE_FUZZ_DUMP
    checkDump(data, size, records, expected);
#endif
    return 0;
}
