// glsurface-render and glsurface-dump as a host runs them: the PNG equals the
// library's own read-back, --probe equals gpu_probe_pixel, every bad input
// gives its message and exit code and leaves no output file behind, outputs
// go where their path leads without replacing links or devices, and a dump
// assembles back into its stream.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "api/offscreen.h"
#include "glsurface/glsurface.h"
#include "glsurface/stream_writer.hpp"
#include "table_frame.h"

namespace {

using glsurface::FrameImage;
using glsurface::StreamWriter;

// Result of one tool run. `code` stays -1 when the tool did not exit normally or when `popen`
// failed. `out` and `err` hold everything the tool wrote to standard output and standard error.
struct ToolRun {
    int code = -1;
    std::string out, err;
};

// Reads a whole file as raw bytes. A file that cannot be opened yields an empty string, because
// the stream copies no characters.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets a fresh folder from `mkdtemp`, and TearDown deletes it. Tests count that folder's
// entries with `files()`, so it must hold only what the test wrote plus the tool's outputs. The
// capture files `stdout` and `stderr` also live there, but `finish` deletes them after every run,
// so they never show up in a count.
class Tools : public ::testing::Test {
protected:
    void SetUp() override {
        // `mkdtemp` fills in the `XXXXXX` in place, so the pattern must be a writable array.
        // `dir_` copies it only after that call succeeds.
        char pattern[] = "/tmp/glsurface-tools-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    // The path is single-quoted so the shell takes it as one word.
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Writes the bytes under the fixture folder and returns the full path. An empty vector creates
    // an empty file, which the dump test relies on.
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream(path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
        return path(name);
    }

    // Runs the tool through the shell with stdout and stderr captured;
    // `redirect` comes last, so it may take over either (or stdin).
    ToolRun run(const char* tool, const std::vector<std::string>& args, const std::string& redirect = "") const {
        // `std::system` returns a wait status, not the exit code; `finish` decodes it and collects
        // both capture files.
        return finish(std::system(command(tool, args, redirect).c_str()));
    }

    // The same with `input` fed through a pipe to its standard input.
    ToolRun runWithInput(const char* tool, const std::vector<std::string>& args, const std::string& input) const {
        // The command already sends stdout and stderr to the capture files, so the pipe carries
        // only input. `pclose` closes the pipe, which gives the tool end-of-file, and then waits
        // for it, so the capture files are complete before `finish` reads them.
        std::FILE* pipe = popen(command(tool, args, "").c_str(), "w");
        if (!pipe) return ToolRun{};
        std::fwrite(input.data(), 1, input.size(), pipe);
        return finish(pclose(pipe));
    }

    // The same with its standard output read through a pipe.
    ToolRun runIntoPipe(const char* tool, const std::vector<std::string>& args) const {
        // Quotes the command the same way as `command`, but leaves stdout unredirected so it flows
        // into the pipe. Only stderr goes to the capture file.
        std::string c = std::string("'") + tool + "'";
        for (const std::string& a : args) c += " '" + a + "'";
        std::FILE* pipe = popen((c + " 2>'" + path("stderr") + "'").c_str(), "r");
        if (!pipe) return ToolRun{};
        std::string out;
        char buffer[4096];
        // Reads until end-of-file before `pclose`, so a tool that writes more than the pipe holds
        // is never left blocked. `finish` finds no stdout file and returns an empty `out`, which
        // is then replaced by what came through the pipe.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        ToolRun r = finish(pclose(pipe));
        r.out = out;
        return r;
    }

    // Every entry of the folder (temporary files too); the sorted names.
    std::vector<std::string> files(const std::string& folder = "") const {
        std::vector<std::string> names;
        DIR* d = opendir((folder.empty() ? dir_ : folder).c_str());
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;

private:
    // Each argument is single-quoted so spaces and shell characters reach the tool literally.
    // `redirect` comes after the capture redirections, and the shell applies redirections left to
    // right. For example, `>/dev/full` replaces the stdout file, and `0>'file'` reopens standard
    // input write-only.
    std::string command(const char* tool, const std::vector<std::string>& args, const std::string& redirect) const {
        std::string c = std::string("'") + tool + "'";
        for (const std::string& a : args) c += " '" + a + "'";
        return c + " >'" + path("stdout") + "' 2>'" + path("stderr") + "' " + redirect;
    }

    // `WEXITSTATUS` is only meaningful after a normal exit; a tool killed by a signal reports -1.
    // Removing both capture files keeps each run independent and keeps them out of later `files()`
    // counts.
    ToolRun finish(int status) const {
        ToolRun r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(path("stdout"));
        r.err = slurp(path("stderr"));
        std::remove(path("stdout").c_str());
        std::remove(path("stderr").c_str());
        return r;
    }
};

// Decodes PNG bytes with libpng's simplified API. The format is set to RGBA after the header is
// read, so any PNG is converted to 4 bytes per pixel. `PNG_IMAGE_SIZE` depends on that format, so
// it must be set before the resize: 320x110 gives 140800 bytes. A row stride of 0 means packed
// rows. If the final read fails, the size is zeroed so callers see no image.
FrameImage decodePng(const std::string& bytes) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    FrameImage image;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return image;
    png.format = PNG_FORMAT_RGBA;
    image.width = static_cast<std::int32_t>(png.width);
    image.height = static_cast<std::int32_t>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) image.width = image.height = 0;
    return image;
}

FrameImage readPng(const std::string& file) { return decodePng(slurp(file)); }

// Turns writer bytes into a string so they compare directly with `slurp` results and captured
// output.
std::string asText(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Renders the same stream in-process through the library; this is the reference the tool's PNG
// must match. `EXPECT_TRUE` records a failed render but still returns the image, so the comparison
// that follows reports the mismatch.
FrameImage renderDirect(const StreamWriter& w, int width, int height, std::int32_t background, bool pot) {
    glsurface::OffscreenOptions options;
    options.background = background;
    options.powerOfTwoText = pot;
    FrameImage image;
    EXPECT_TRUE(glsurface::renderOffscreen(w.data(), w.size(), width, height, options, image));
    return image;
}

// RGB equality, naming the first differing pixel.
::testing::AssertionResult sameRgb(const FrameImage& a, const FrameImage& b) {
    // Sizes are compared first, so the pixel loop never indexes outside the smaller image. Masking
    // with 0xFFFFFF keeps the RRGGBB bits and drops alpha, so a frame with no background compares
    // by colour alone.
    if (a.width != b.width || a.height != b.height)
        return ::testing::AssertionFailure() << "sizes " << a.width << "x" << a.height << " and " << b.width << "x"
                                             << b.height;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): " << std::hex
                                                     << a.pixel(x, y) << " vs " << b.pixel(x, y);
    return ::testing::AssertionSuccess();
}

// The table is built at 300x100 but rendered at 320x110, so pixel (310, 105) lies outside the
// drawn content and shows the background. With `--background none`, the RGB expected there is
// 0xFFFFFF.
TEST_F(Tools, PngIsTheLibrarysOwnFrameForEachBackgroundAndTextMode) {
    StreamWriter w;
    glsurface::examples::buildTableFrame(w, 300, 100, 0);
    const std::string stream = write("table.bin", w.bytes());
    const struct {
        std::vector<std::string> extra;
        std::int32_t background;
        bool pot;
    } cases[] = {
        {{}, 0xFFFFFF, false},
        {{"--background", "none"}, -1, false},
        {{"--background", "#102030"}, 0x102030, false},
        {{"--pot"}, 0xFFFFFF, true},
    };
    // Every case writes the same `out.png`, so the folder always holds exactly two entries. The
    // size bound is a quarter of raw RGB: 320*110*3/4 = 26400 bytes.
    for (const auto& c : cases) {
        std::vector<std::string> args = {stream, "-o", path("out.png"), "--size", "320x110"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ToolRun r = run(GLSURFACE_RENDER_TOOL, args);
        ASSERT_EQ(r.code, 0) << r.err;
        const FrameImage png = readPng(path("out.png"));
        EXPECT_TRUE(sameRgb(png, renderDirect(w, 320, 110, c.background, c.pot))) << c.background << " " << c.pot;
        EXPECT_EQ(png.pixel(310, 105) & 0xFFFFFF, std::uint32_t(c.background < 0 ? 0xFFFFFF : c.background));
        // Two entries means no temporary file from writing the PNG remains.
        EXPECT_EQ(files().size(), 2u) << "only the stream and the PNG";
        // Compressed: a table frame is mostly flat colour.
        EXPECT_LT(slurp(path("out.png")).size(), 320u * 110 * 3 / 4);
    }
    // Power-of-two text really reaches the library: size 13 draws differently.
    EXPECT_FALSE(sameRgb(renderDirect(w, 320, 110, 0xFFFFFF, true), renderDirect(w, 320, 110, 0xFFFFFF, false)));
}

// The probed points cover the inside of the rectangle, the origin, a pixel on the
// half-pixel-centred line, and (99, 79), the last pixel of a 100x80 frame.
TEST_F(Tools, ProbePrintsWhatGpuProbePixelReturns) {
    StreamWriter w;
    w.rectangle(10, 10, 20, 20, 0x3366CC).line(0, 50.5f, 100, 50.5f, 0x00FF00, 1);
    const std::string stream = write("s.bin", w.bytes());
    const int points[][2] = {{15, 15}, {0, 0}, {50, 50}, {99, 79}};
    for (const auto& p : points) {
        const ToolRun r = run(GLSURFACE_RENDER_TOOL, {stream, "--size", "100x80", "--probe",
                                                  std::to_string(p[0]) + "," + std::to_string(p[1])});
        ASSERT_EQ(r.code, 0) << r.err;
        // Eight hex digits, a newline and the terminator need 10 bytes, so 16 is enough.
        char expected[16];
        std::snprintf(expected, sizeof expected, "%08X\n", gpu_probe_pixel(w.data(), w.size(), 100, 80, p[0], p[1]));
        EXPECT_EQ(r.out, expected);
    }
    // A fixed literal pins the format independently of `gpu_probe_pixel`: alpha FF, then RRGGBB.
    EXPECT_EQ(run(GLSURFACE_RENDER_TOOL, {stream, "--size", "100x80", "--probe", "15,15"}).out, "FF3366CC\n");
}

// The rectangle record fills bytes 0 to 28, so the inserted zero sits at byte 29. The line record
// makes up the remaining 25 of 55 bytes. In `truncated`, the flush is byte 0 and `R` starts at
// byte 1, leaving 4 of the 29 bytes a rectangle needs.
TEST_F(Tools, BadInputGivesItsMessageAndCodeAndNoOutputFile) {
    StreamWriter good, zeroAfter, truncated;
    good.rectangle(0, 0, 10, 10, 0xFF0000);
    zeroAfter.rectangle(0, 0, 10, 10, 0xFF0000).raw(0).line(0, 0, 5, 5, 0, 1);
    truncated.flush().raw('R').raw(0).raw(0).raw(0);
    const std::string goodFile = write("good.bin", good.bytes());
    const std::string zeroFile = write("zero.bin", zeroAfter.bytes());
    const std::string cutFile = write("cut.bin", truncated.bytes());
    // The folder serves as both a bad stream (code 3) and a bad output (code 6).
    mkdir(path("folder").c_str(), 0755);
    const std::string out = path("out.png");
    const struct {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{}, 2, "no stream given"},
        {{goodFile}, 2, "no output given"},
        {{goodFile, "-o"}, 2, "-o needs a value"},
        {{goodFile, "-o", out, "--frobnicate"}, 2, "unknown option '--frobnicate'"},
        {{goodFile, goodFile, "-o", out}, 2, "more than one stream given"},
        {{goodFile, "-o", out, "--size", "10"}, 2, "--size wants WxH"},
        {{goodFile, "-o", out, "--size", "10x"}, 2, "--size wants WxH"},
        {{goodFile, "-o", out, "--background", "12345"}, 2, "--background wants RRGGBB or none"},
        {{goodFile, "-o", out, "--probe", "1,1"}, 2, "--probe prints a pixel and writes no file"},
        {{goodFile, "--probe", "1;1"}, 2, "--probe wants X,Y"},
        {{path("missing.bin"), "-o", out}, 3, "cannot open '"},
        {{path("folder"), "-o", out}, 3, "is a folder, not a file"},
        {{goodFile, "-o", out, "--size", "0x10"}, 4, "size 0x10 is out of range"},
        {{goodFile, "-o", out, "--size", "16385x1"}, 4, "out of range"},
        {{goodFile, "-o", out, "--size", "-5x-5"}, 4, "out of range"},
        {{goodFile, "-o", out, "--size", "99999999999999999999x1"}, 2, "--size wants WxH"},
        {{goodFile, "--size", "10x10", "--probe", "10,0"}, 4, "probe position 10,0 lies outside the 10x10 frame"},
        {{goodFile, "--size", "10x10", "--probe", "0,-1"}, 4, "lies outside"},
        {{zeroFile, "-o", out}, 5, "ends early at byte 29 of 55: byte 0x00 is not an opcode"},
        {{cutFile, "-o", out}, 5, "ends early at byte 1 of 5: truncated R record: needs 29 bytes, 4 left"},
        {{goodFile, "-o", path("no/such/folder/out.png")}, 6, "cannot create a file in"},
        {{goodFile, "-o", path("folder")}, 6, "is a folder: the output must be a file"},
    };
    // Codes group by cause: 2 for usage, 3 for an unreadable stream, 4 for a size or position out
    // of range, 5 for a malformed stream, 6 for an output that cannot be written. A size too large
    // to parse counts as usage, not range.
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        const ToolRun r = run(GLSURFACE_RENDER_TOOL, c.args);
        EXPECT_EQ(r.code, c.code) << line << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << line << "\n" << r.err;
        // The error must be exactly one line, so each bad input gives a single message.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
        EXPECT_TRUE(r.out.empty()) << line;
        // Four entries are the three streams and `folder`, so no `out.png` or temporary file may
        // remain after any refused run.
        EXPECT_EQ(files().size(), 4u) << line << ": a file was left behind";
    }
}

