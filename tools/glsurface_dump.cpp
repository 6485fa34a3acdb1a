// glsurface-dump STREAM: prints a command stream as text, one record per line.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "dump_format.h"
#include "tool_io.h"

namespace {

const char kHelp[] =
    "usage: glsurface-dump STREAM\n"
    "Prints a command stream as text: one line per record, starting with its byte\n"
    "offset and opcode letter, then its name and fields; colours as #RRGGBB (0xAARRGGBB\n"
    "when the top byte is set, \"none\" where a negative value means no fill or border),\n"
    "texts double-quoted with \\uXXXX for non-printable code units. The last line says\n"
    "where the walk ended and why.\n"
    "exit codes: 0 the whole stream was read; 2 bad arguments; 3 the file cannot be\n"
    "read; 5 the stream ends early (a byte that is not an opcode, or a truncated record)\n";

}  // namespace

int main(int argc, char** argv) {
    using namespace glsurface::tools;
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kHelp, stdout);
        return kExitOk;
    }
    if (argc != 2) {
        std::fputs("glsurface-dump: expects exactly one stream file (see --help)\n", stderr);
        return kExitUsage;
    }
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!readStreamFile(argv[1], bytes, error)) {
        std::fprintf(stderr, "glsurface-dump: %s\n", error.c_str());
        return kExitInput;
    }
    std::ios::sync_with_stdio(false);
    const DumpSummary summary = dumpStream(bytes.data(), bytes.size(), std::cout);
    std::cout.flush();
    if (!summary.complete()) {
        std::fprintf(stderr, "glsurface-dump: the stream ends early at byte %llu: %s\n",
                     static_cast<unsigned long long>(summary.stopOffset),
                     describeStop(bytes.data(), bytes.size(), summary.stopOffset, summary.reason).c_str());
        return kExitStream;
    }
    return kExitOk;
}
