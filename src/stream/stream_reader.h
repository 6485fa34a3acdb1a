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
// stopReason() and offset() then say why and where, and for a record cut
// short, bytesNeeded() and cutCount() what it lacked.
class StreamReader {
public:
    StreamReader(const std::uint8_t* stream, std::uint64_t length);
    bool next(Record& record);
    StopReason stopReason() const { return stop_; }
    std::uint64_t offset() const { return offset_; }
    // After a Truncated stop: the bytes the cut record needs from its opcode
    // on (the whole record when its count could be read, else its fixed
    // part), against length - offset() there are. 0 after any other stop.
    std::uint64_t bytesNeeded() const { return bytesNeeded_; }
    // After a Truncated stop: the count of the cut record's points or code
    // units when its fixed part was whole; -1 otherwise.
    std::int32_t cutCount() const { return cutCount_; }

private:
    bool stopTruncated(std::uint64_t needed, std::int32_t count);

    const std::uint8_t* stream_;
    std::uint64_t length_;
    std::uint64_t offset_ = 0;
    StopReason stop_ = StopReason::None;
    std::uint64_t bytesNeeded_ = 0;
    std::int32_t cutCount_ = -1;
};

// Fixed length of a record before its tail, 0 for a byte that is not an opcode.
std::uint32_t fixedRecordLength(std::uint8_t opcode);

// Where a record's count lies and the bytes of each element it counts; both
// 0 for a record without a tail.
struct RecordTail {
    std::uint32_t countAt = 0;
    std::uint32_t elementSize = 0;
};
RecordTail recordTail(std::uint8_t opcode);

// The length a host passed, as the walks take it: a negative length (or a
// null stream) is an empty stream.
inline std::uint64_t streamLength(const std::uint8_t* stream, std::int64_t length) {
    return (stream == nullptr || length < 0) ? 0u : static_cast<std::uint64_t>(length);
}

}  // namespace glsurface
