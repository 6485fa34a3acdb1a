// Writes the command stream of one table frame to a file, for the render and
// dump tools and for hosts that want a realistic sample stream.
#include <cstdio>
#include <cstring>
#include <string>

#include "cli_args.h"
#include "table_frame.h"

namespace {

// Printed by --help and appended to the argument errors; the exit codes it lists are kExitUsage
// and kExitOutput below.
const char kUsage[] =
    "usage: glsurface-example-table OUT.bin [--size WxH] [--scroll N]\n"
    "       glsurface-example-table --help | --version\n"
    "  writes one table frame (default 1920x1080, scrolled by N rows) as a command stream;\n"
    "  render it over white (background FFFFFF)\n"
    "exit codes:\n"
    "  0 done   2 bad arguments   6 the output cannot be written\n";

constexpr int kExitUsage = 2;
constexpr int kExitOutput = 6;  // as the tools number it

// Prints the message under the program's name on stderr and returns `code`, so each error path in
// main is a single `return fail(...)`.
int fail(int code, const std::string& message) {
    std::fprintf(stderr, "glsurface-example-table: %s\n", message.c_str());
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    std::int32_t width = 1920, height = 1080;
    long long scroll = 0;
    if (glsurface::cli::printHelpOrVersion(argc, argv, "glsurface-example-table", GLSURFACE_VERSION, kUsage)) return 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option with nothing after it does not match its branch and falls to the next test: in
        // "out.bin --size" the final "--size" starts with "--" and is rejected as unexpected.
        const bool hasValue = i + 1 < argc;
        if (arg == "--size" && hasValue) {
            if (glsurface::cli::parseSize(argv[++i], width, height) != glsurface::cli::SizeResult::Ok)
                return fail(kExitUsage, "--size wants WxH with each side from 1 to 16384");
        } else if (arg == "--scroll" && hasValue) {
            // Held as long long and bounded to plus or minus 1e9, so the cast to int for
            // buildTableFrame cannot overflow.
            if (!glsurface::cli::parseInt(argv[++i], -1000000000, 1000000000, scroll))
                return fail(kExitUsage, "--scroll wants a whole number of rows");
        } else if (arg.rfind("--", 0) == 0 || !out.empty()) {
            return fail(kExitUsage, "unexpected argument '" + arg + "'\n" + kUsage);
        } else {
            out = arg;
        }
    }
    if (out.empty()) return fail(kExitUsage, std::string("no output file given\n") + kUsage);

    glsurface::StreamWriter writer;
    // The whole frame is built in memory before the file is opened.
    glsurface::examples::buildTableFrame(writer, width, height, static_cast<int>(scroll));
    std::FILE* f = std::fopen(out.c_str(), "wb");
    if (!f) return fail(kExitOutput, "cannot open '" + out + "' for writing: " + std::strerror(errno));
    const std::size_t n = static_cast<std::size_t>(writer.size());
    // fclose is checked as well as fwrite, because buffered bytes can still fail when the file
    // closes; either failure gives exit code 6.
    const bool written = std::fwrite(writer.data(), 1, n, f) == n;
    if (std::fclose(f) != 0 || !written) return fail(kExitOutput, "cannot write '" + out + "'");
    std::printf("%s: %zu bytes, %dx%d\n", out.c_str(), n, width, height);
    return 0;
}
