// glsurface-render and glsurface-dump as a host runs them: the PNG equals the
// library's own read-back, --probe equals gpu_probe_pixel, and every bad input
// gives its message and exit code and leaves no output file behind.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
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

struct ToolRun {
    int code = -1;
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Tools : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/glsurface-tools-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream(path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
        return path(name);
    }

    ToolRun run(const char* tool, const std::vector<std::string>& args) const {
        std::string command = std::string("'") + tool + "'";
        for (const std::string& a : args) command += " '" + a + "'";
        command += " >'" + path("stdout") + "' 2>'" + path("stderr") + "'";
        const int status = std::system(command.c_str());
        ToolRun r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(path("stdout"));
        r.err = slurp(path("stderr"));
        std::remove(path("stdout").c_str());
        std::remove(path("stderr").c_str());
        return r;
    }

    // The files in the folder other than the given inputs.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        DIR* d = opendir(dir_.c_str());
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        closedir(d);
        return names;
    }

    std::string dir_;
};

FrameImage readPng(const std::string& file) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    FrameImage image;
    if (!png_image_begin_read_from_file(&png, file.c_str())) return image;
    png.format = PNG_FORMAT_RGBA;
    image.width = static_cast<std::int32_t>(png.width);
    image.height = static_cast<std::int32_t>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) image.width = image.height = 0;
    return image;
}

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
    for (const auto& c : cases) {
        std::vector<std::string> args = {stream, "-o", path("out.png"), "--size", "320x110"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ToolRun r = run(GLSURFACE_RENDER_TOOL, args);
        ASSERT_EQ(r.code, 0) << r.err;
        const FrameImage png = readPng(path("out.png"));
        EXPECT_TRUE(sameRgb(png, renderDirect(w, 320, 110, c.background, c.pot))) << c.background << " " << c.pot;
        EXPECT_EQ(png.pixel(310, 105) & 0xFFFFFF, std::uint32_t(c.background < 0 ? 0xFFFFFF : c.background));
        EXPECT_EQ(files().size(), 2u) << "only the stream and the PNG";
    }
    // Power-of-two text really reaches the library: size 13 draws differently.
    EXPECT_FALSE(sameRgb(renderDirect(w, 320, 110, 0xFFFFFF, true), renderDirect(w, 320, 110, 0xFFFFFF, false)));
}

TEST_F(Tools, ProbePrintsWhatGpuProbePixelReturns) {
    StreamWriter w;
    w.rectangle(10, 10, 20, 20, 0x3366CC).line(0, 50.5f, 100, 50.5f, 0x00FF00, 1);
    const std::string stream = write("s.bin", w.bytes());
    const int points[][2] = {{15, 15}, {0, 0}, {50, 50}, {99, 79}};
    for (const auto& p : points) {
        const ToolRun r = run(GLSURFACE_RENDER_TOOL, {stream, "--size", "100x80", "--probe",
                                                  std::to_string(p[0]) + "," + std::to_string(p[1])});
        ASSERT_EQ(r.code, 0) << r.err;
        char expected[16];
        std::snprintf(expected, sizeof expected, "%08X\n", gpu_probe_pixel(w.data(), w.size(), 100, 80, p[0], p[1]));
        EXPECT_EQ(r.out, expected);
    }
    EXPECT_EQ(run(GLSURFACE_RENDER_TOOL, {stream, "--size", "100x80", "--probe", "15,15"}).out, "FF3366CC\n");
}

