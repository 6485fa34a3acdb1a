// Writes the seed corpora of the fuzz targets: small streams that reach every
// record type, the text paths (shortening, centring, bold, clipping), polygons,
// terminators, cut records and hostile values.
//   make_seeds <dir>   writes <dir>/stream/*.bin and <dir>/render/*.bin
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "glsurface/stream_writer.hpp"
#if GLSURFACE_SEED_TABLE
#include "examples/table_frame.h"
#endif

namespace {

using glsurface::StreamWriter;
namespace fs = std::filesystem;

// One corpus entry: `bytes` goes as-is to the stream target, and `options` is put in front of it
// for the render target.
struct Seed {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::uint8_t options = 0;  // render target: bit 0 power-of-two text, bit 1 white background
};

// One writer is reused for every seed: `add` copies its bytes at the moment of the call, and
// clear() empties it between groups. "empty" is taken before any record, so it holds 0 bytes;
// "rectangle" then holds only the 29-byte rectangle.
std::vector<Seed> seeds() {
    std::vector<Seed> out;
    auto add = [&](const std::string& name, const StreamWriter& w, std::uint8_t options = 0) {
        out.push_back({name, w.bytes(), options});
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    StreamWriter w;
    add("empty", w);
    w.rectangle(10, 20, 100, 24, 0xF0F0F0, -1, 1.0f);
    add("rectangle", w);
    w.clear();
    w.textBox(4, 0, 80, 24, 0x202020, 13.0f, 0, std::u16string_view(u"Hi"));
    add("text-box", w);
    w.clear();
    w.rectangle(0, 0, 64, 64, 0xFFFFFF).textBox(2, 2, 60, 20, 0x000000, 13.0f, 0, "A text too long for its box");
    w.flush().rectangle(0, 30, 40, 10, 0x336699, 0x000000, 1.0f).line(0, 50, 64, 52, -1, 2.0f);
    add("mixed", w);
    // Same bytes as "mixed" with options 3, so bits 0 and 1 are both set: power-of-two text over
    // white.
    add("mixed-pow2-white", w, 3);
    w.clear();
    w.textBox(0, 0, 64, 24, 0x000000, 12.0f, glsurface::kTextBold | glsurface::kTextCentred, "Centred bold");
    // Flags include 2, the centred bit, which stream_format.h gives to text boxes only; textX is
    // negative.
    w.clippedText(5.5f, 10.7f, 30.2f, 20.6f, -3.0f, 0xFF0000, 17.0f, glsurface::kTextBold | 2, "Clipped run");
    add("text-variants", w, 1);
    w.clear();
    const float star[] = {32, 2, 50, 60, 2, 22, 62, 22, 14, 60};
    const float ell[] = {4, 4, 30, 4, 30, 14, 14, 14, 14, 40, 4, 40};
    // The third polygon takes only the first 2 points of `star`.
    w.polygon(0x00FF00, star, 5).polygon(0x0000FF, ell, 6).polygon(0xFF0000, star, 2);
    add("polygons", w);
    w.clear();
    // 0 is none of the opcodes, so the line sits after a byte that cannot open a record.
    w.rectangle(0, 0, 10, 10, 0x00FF00).raw(0).line(0, 0, 60, 60, 0xFFFFFF, 1.0f);
    add("terminator", w);
    w.clear();
    // 'f' is the lower-case form of the flush opcode 'F'.
    w.rectangle(0, 0, 10, 10, 0x00FF00).raw('f').flush();
    add("lower-case", w);
    w.clear();
    w.textBox(0, 0, 40, 20, 0xFFFFFF, 13.0f, 0, std::u16string_view(u"\xD83D\xDE00 \x2026 \xFFFF \x0000"));
    add("odd-units", w);
    w.clear();
    // NaN and infinite geometry, a 1e9 font size and colour -1 on texts.
    w.textBox(nan, inf, -inf, nan, -1, 1e9f, 3, "Hostile").clippedText(nan, nan, inf, -inf, nan, -1, inf, 1, "x");
    w.line(nan, inf, 0, 0, 0, 1e30f).rectangle(-inf, nan, inf, inf, 0, 0, nan);
    add("hostile", w, 1);
    w.clear();
    w.textBox(0, 0, 64, 64, 0xFFFFFF, 300.0f, 0, "Big").clippedText(0, 0, 64, 64, 0, 0xFFFFFF, 0.4f, 0, "tiny");
    add("font-sizes", w);
    add("font-sizes-pow2", w, 1);
    w.clear();
    w.rectangle(0, 0, 8, 8, 0x0000FF).textBox(0, 0, 10, 10, 0, 13.0f, 0, "cut here");
    std::vector<std::uint8_t> cut = w.bytes();
    // "cut here" is 8 units, or 16 bytes of tail, so dropping 3 bytes ends the stream inside the
    // text box's units, after a whole rectangle.
    cut.resize(cut.size() - 3);
    // Pushed directly, since these bytes no longer match what the writer holds.
    out.push_back({"cut-record", cut, 0});
#if GLSURFACE_SEED_TABLE
    w.clear();
    glsurface::examples::buildTableFrame(w, 560, 72, 12);  // five columns: a number, a shortened name, a status
    add("table-frame", w);
#endif
    return out;
}

// For an empty seed fwrite is skipped and counts as done; the fclose result counts as well.
bool writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <dir>\n");
        return 2;
    }
    const fs::path root = argv[1];
    // These overloads throw on failure instead of returning an error.
    fs::create_directories(root / "stream");
    fs::create_directories(root / "render");
    for (const Seed& s : seeds()) {
        // The options byte comes first, because the render fuzz targets read data[0] as their
        // options and the rest as the stream.
        std::vector<std::uint8_t> render{s.options};
        render.insert(render.end(), s.bytes.begin(), s.bytes.end());
        // The first file that cannot be written ends the run with exit 1; files already written
        // stay.
        if (!writeFile(root / "stream" / (s.name + ".bin"), s.bytes) ||
            !writeFile(root / "render" / (s.name + ".bin"), render)) {
            std::fprintf(stderr, "cannot write seeds under %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
