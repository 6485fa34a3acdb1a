// File input and output of the command-line tools: whole-file reads with
// clear errors, and atomic writes (temp file in the same folder, fsync,
// rename) so that a failed run never leaves half a file behind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace glsurface::tools {

// Exit codes shared by the tools (listed in each tool's --help).
enum ExitCode : int {
    kExitOk = 0,
    kExitUsage = 2,        // bad or missing arguments
    kExitInput = 3,        // stream file missing, unreadable or too large
    kExitRange = 4,        // size or probe position out of range
    kExitStream = 5,       // the stream ends early (a byte that is not an opcode, a truncated record)
    kExitOutput = 6,       // the output file cannot be written
    kExitRender = 7,       // no offscreen rendering surface could be made
};

// The largest stream the library can take in one call (its length is an int32).
constexpr std::uint64_t kMaxStreamBytes = 0x7FFFFFFF;

// Reads the whole file; false with a one-line reason in `error`.
bool readStreamFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);

// Writes `path` through `write`, which gets an open stream and returns false
// on failure. The content goes to a temporary file beside `path` that is
// synced and renamed over it only when everything succeeded; on any failure
// the temporary file is removed and `path` is untouched.
bool writeFileAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write, std::string& error);

}  // namespace glsurface::tools