TEST_F(Tools, BadInputGivesItsMessageAndCodeAndNoOutputFile) {
    StreamWriter good, zeroAfter, truncated;
    good.rectangle(0, 0, 10, 10, 0xFF0000);
    zeroAfter.rectangle(0, 0, 10, 10, 0xFF0000).raw(0).line(0, 0, 5, 5, 0, 1);
    truncated.flush().raw('R').raw(0).raw(0).raw(0);
    const std::string goodFile = write("good.bin", good.bytes());
    const std::string zeroFile = write("zero.bin", zeroAfter.bytes());
    const std::string cutFile = write("cut.bin", truncated.bytes());
    mkdir(path("folder").c_str(), 0755);
    const std::string out = path("out.png");
    const struct {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{}, 2, "no stream file given"},
        {{goodFile}, 2, "no output given"},
        {{goodFile, "-o"}, 2, "-o needs a value"},
        {{goodFile, "-o", out, "--frobnicate"}, 2, "unknown option '--frobnicate'"},
        {{goodFile, goodFile, "-o", out}, 2, "more than one stream file"},
        {{goodFile, "-o", out, "--size", "10"}, 2, "--size wants WxH"},
        {{goodFile, "-o", out, "--size", "10x"}, 2, "--size wants WxH"},
        {{goodFile, "-o", out, "--background", "12345"}, 2, "--background wants RRGGBB or none"},
        {{goodFile, "-o", out, "--probe", "1,1"}, 2, "--probe prints a pixel and writes no file"},
        {{goodFile, "--probe", "1;1"}, 2, "--probe wants X,Y"},
        {{path("missing.bin"), "-o", out}, 3, "cannot open '"},
        {{path("folder"), "-o", out}, 3, "is a folder"},
        {{goodFile, "-o", out, "--size", "0x10"}, 4, "size 0x10 is out of range"},
        {{goodFile, "-o", out, "--size", "16385x1"}, 4, "out of range"},
        {{goodFile, "-o", out, "--size", "-5x-5"}, 4, "out of range"},
        {{goodFile, "-o", out, "--size", "99999999999999999999x1"}, 2, "--size wants WxH"},
        {{goodFile, "--size", "10x10", "--probe", "10,0"}, 4, "probe position 10,0 lies outside the 10x10 frame"},
        {{goodFile, "--size", "10x10", "--probe", "0,-1"}, 4, "lies outside"},
        {{zeroFile, "-o", out}, 5, "ends early at byte 29 of 55: byte 0x00 is not an opcode"},
        {{cutFile, "-o", out}, 5, "ends early at byte 1 of 5: truncated R record: needs 29 bytes, 4 left"},
        {{goodFile, "-o", path("no/such/folder/out.png")}, 6, "cannot create a file in"},
        {{goodFile, "-o", path("folder")}, 6, "cannot replace"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        const ToolRun r = run(GLSURFACE_RENDER_TOOL, c.args);
        EXPECT_EQ(r.code, c.code) << line << "\n" << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << line << "\n" << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
        EXPECT_TRUE(r.out.empty()) << line;
        EXPECT_EQ(files().size(), 4u) << line << ": a file was left behind";
    }
}

TEST_F(Tools, FailedRunLeavesAnExistingOutputUntouched) {
    StreamWriter cut;
    cut.raw('L');
    const std::string stream = write("cut.bin", cut.bytes());
    std::ofstream(path("out.png")) << "previous";
    EXPECT_EQ(run(GLSURFACE_RENDER_TOOL, {stream, "-o", path("out.png")}).code, 5);
    EXPECT_EQ(slurp(path("out.png")), "previous");
    EXPECT_EQ(files().size(), 2u);
}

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

TEST_F(Tools, DumpPrintsRecordsAndReportsAnEarlyEnd) {
    StreamWriter w;
    w.rectangle(10, 20, 100, 24, 0xF0F0F0).textBox(4, 0, 80, 24, 0x202020, 13, 0, "Hi");
    const std::string whole = write("whole.bin", w.bytes());
    w.raw('?');
    const std::string early = write("early.bin", w.bytes());
    const std::string records =
        "0 R rectangle x=10 y=20 width=100 height=24 fill=#F0F0F0 border=none borderWidth=1\n"
        "29 T textBox x=4 y=0 width=80 height=24 colour=#202020 fontSize=13 flags=0x00 count=2 text=\"Hi\"\n";
    const struct {
        std::vector<std::string> args;
        int code;
        std::string out;
        const char* err;
    } cases[] = {
        {{whole}, 0, records + "61 end\n", ""},
        {{early}, 5, records + "61 stop: byte 0x3F is not an opcode\n", "ends early at byte 61: byte 0x3F"},
        {{path("missing.bin")}, 3, "", "cannot open"},
        {{}, 2, "", "exactly one stream file"},
    };
    for (const auto& c : cases) {
        const ToolRun r = run(GLSURFACE_DUMP_TOOL, c.args);
        EXPECT_EQ(r.code, c.code) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

}  // namespace
