// The one place that knows the byte layout of the command stream. Every read
// is checked against the host's length; a record that would run past it ends
// the walk like a byte that is not an opcode.
#pragma once

#include <cstdint>

#include "stream/records.h"

namespace glsurface {

enum class StopReason {
    None,         // still walking
    End,          // offset reached the length
    NotAnOpcode,  // a byte that is not an opcode
    Truncated,    // a record that does not fit in the remaining length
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

// The length a host passed, as the walks take it: a negative length (or a
// null stream) is an empty stream.
inline std::uint64_t streamLength(const std::uint8_t* stream, std::int64_t length) {
    return (stream == nullptr || length < 0) ? 0u : static_cast<std::uint64_t>(length);
}

}  // namespace glsurface
