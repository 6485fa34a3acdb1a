// Input of the command-line tools and the exit codes they share: whole-input
// reads with clear errors, from a file, a pipe or device, or standard input.
// Outputs are written by output_file.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glsurface::tools {

// Exit codes shared by the tools (listed in each tool's --help).
enum ExitCode : int {
    kExitOk = 0,
    kExitUsage = 2,   // bad or missing arguments
    kExitInput = 3,   // input missing, unreadable or too large
    kExitRange = 4,   // size or probe position out of range
    kExitStream = 5,  // the stream ends early (a byte that is not an opcode, a truncated record)
    kExitOutput = 6,  // the output cannot be written
    kExitRender = 7,  // no offscreen rendering surface could be made
    kExitText = 8,    // the text to assemble is not a well-formed dump
};

// The largest stream the library can take in one call (its length is an
// int32); also the most any input may hold.
constexpr std::uint64_t kMaxInputBytes = 0x7FFFFFFF;

// How messages name a path: standard input or output for "-", else the path
// in quotes.
std::string describeInput(const std::string& path);
std::string describeOutput(const std::string& path);

// Reads the whole input: standard input for "-", else the named file, pipe or
// device, to its end. False with a one-line reason in `error`.
bool readInput(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error);

}  // namespace glsurface::tools
