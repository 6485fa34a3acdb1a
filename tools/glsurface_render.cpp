// glsurface-render: renders a command stream file headless and writes the
// frame as a PNG, or prints one pixel as gpu_probe_pixel reports it.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "api/offscreen.h"
#include "cli_args.h"
#include "dump_format.h"
#include "glsurface/glsurface.h"
#include "output_file.h"
#include "png_file.h"
#include "tool_io.h"

namespace {

using namespace glsurface::tools;

// Passed to printHelpOrVersion. Its defaults, limits and exit codes describe what Options,
// parseArguments and the check functions below do.
const char kHelp[] =
    "usage: glsurface-render STREAM -o OUT.png [--size WxH] [--background RRGGBB|none]\n"
    "                        [--pot] [--allow-trailing] [--renderer opengl|software|auto]\n"
    "       glsurface-render STREAM --probe X,Y [--size WxH] [--allow-trailing]\n"
    "       glsurface-render --help | --version\n"
    "Renders a command stream offscreen (no display needed).\n"
    "  STREAM              a stream file, or - for standard input\n"
    "  -o OUT.png          write the frame as an RGB PNG. - is standard output. A file is\n"
    "                      written atomically (a temporary file beside it, synced, then\n"
    "                      renamed; an existing file keeps its permissions), so no\n"
    "                      half-written file and no file at all on any error. A symlink\n"
    "                      is followed and stays; a device or FIFO (/dev/stdout) is\n"
    "                      written in place; a folder is refused\n"
    "  --size WxH          frame size, each side 1 to 16384 and at most what the driver\n"
    "                      renders offscreen (default 1920x1080)\n"
    "  --background C      clear colour as six hex digits RRGGBB (default FFFFFF); 'none'\n"
    "                      passes -1, which the library clears to white\n"
    "  --pot               rasterise text at power-of-two sizes\n"
    "  --renderer R        opengl, software or auto (default: GLSURFACE_RENDERER, else auto)\n"
    "  --probe X,Y         print the pixel at column X, row Y (0 at the top) as eight\n"
    "                      hex digits AARRGGBB, exactly as gpu_probe_pixel returns it\n"
    "                      (over black: --background and --pot do not apply); no -o\n"
    "  --allow-trailing    render a stream that ends early (the library draws what\n"
    "                      comes before the stop); without it that is an error\n"
    "exit codes:\n"
    "  0 done   2 bad arguments   3 stream missing, unreadable or over 2 GiB\n"
    "  4 size or probe position out of range (the message names the largest size)\n"
    "  5 the stream ends early: a byte that is not an opcode, or a truncated record\n"
    "  6 the output cannot be written   7 no offscreen rendering surface\n";

// Filled by parseArguments; the member defaults are the documented ones: a 1920x1080 frame on a
// white background.
struct Options {
    std::string stream;
    std::string output;
    std::int32_t width = 1920, height = 1080;
    std::int32_t background = 0xFFFFFF;
    bool powerOfTwoText = false;
    bool allowTrailing = false;
    bool probe = false;
    // Kept as long long so that a coordinate beyond int32 still parses and reaches the range check
    // in parseArguments, instead of wrapping before it.
    long long probeX = 0, probeY = 0;
};

// An exit code paired with its message; the check functions fill one in, and main hands it to
// report.
struct Failure {
    int code;
    std::string message;
};

int report(const Failure& f) {
    std::fprintf(stderr, "glsurface-render: %s\n", f.message.c_str());
    return f.code;
}

// Accepts "none" or six hex digits with an optional '#'. For example, "#1a2B3c" gives 0x1A2B3C and
// "none" gives -1. "FFF" or "12345g" return false and leave `out` unchanged.
bool parseBackground(const std::string& text, std::int32_t& out) {
    if (text == "none") return out = -1, true;
    const std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (digits.size() != 6 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
    // The check above leaves exactly six hex digits, so the value fits in 24 bits and the cast
    // cannot overflow.
    out = static_cast<std::int32_t>(std::strtol(digits.c_str(), nullptr, 16));
    return true;
}

// Fills `o` from the arguments; returns false with `failure` set.
bool parseArguments(int argc, char** argv, Options& o, Failure& failure) {
    // Sticky: once one --size is out of range, a later valid --size does not clear it. The range
    // error is raised only after the usage checks at the end, so a usage error (exit 2) takes
    // precedence over it.
    bool sizeInRange = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // Read ahead for every argument; only the options that take a value consume it by
        // advancing i.
        const std::string value = hasValue ? argv[i + 1] : "";
        // Records a usage failure and returns false, so the first bad argument ends parsing.
        auto bad = [&](const std::string& m) { return failure = {kExitUsage, m}, false; };
        if ((arg == "-o" || arg == "--size" || arg == "--background" || arg == "--probe" || arg == "--renderer") &&
            !hasValue)
            return bad(arg + " needs a value");
        if (arg == "-o") {
            o.output = value, ++i;
        } else if (arg == "--size") {
            const auto r = glsurface::cli::parseSize(value, o.width, o.height);
            if (r == glsurface::cli::SizeResult::Malformed) return bad("--size wants WxH, got '" + value + "'");
            // Example: "--size 20000x10" is well formed but out of range. It records exit 4, and
            // parsing goes on so that later usage errors can still override it.
            sizeInRange = sizeInRange && r == glsurface::cli::SizeResult::Ok;
            if (!sizeInRange) failure = {kExitRange, "size " + value + " is out of range: each side must be 1 to 16384"};
            ++i;
        } else if (arg == "--background") {
            if (!parseBackground(value, o.background)) return bad("--background wants RRGGBB or none, got '" + value + "'");
            ++i;
        } else if (arg == "--probe") {
            if (!glsurface::cli::parsePair(value, ',', o.probeX, o.probeY)) return bad("--probe wants X,Y, got '" + value + "'");
            o.probe = true, ++i;
        } else if (arg == "--renderer") {
            if (!glsurface::cli::applyRendererOption(value))
                return bad("--renderer wants opengl, software or auto, got '" + value + "'");
            ++i;
        } else if (arg == "--pot") {
            o.powerOfTwoText = true;
        } else if (arg == "--allow-trailing") {
            o.allowTrailing = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return bad("unknown option '" + arg + "' (see --help)");
        } else if (!o.stream.empty()) {
            return bad("more than one stream given ('" + o.stream + "', '" + arg + "')");
        } else {
            o.stream = arg;
        }
    }
    // The usage checks run first. They overwrite any pending size failure, because `failure` holds
    // only the most recent one.
    if (o.stream.empty()) return failure = {kExitUsage, "no stream given (see --help)"}, false;
    if (o.probe && !o.output.empty()) return failure = {kExitUsage, "--probe prints a pixel and writes no file: drop -o"}, false;
    if (!o.probe && o.output.empty()) return failure = {kExitUsage, "no output given: -o OUT.png or --probe X,Y"}, false;
    if (!sizeInRange) return false;
    // Compared with the final size, since --size may come after --probe. Example: with --size
    // 100x50, "--probe 100,0" fails because columns run from 0 to 99.
    if (o.probe && (o.probeX < 0 || o.probeY < 0 || o.probeX >= o.width || o.probeY >= o.height)) {
        failure = {kExitRange, "probe position " + std::to_string(o.probeX) + "," + std::to_string(o.probeY) +
                                   " lies outside the " + std::to_string(o.width) + "x" + std::to_string(o.height) +
                                   " frame"};
        return false;
    }
    return true;
}

// A stream that ends before its length is an error unless allowed.
bool checkStream(const Options& o, const std::vector<std::uint8_t>& bytes, Failure& failure) {
    // Walks every record only to learn where and why the walk stops; the records themselves are
    // thrown away.
    glsurface::StreamReader reader(bytes.data(), bytes.size());
    glsurface::Record record;
    while (reader.next(record)) {
    }
    // End means the bytes were read as whole records up to the end. With --allow-trailing, any
    // other stop also passes.
    if (reader.stopReason() == glsurface::StopReason::End || o.allowTrailing) return true;
    failure = {kExitStream, describeInput(o.stream) + " ends early at byte " + std::to_string(reader.offset()) +
                                " of " + std::to_string(bytes.size()) + ": " +
                                describeStop(bytes.data(), bytes.size(), walkSummary(reader, 0)) +
                                " (--allow-trailing renders what comes before)"};
    return false;
}

// Sizes beyond what the driver renders offscreen are a range error naming
// the largest size, not a failed surface.
bool checkDriverSize(const Options& o, Failure& failure) {
    // Asking for the maximum also shows whether an offscreen surface can be made at all; if it
    // cannot, this gives exit 7 before any rendering.
    std::int32_t maxWidth = 0, maxHeight = 0;
    if (!glsurface::maxOffscreenSize(maxWidth, maxHeight))
        return failure = {kExitRender, "no offscreen rendering surface could be made"}, false;
    // Capped at kMaxFrameSide, so the largest size named in the message is one that --size would
    // also accept.
    maxWidth = std::min(maxWidth, glsurface::cli::kMaxFrameSide);
    maxHeight = std::min(maxHeight, glsurface::cli::kMaxFrameSide);
    if (o.width <= maxWidth && o.height <= maxHeight) return true;
    failure = {kExitRange, "size " + std::to_string(o.width) + "x" + std::to_string(o.height) +
                               " is larger than this driver renders offscreen: at most " + std::to_string(maxWidth) +
                               "x" + std::to_string(maxHeight)};
    return false;
}

int probe(const Options& o, const std::vector<std::uint8_t>& bytes) {
    // parseArguments checked the position against the frame, so these narrowing casts keep its
    // value.
    const std::uint32_t pixel =
        gpu_probe_pixel(bytes.data(), static_cast<std::int32_t>(bytes.size()), o.width, o.height,
                        static_cast<std::int32_t>(o.probeX), static_cast<std::int32_t>(o.probeY));
    // The sentinel takes the place of a pixel when no surface could be made.
    if (pixel == GLSURFACE_PROBE_FAILED) return report({kExitRender, "no offscreen rendering surface could be made"});
    errno = 0;
    // Example: pixel 0xFF336699 prints as "FF336699". Both printf and the flush are checked, so a
    // stdout that cannot be written gives exit 6 rather than a silent success.
    if (std::printf("%08X\n", static_cast<unsigned>(pixel)) < 0 || std::fflush(stdout) != 0)
        return report({kExitOutput, std::string("cannot write standard output") +
                                        (errno != 0 ? std::string(": ") + std::strerror(errno) : "")});
    return kExitOk;
}

int renderToPng(const Options& o, const std::vector<std::uint8_t>& bytes) {
    // Only this path uses the background and power-of-two settings; probe mode passes neither.
    glsurface::OffscreenOptions options;
    options.background = o.background;
    options.powerOfTwoText = o.powerOfTwoText;
    glsurface::FrameImage image;
    if (!glsurface::renderOffscreen(bytes.data(), static_cast<std::int64_t>(bytes.size()), o.width, o.height, options,
                                    image))
        return report({kExitRender, "no offscreen rendering surface could be made"});
    std::string error;
    // The frame is held as RGBA but written as an RGB PNG, sized by the rendered image rather than
    // by the requested options.
    const auto write = [&](std::FILE* f) {
        return glsurface::writePng(f, image.width, image.height, image.rgba.data(), glsurface::PngChannels::Rgb);
    };
    // writeOutput decides from the path whether to replace a file, write in place or use standard
    // output; its error message is reported as it stands.
    if (!writeOutput(o.output, write, error)) return report({kExitOutput, error});
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    if (glsurface::cli::printHelpOrVersion(argc, argv, "glsurface-render", GLSURFACE_VERSION, kHelp)) return kExitOk;
    Options options;
    // The kExitOk placeholder is read only after a check has returned false, and each such check
    // first sets its own code.
    Failure failure{kExitOk, ""};
    if (!parseArguments(argc, argv, options, failure)) return report(failure);
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!readInput(options.stream, bytes, error)) return report({kExitInput, error});
    // Runs in this order: stream check, then driver size. A truncated stream is therefore reported
    // (exit 5) before any offscreen surface is asked for.
    if (!checkStream(options, bytes, failure) || !checkDriverSize(options, failure)) return report(failure);
    // Both checks have passed, so the size fits the driver and the stream is complete, or trailing
    // bytes were explicitly allowed.
    return options.probe ? probe(options, bytes) : renderToPng(options, bytes);
}