// A lone `L` byte is a truncated record, giving code 5. The existing `out.png` must keep its old
// contents, so the failed run must not replace it.
TEST_F(Tools, FailedRunLeavesAnExistingOutputUntouched) {
    StreamWriter cut;
    cut.raw('L');
    const std::string stream = write("cut.bin", cut.bytes());
    std::ofstream(path("out.png")) << "previous";
    EXPECT_EQ(run(GLSURFACE_RENDER_TOOL, {stream, "-o", path("out.png")}).code, 5);
    EXPECT_EQ(slurp(path("out.png")), "previous");
    EXPECT_EQ(files().size(), 2u);
}

// A zero byte separates a red and a blue rectangle. With `--allow-trailing`, the tool stops at the
// zero and draws only the red one. Both the PNG and `--probe` must show red, not the blue drawn
// over it later.
TEST_F(Tools, AllowTrailingRendersWhatComesBeforeTheStop) {
    StreamWriter w;
    w.rectangle(0, 0, 40, 40, 0xFF0000).raw(0).rectangle(0, 0, 40, 40, 0x0000FF);
    const std::string stream = write("s.bin", w.bytes());
    const ToolRun r = run(GLSURFACE_RENDER_TOOL, {stream, "--allow-trailing", "-o", path("out.png"), "--size", "40x40"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(readPng(path("out.png")).pixel(20, 20) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(run(GLSURFACE_RENDER_TOOL, {stream, "--allow-trailing", "--size", "40x40", "--probe", "20,20"}).out,
              "FFFF0000\n");
}

// Record offsets trace the layout: the rectangle is 29 bytes and the text box runs from 29 to 61.
// The appended `?` (0x3F) therefore stops the early stream at 61, after both records print.
TEST_F(Tools, DumpPrintsRecordsAndReportsAnEarlyEnd) {
    StreamWriter w;
    w.rectangle(10, 20, 100, 24, 0xF0F0F0).textBox(4, 0, 80, 24, 0x202020, 13, 0, "Hi");
    const std::string whole = write("whole.bin", w.bytes());
    w.raw('?');
    const std::string early = write("early.bin", w.bytes());
    // An empty file that `0>` opens write-only as standard input, so reading it fails with EBADF
    // and code 3.
    const std::string writeOnly = write("write-only", {});
    const std::string records =
        "0 R rectangle x=10 y=20 width=100 height=24 fill=#F0F0F0 border=none borderWidth=1\n"
        "29 T textBox x=4 y=0 width=80 height=24 colour=#202020 fontSize=13 flags=0x00 count=2 text=\"Hi\"\n";
    const struct {
        std::vector<std::string> args;
        std::string redirect;
        int code;
        std::string out;
        const char* err;
    } cases[] = {
        {{whole}, "", 0, records + "61 end\n", ""},
        {{early}, "", 5, records + "61 stop: byte 0x3F is not an opcode\n", "ends early at byte 61: byte 0x3F"},
        {{"-"}, "<'" + whole + "'", 0, records + "61 end\n", ""},
        {{path("missing.bin")}, "", 3, "", "cannot open"},
        {{"-"}, "0>'" + writeOnly + "'", 3, "", "cannot read standard input: Bad file descriptor"},
        {{whole}, ">/dev/full", 6, "", "cannot write standard output: No space left on device"},
        {{}, "", 2, "", "exactly one stream"},
        {{whole, "-o", path("x.bin")}, "", 2, "", "-o goes with --assemble"},
        {{"--assemble", whole}, "", 2, "", "--assemble needs -o STREAM"},
        {{"--assemble", whole, "-o", path("x.bin"), early}, "", 2, "", "--assemble reads TEXT and takes no stream"},
    };
    // `redirect` goes last on the command line, so `<`, `0>` and `>/dev/full` override what
    // `command` set up.
    for (const auto& c : cases) {
        const ToolRun r = run(GLSURFACE_DUMP_TOOL, c.args, c.redirect);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // The refused `-o` cases must not create `x.bin`; only the three inputs remain.
    EXPECT_EQ(files(), (std::vector<std::string>{"early.bin", "whole.bin", "write-only"}));
}

// Pipes, not files: standard input as "-" and as /dev/stdin (once refused as
// "cannot read '/dev/stdin': Success").
TEST_F(Tools, StreamsComeThroughAPipe) {
    StreamWriter w;
    w.rectangle(10, 10, 20, 20, 0x3366CC);
    const std::string bytes = asText(w.bytes());
    // Both spellings must read from a pipe, where the size is not known in advance.
    for (const char* input : {"-", "/dev/stdin"}) {
        ToolRun r = runWithInput(GLSURFACE_RENDER_TOOL, {input, "--size", "40x40", "--probe", "15,15"}, bytes);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "FF3366CC\n") << input;
        r = runWithInput(GLSURFACE_DUMP_TOOL, {input}, bytes);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "0 R rectangle x=10 y=10 width=20 height=20 fill=#3366CC border=none borderWidth=1\n29 end\n")
            << input;
    }
}

// The render tool lists exit codes up to 7 and the dump tool lists 8, the code for a malformed
// assembly text.
TEST_F(Tools, HelpListsEveryExitCodeAndVersionIsTheProjects) {
    const struct {
        const char* tool;
        const char* name;
        std::vector<int> codes;
    } tools[] = {
        {GLSURFACE_RENDER_TOOL, "glsurface-render", {0, 2, 3, 4, 5, 6, 7}},
        {GLSURFACE_DUMP_TOOL, "glsurface-dump", {0, 2, 3, 5, 6, 8}},
    };
    for (const auto& t : tools) {
        const ToolRun help = run(t.tool, {"--help"});
        EXPECT_EQ(help.code, 0);
        // Searching only after the `exit codes:` heading keeps numbers elsewhere in the help from
        // matching. Each code must appear as two spaces, the number, then a space.
        const std::size_t at = help.out.find("exit codes:");
        ASSERT_NE(at, std::string::npos) << help.out;
        const std::string codes = help.out.substr(at);
        for (int code : t.codes)
            EXPECT_NE(codes.find("  " + std::to_string(code) + " "), std::string::npos) << t.name << " " << code;
        const ToolRun version = run(t.tool, {"--version"});
        EXPECT_EQ(version.code, 0);
        EXPECT_EQ(version.out, std::string(t.name) + " " + GLSURFACE_VERSION + "\n");
    }
}

// The driver's limits are capped at 16384, the tool's own limit (16385 is refused as out of
// range). If the driver reaches 16384 both ways, no size passes the tool yet fails the driver, so
// the test is skipped. For example, with a driver width of 8192, `oversized` is `8193x1` and
// `edge` is `8192x1`. If only the height falls short, the tall size is used.
TEST_F(Tools, SizesBeyondTheDriverAreARangeErrorNamingTheLargestSize) {
    std::int32_t maxWidth = 0, maxHeight = 0;
    ASSERT_TRUE(glsurface::maxOffscreenSize(maxWidth, maxHeight));
    maxWidth = std::min(maxWidth, 16384);
    maxHeight = std::min(maxHeight, 16384);
    if (maxWidth == 16384 && maxHeight == 16384) GTEST_SKIP() << "the driver renders every size the tool takes";
    StreamWriter w;
    w.rectangle(0, 0, 4, 1, 0x3366CC);
    const std::string stream = write("s.bin", w.bytes());
    const std::string largest = "at most " + std::to_string(maxWidth) + "x" + std::to_string(maxHeight);
    const std::string wide = std::to_string(std::min(maxWidth + 1, 16384)) + "x1";
    const std::string tall = "1x" + std::to_string(std::min(maxHeight + 1, 16384));
    const std::string oversized = maxWidth < 16384 ? wide : tall;
    ToolRun r = run(GLSURFACE_RENDER_TOOL, {stream, "--size", oversized, "-o", path("out.png")});
    EXPECT_EQ(r.code, 4) << r.err;
    EXPECT_NE(r.err.find("size " + oversized + " is larger than this driver renders offscreen: " + largest),
              std::string::npos)
        << r.err;
    r = run(GLSURFACE_RENDER_TOOL, {stream, "--size", oversized, "--probe", "0,0"});
    EXPECT_EQ(r.code, 4) << r.err;
    EXPECT_NE(r.err.find(largest), std::string::npos) << r.err;
    // Neither refusal may leave `out.png` behind.
    EXPECT_EQ(files(), std::vector<std::string>{"s.bin"});
    // The largest size itself renders.
    const std::string edge = maxWidth < 16384 ? std::to_string(maxWidth) + "x1" : "1x" + std::to_string(maxHeight);
    r = run(GLSURFACE_RENDER_TOOL, {stream, "--size", edge, "-o", path("out.png")});
    ASSERT_EQ(r.code, 0) << r.err;
    const FrameImage png = readPng(path("out.png"));
    // The PNG must have exactly the edge size, and its first pixel lies inside the 4x1 rectangle
    // at the origin.
    EXPECT_EQ(std::to_string(png.width) + "x" + std::to_string(png.height), edge);
    EXPECT_EQ(png.pixel(0, 0) & 0xFFFFFF, 0x3366CCu);
}

// What -o leads to decides how it is written: regular files are replaced
// atomically beside themselves, links are followed and kept, devices and
// FIFOs are written in place, folders are refused.
TEST_F(Tools, OutputGoesWhereItsPathLeads) {
    StreamWriter w;
    w.rectangle(0, 0, 8, 8, 0x3366CC);
    const std::string stream = write("s.bin", w.bytes());
    // `umask` can only be read by setting it, so it is set to 0 and immediately restored. A new
    // file should get 0666 minus the mask: 0644 under umask 022.
    const mode_t mask = umask(0);
    umask(mask);
    // A second file system, to show the temporary file lies beside the target
    // and not beside the link (a rename cannot cross file systems).
    std::string elsewhere;
    // A second file system exists only when /dev/shm has a different device number. Otherwise
    // `elsewhere` stays empty and the cross-file-system case is skipped.
    struct stat tmpInfo {}, shmInfo {};
    if (stat(dir_.c_str(), &tmpInfo) == 0 && stat("/dev/shm", &shmInfo) == 0 && tmpInfo.st_dev != shmInfo.st_dev) {
        char pattern[] = "/dev/shm/glsurface-tools-XXXXXX";
        if (mkdtemp(pattern)) elsewhere = pattern;
    }
    // `lstat` does not follow links, so a link reports its own target text. `readlink` writes no
    // terminator, so only `n` bytes are used, and a failure gives an empty target.
    auto fileType = [](const std::string& p) {
        struct stat info {};
        if (lstat(p.c_str(), &info) != 0) return std::string("missing");
        if (S_ISLNK(info.st_mode)) {
            char target[512] = {};
            const ssize_t n = readlink(p.c_str(), target, sizeof target - 1);
            return "link to " + std::string(target, n > 0 ? static_cast<std::size_t>(n) : 0);
        }
        if (S_ISREG(info.st_mode)) return std::string("file");
        if (S_ISDIR(info.st_mode)) return std::string("folder");
        if (S_ISFIFO(info.st_mode)) return std::string("fifo");
        if (S_ISCHR(info.st_mode)) return std::string("device");
        return std::string("other");
    };
    // `stat` follows links, so this is the target's mode. 07777 keeps the permission bits plus
    // setuid, setgid and sticky.
    auto modeOf = [](const std::string& p) {
        struct stat info {};
        return stat(p.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
    };
    // Devices of our own (as /dev/null and /dev/full are), so that a tool that
    // wrongly replaced its output could not harm the machine's. Without root
    // the real ones cannot be replaced, so they stand in; as root without
    // mknod the device rows are skipped.
    auto device = [&](const char* name, unsigned minor) -> std::string {
        if (mknod(path(name).c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0) {
            const int fd = open(path(name).c_str(), O_WRONLY);  // a nodev mount refuses it
            // The comma operator closes the descriptor, then returns the path.
            if (fd >= 0) return close(fd), path(name);
            std::remove(path(name).c_str());
        }
        return geteuid() != 0 ? std::string("/dev/") + name : "";
    };
    const std::string null = device("null", 3), full = device("full", 7);
    const std::string fifo = path("fifo");
    // `keeps` names a path whose kind must not change, such as a link that must still be a link
    // afterwards. `mode` checks that an existing target keeps its permissions while a new file
    // gets the umask mode.
    const struct {
        const char* name;
        std::function<void()> setup;
        std::string output;      // the -o argument
        int code;
        std::string pngIn;       // the file that holds the PNG afterwards; "stdout", "pipe" (stdout a pipe),
                                 // "fifo"; "" for none
        int mode;                // of pngIn, or -1 not checked
        std::string keeps;       // a path that must still be what `type` says
        std::string type;
        const char* err;
    } cases[] = {
        {"new file", [] {}, path("new.png"), 0, path("new.png"), static_cast<int>(0666 & ~mask), path("new.png"),
         "file", ""},
        {"existing 0600 file", [&] { write("own.png", {'x'}), chmod(path("own.png").c_str(), 0600); },
         path("own.png"), 0, path("own.png"), 0600, path("own.png"), "file", ""},
        {"symlink to a 0640 file",
         [&] {
             mkdir(path("sub").c_str(), 0755);
             write("sub/real.png", {'x'});
             chmod(path("sub/real.png").c_str(), 0640);
             symlink("sub/real.png", path("link.png").c_str());
         },
         path("link.png"), 0, path("sub/real.png"), 0640, path("link.png"), "link to sub/real.png", ""},
        {"dangling symlink",
         [&] { mkdir(path("sub").c_str(), 0755), symlink("sub/made.png", path("dangling.png").c_str()); },
         path("dangling.png"), 0, path("sub/made.png"), static_cast<int>(0666 & ~mask), path("dangling.png"),
         "link to sub/made.png", ""},
        {"symlink to a file on another file system",
         [&] {
             if (elsewhere.empty()) return;
             std::ofstream(elsewhere + "/far.png") << "x";
             symlink((elsewhere + "/far.png").c_str(), path("far-link.png").c_str());
         },
         elsewhere.empty() ? "" : path("far-link.png"), 0, elsewhere + "/far.png", -1, path("far-link.png"),
         "link to " + elsewhere + "/far.png", ""},
        {"folder", [&] { mkdir(path("folder").c_str(), 0755); }, path("folder"), 6, "", -1, path("folder"), "folder",
         "is a folder: the output must be a file"},
        {"symlink to a folder",
         [&] { mkdir(path("folder").c_str(), 0755), symlink("folder", path("to-folder").c_str()); },
         path("to-folder"), 6, "", -1, path("to-folder"), "link to folder", "leads to the folder"},
        {"symlink loop", [&] { symlink("loop", path("loop").c_str()); }, path("loop"), 6, "", -1, path("loop"),
         "link to loop", "more than 40 symbolic links"},
        {"device like /dev/null", [] {}, null, 0, "", -1, null, "device", ""},
        {"symlink to a device like /dev/null", [&] { symlink(null.c_str(), path("null-link").c_str()); },
         null.empty() ? "" : path("null-link"), 0, "", -1, path("null-link"), "link to " + null, ""},
        // What /dev/stdout is: a link into /proc, here to the captured stdout:
        // a file, then (below) a pipe.
        {"symlink to /proc/self/fd/1", [&] { symlink("/proc/self/fd/1", path("stdout-link").c_str()); },
         path("stdout-link"), 0, "stdout", -1, path("stdout-link"), "link to /proc/self/fd/1", ""},
        {"symlink to /proc/self/fd/1, a pipe", [&] { symlink("/proc/self/fd/1", path("stdout-link").c_str()); },
         path("stdout-link"), 0, "pipe", -1, path("stdout-link"), "link to /proc/self/fd/1", ""},
        {"device like /dev/full", [] {}, full, 6, "", -1, full, "device", "No space left on device"},
        {"FIFO", [&] { mkfifo(fifo.c_str(), 0600); }, fifo, 0, "fifo", -1, fifo, "fifo", ""},
        {"-", [] {}, "-", 0, "stdout", -1, path("s.bin"), "file", ""},
    };
    // A snapshot of the stream and any device nodes. Each case is cleaned back to this so every
    // case starts from the same folder.
    const std::vector<std::string> before = files();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty output marks a case whose setup could not be prepared here.
        if (c.output.empty()) {
            std::printf("skipped '%s': no second file system, or no device of our own\n", c.name);
            continue;
        }
        c.setup();
        // The FIFO's reader is there before the tool opens it; a small PNG fits the pipe.
        const int reader = c.pngIn == "fifo" ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        const std::vector<std::string> args = {stream, "--size", "8x8", "-o", c.output};
        // `runIntoPipe` makes descriptor 1 a pipe, so `/proc/self/fd/1` resolves to that pipe
        // instead of the capture file.
        const ToolRun r =
            c.pngIn == "pipe" ? runIntoPipe(GLSURFACE_RENDER_TOOL, args) : run(GLSURFACE_RENDER_TOOL, args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        std::string png;
        if (c.pngIn == "stdout" || c.pngIn == "pipe") {
            png = r.out;
        } else if (c.pngIn == "fifo") {
            char buffer[4096];
            // The loop ends at end-of-file once the tool has closed its end, or at -1 if nothing
            // was ever written.
            for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
                png.append(buffer, static_cast<std::size_t>(n));
            close(reader);
        } else if (!c.pngIn.empty()) {
            png = slurp(c.pngIn);
            if (c.mode >= 0) {
                EXPECT_EQ(modeOf(c.pngIn), c.mode) << std::oct << modeOf(c.pngIn);
            }
        }
        // Any case that should produce a PNG must yield an 8x8 image whose centre has the
        // rectangle colour.
        if (!c.pngIn.empty()) {
            const FrameImage image = decodePng(png);
            EXPECT_EQ(image.width, 8) << "no PNG landed in " << c.pngIn;
            if (image.width == 8) {
                EXPECT_EQ(image.pixel(4, 4) & 0xFFFFFF, 0x3366CCu);
            }
        }
        // Standard output must be empty unless it is the place the PNG was meant to go.
        if (c.pngIn != "stdout" && c.pngIn != "pipe") {
            EXPECT_TRUE(r.out.empty());
        }
        EXPECT_EQ(fileType(c.keeps), c.type);
        // Nothing else was made or left behind: no temporary files anywhere.
        std::system(("rm -rf '" + path("sub") + "' '" + path("folder") + "'").c_str());
        for (const std::string& name : files())
            if (std::find(before.begin(), before.end(), name) == before.end()) std::remove(path(name).c_str());
        // Once `far.png` is gone, the other file system's folder must be empty, so no temporary
        // file was left beside the link's target.
        if (!elsewhere.empty()) {
            std::remove((elsewhere + "/far.png").c_str());
            EXPECT_TRUE(files(elsewhere).empty());
        }
        EXPECT_EQ(files(), before);
    }
    // The real /dev/null must still be a device after every case.
    EXPECT_EQ(fileType("/dev/null"), "device");
    if (!elsewhere.empty()) rmdir(elsewhere.c_str());
}

TEST_F(Tools, AssembleTurnsAnEditedDumpBackIntoTheStream) {
    StreamWriter w;
    const float triangle[] = {0, 0, 30, 0, 0, 30};
    // The text holds a non-ASCII letter, an ellipsis, a quote and a backslash, so the dump must
    // escape and the assembler must unescape them exactly.
    w.rectangle(0, 0, 40, 40, 0xFF0000).polygon(0x0000FF, triangle, 3).textBox(0, 20, 40, 20, 0x202020, 13, 1,
                                                                               u"\u00e9\u2026\"\\");
    const std::string stream = write("s.bin", w.bytes());
    const std::string text = run(GLSURFACE_DUMP_TOOL, {stream}).out;
    const std::string textFile = path("s.txt");
    std::ofstream(textFile) << text;

    // Unedited: the same bytes, to a file, to standard output, from standard input.
    ToolRun r = run(GLSURFACE_DUMP_TOOL, {"--assemble", textFile, "-o", path("back.bin")});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(slurp(path("back.bin")), asText(w.bytes()));
    r = run(GLSURFACE_DUMP_TOOL, {"--assemble", textFile, "-o", "-"});
    EXPECT_EQ(r.out, asText(w.bytes()));
    r = runWithInput(GLSURFACE_DUMP_TOOL, {"--assemble", "-", "-o", "-"}, text);
    EXPECT_EQ(r.out, asText(w.bytes()));

    // Edited by hand: the rectangle turns green and renders so.
    std::string edited = text;
    // 12 is the length of `fill=#FF0000`. The probe at (35, 5) lies inside the 40x40 rectangle,
    // right of the triangle's x=30 edge and above the text box starting at y=20, so it shows the
    // rectangle's fill.
    edited.replace(edited.find("fill=#FF0000"), 12, "fill=#00FF00");
    std::ofstream(path("edited.txt")) << edited;
    ASSERT_EQ(run(GLSURFACE_DUMP_TOOL, {"--assemble", path("edited.txt"), "-o", path("edited.bin")}).code, 0);
    EXPECT_EQ(run(GLSURFACE_RENDER_TOOL, {path("edited.bin"), "--size", "40x40", "--probe", "35,5"}).out, "FF00FF00\n");

    // A dump of a stream that ends early assembles its records, with a note.
    StreamWriter early = w;
    early.raw(0);
    std::ofstream(path("early.txt")) << run(GLSURFACE_DUMP_TOOL, {write("early.bin", early.bytes())}).out;
    r = run(GLSURFACE_DUMP_TOOL, {"--assemble", path("early.txt"), "-o", "-"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, asText(w.bytes()));
    EXPECT_NE(r.err.find("note: the text ends with a stop line"), std::string::npos) << r.err;
}

TEST_F(Tools, AssembleRefusesAMalformedLineAndWritesNothing) {
    const std::string bad = "1 R rectangle x=0 y=0 width=1 height=1 fill=#-00001 border=none borderWidth=1";
    const std::string textFile = path("bad.txt");
    std::ofstream(textFile) << "0 F flush\n" << bad << "\n2 F flush\n";
    std::ofstream(path("kept.bin")) << "previous";
    const std::string where = ":2:" + std::to_string(bad.find("-00001") + 1) + ": ";
    for (const std::string& output : {path("new.bin"), path("kept.bin"), std::string("-")}) {
        const ToolRun r = run(GLSURFACE_DUMP_TOOL, {"--assemble", textFile, "-o", output});
        EXPECT_EQ(r.code, 8) << r.err;
        EXPECT_EQ(r.err, "glsurface-dump: " + textFile + where + "a colour #RRGGBB: expected a hex digit, found '-'\n");
        EXPECT_TRUE(r.out.empty());
    }
    EXPECT_EQ(slurp(path("kept.bin")), "previous");
    EXPECT_EQ(files(), (std::vector<std::string>{"bad.txt", "kept.bin"}));
    // On standard input, the position is named `standard input`. Column 5 of `0 F flsh` is where
    // the misspelt name begins.
    const ToolRun r = runWithInput(GLSURFACE_DUMP_TOOL, {"--assemble", "-", "-o", "-"}, "0 F flush\n0 F flsh\n");
    EXPECT_EQ(r.code, 8);
    EXPECT_EQ(r.err, "glsurface-dump: standard input:2:5: opcode F is named 'flush', not 'flsh'\n");
}

}  // namespace
