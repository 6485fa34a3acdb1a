// Walks arbitrary bytes with the stream reader (and, when the tools have it,
// the dump formatter): every record must lie inside the input, the records
// must tile the input from offset 0 up to where the walk stopped, and every
// field and tail element of a record must be readable.
#include <cstddef>
#include <cstdint>
#include <string>

#include "commands/stream_reader.h"
#if GLSURFACE_FUZZ_DUMP
#include "tools/dump_format.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    glsurface::StreamReader reader(data, size);
    glsurface::Record record;
    std::uint64_t expected = 0;
    volatile std::uint32_t sink = 0;
    while (reader.next(record)) {
        check(record.offset == expected);
        check(record.length >= 1 && record.offset + record.length <= size);
        check(data[record.offset] == static_cast<std::uint8_t>(record.opcode));
        sink = sink + touch(record);
        expected += record.length;
    }
    check(reader.offset() == expected);
    switch (reader.stopReason()) {
        case glsurface::StopReason::End: check(expected >= size); break;
        case glsurface::StopReason::NotAnOpcode:
            check(expected < size && glsurface::fixedRecordLength(data[expected]) == 0);
            break;
        case glsurface::StopReason::Truncated: check(expected < size); break;
        case glsurface::StopReason::None: check(false); break;
    }
#if GLSURFACE_FUZZ_DUMP
    fuzzDumpFormat(data, size);
#endif
    return 0;
}
