// Renders one table frame offscreen and saves it as a PNG, on either
// platform (the Windows build runs it under Wine): the README's screenshots.
#include <cstdio>
#include <string>

#include "api/offscreen.h"
#include "cli_args.h"
#include "png_file.h"
#include "table_frame.h"

namespace {

// Printed on stderr for an unknown option, a second output path or none at all; its exit codes are
// the ones main returns.
const char kUsage[] =
    "usage: glsurface-table-snapshot OUT.png [--size WxH] [--renderer opengl|software|auto]\n"
    "       glsurface-table-snapshot --help | --version\n"
    "  renders one table frame offscreen (default 960x360) and saves it as a PNG\n"
    "exit codes:\n"
    "  0 done   2 bad arguments   3 no offscreen surface could be made   4 the PNG cannot be written\n";

}  // namespace

// Options may come in any order; the frame is built once, rendered offscreen at the requested size
// and saved.
int main(int argc, char** argv) {
    if (glsurface::cli::printHelpOrVersion(argc, argv, "glsurface-table-snapshot", GLSURFACE_VERSION, kUsage)) return 0;
    std::string out;
    std::int32_t width = 960, height = 360;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option with no value after it falls through to the usage error, since it starts with
        // "--".
        if (arg == "--size" && i + 1 < argc) {
            if (glsurface::cli::parseSize(argv[++i], width, height) != glsurface::cli::SizeResult::Ok) {
                std::fprintf(stderr, "glsurface-table-snapshot: --size wants WxH with each side from 1 to 16384\n");
                return 2;
            }
        } else if (arg == "--renderer" && i + 1 < argc) {
            if (!glsurface::cli::applyRendererOption(argv[++i])) {
                std::fprintf(stderr, "glsurface-table-snapshot: --renderer wants opengl, software or auto\n");
                return 2;
            }
        } else if (out.empty() && arg.rfind("--", 0) != 0) {
            out = arg;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (out.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    glsurface::StreamWriter writer;
    // With scrollRow left at 0, the first pool row sits under the header.
    glsurface::examples::buildTableFrame(writer, width, height);
    glsurface::OffscreenOptions options;
    // buildTableFrame leaves clearing to its caller, so this white shows below the last whole row.
    options.background = 0xFFFFFF;
    glsurface::FrameImage image;
    if (!glsurface::renderOffscreen(writer.data(), writer.size(), width, height, options, image)) {
        std::fprintf(stderr, "glsurface-table-snapshot: no offscreen surface could be made\n");
        return 3;
    }
    // The RGBA pixels are saved as three-channel RGB.
    if (!glsurface::writePngFile(out, image.width, image.height, image.rgba.data(), glsurface::PngChannels::Rgb)) {
        std::fprintf(stderr, "glsurface-table-snapshot: cannot write '%s'\n", out.c_str());
        return 4;
    }
    std::printf("%s: %dx%d table frame\n", out.c_str(), image.width, image.height);
    return 0;
}
