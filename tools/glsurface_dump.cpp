// glsurface-dump STREAM: prints a command stream as text, one record per line;
// glsurface-dump --assemble TEXT -o STREAM: turns such text back into a stream.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli_args.h"
#include "dump_format.h"
#include "dump_parse.h"
#include "output_file.h"
#include "tool_io.h"

namespace {

using namespace glsurface::tools;

// Passed to printHelpOrVersion as the help text; the exit codes it lists are the kExit constants
// that the functions below return.
const char kHelp[] =
    "usage: glsurface-dump STREAM\n"
    "       glsurface-dump --assemble TEXT -o STREAM\n"
    "       glsurface-dump --help | --version\n"
    "Prints a command stream as text: one line per record, starting with its byte\n"
    "offset and opcode letter, then its name and fields; colours as #RRGGBB (0xAARRGGBB\n"
    "when the top byte is set, \"none\" where a negative value means no fill or border),\n"
    "texts double-quoted with \\uXXXX for non-printable code units. The last line says\n"
    "where the walk ended and why.\n"
    "  STREAM, TEXT        a file, or - for standard input\n"
    "  --assemble TEXT     turn that text (a dump, edited by hand or not) back into a\n"
    "                      stream. Each record's fields must all be there once, in the\n"
    "                      dump's forms; a count must match its text or points. The\n"
    "                      offsets are not checked, so records can be added, removed or\n"
    "                      resized. A malformed line is reported as TEXT:LINE:COLUMN\n"
    "                      (columns count bytes) and nothing is written.\n"
    "  -o STREAM           where --assemble writes: - is standard output; a file is\n"
    "                      replaced atomically (keeping its permissions), a symlink is\n"
    "                      followed, a device or FIFO is written in place\n"
    "exit codes:\n"
    "  0 done   2 bad arguments   3 input missing, unreadable or over 2 GiB\n"
    "  5 the stream ends early (a byte that is not an opcode, or a truncated record)\n"
    "  6 the output cannot be written   8 the text is not a well-formed dump\n";

// Prefixes the message with the tool's name and hands `code` back, so each failure path is a
// single `return report(...)`.
int report(int code, const std::string& message) {
    std::fprintf(stderr, "glsurface-dump: %s\n", message.c_str());
    return code;
}

// Gives an empty string when errno is 0, so a failed write with no system error gets the plain
// message; callers clear errno before the work they report on.
std::string errnoSuffix() { return errno != 0 ? std::string(": ") + std::strerror(errno) : ""; }

// Prints the text form to standard output. The whole dump is written and flushed before the
// stream's own stop decides the exit code.
int dump(const std::string& input) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!readInput(input, bytes, error)) return report(kExitInput, error);
    // Called before the first write to std::cout; cout then buffers apart from C stdio, which is
    // why the flush below is needed before its state is checked.
    std::ios::sync_with_stdio(false);
    // Cleared so that errnoSuffix names only an error raised while writing the dump, not one left
    // over from reading the input.
    errno = 0;
    const DumpSummary summary = dumpStream(bytes.data(), bytes.size(), std::cout);
    std::cout.flush();
    // Checked after the flush so that a failure in the last buffered bytes also counts; an output
    // error (exit 6) is reported ahead of an early stop.
    if (!std::cout) return report(kExitOutput, "cannot write standard output" + errnoSuffix());
    // The records before the stop have already been printed, so a truncated stream still yields
    // its dump, followed by this message and exit 5.
    if (!summary.complete()) {
        return report(kExitStream, "the stream ends early at byte " + std::to_string(summary.stopOffset) + ": " +
                                       describeStop(bytes.data(), bytes.size(), summary));
    }
    return kExitOk;
}

// Parses the whole text into `writer` before anything is written. Any parse error returns before
// writeOutput is called, so the output is left untouched.
int assemble(const std::string& input, const std::string& output) {
    std::vector<std::uint8_t> text;
    std::string error;
    if (!readInput(input, text, error)) return report(kExitInput, error);
    glsurface::StreamWriter writer;
    AssembledDump result;
    TextProblem problem;
    // Views the raw bytes as text without copying; assembleDump checks whether they form valid
    // UTF-8.
    const std::string_view view(reinterpret_cast<const char*>(text.data()), text.size());
    if (!assembleDump(view, writer, result, problem)) {
        const std::string where = input == "-" ? "standard input" : input;
        return report(kExitText, where + ":" + std::to_string(problem.line) + ":" + std::to_string(problem.column) +
                                     ": " + problem.message);
    }
    // This is only a note: the assembled records are still written, and the exit code stays 0.
    if (result.endedEarly)
        std::fputs("glsurface-dump: note: the text ends with a stop line; the bytes the dumped stream had after "
                   "its last record are not in the text and are left out\n",
                   stderr);
    const std::vector<std::uint8_t>& bytes = writer.bytes();
    // The lambda reports success only if every byte was passed to the FILE. writeOutput picks
    // standard output, in-place writing or an atomic replace from what the path names.
    if (!writeOutput(output,
                     [&](std::FILE* f) { return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(); },
                     error))
        return report(kExitOutput, error);
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    // Handled before the loop, so --help or --version takes precedence over every other argument.
    if (glsurface::cli::printHelpOrVersion(argc, argv, "glsurface-dump", GLSURFACE_VERSION, kHelp)) return kExitOk;
    std::string stream, text, output;
    bool assembling = false, hasOutput = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // Checks that a value exists before consuming it. For example, "glsurface-dump -o" alone
        // ends with "-o needs a value" instead of reading past argv.
        if ((arg == "--assemble" || arg == "-o") && !hasValue) return report(kExitUsage, arg + " needs a value");
        if (arg == "--assemble") {
            if (assembling) return report(kExitUsage, "--assemble given twice");
            assembling = true, text = argv[++i];
        } else if (arg == "-o") {
            if (hasOutput) return report(kExitUsage, "-o given twice");
            hasOutput = true, output = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            return report(kExitUsage, "unknown option '" + arg + "' (see --help)");
        } else if (!stream.empty()) {
            return report(kExitUsage, "more than one stream given ('" + stream + "', '" + arg + "')");
        } else {
            stream = arg;
        }
    }
    if (assembling) {
        // In assemble mode TEXT is the only input, so any positional argument is refused.
        if (!stream.empty()) return report(kExitUsage, "--assemble reads TEXT and takes no stream ('" + stream + "')");
        if (!hasOutput) return report(kExitUsage, "--assemble needs -o STREAM (- for standard output)");
        return assemble(text, output);
    }
    if (hasOutput) return report(kExitUsage, "-o goes with --assemble; a dump goes to standard output");
    if (stream.empty()) return report(kExitUsage, "expects exactly one stream (see --help)");
    return dump(stream);
}
