// Prints fixed records written by the C++ StreamWriter as "name hex" lines,
// so the Python writer's tests can compare byte for byte.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "glsurface/stream_writer.hpp"

namespace {

// Writes the name, a space, then every byte of the writer's buffer as two lowercase hex digits, so
// each call prints exactly one line the Python tests can match against their own writer's bytes.
void print(const char* name, const glsurface::StreamWriter& w) {
    std::printf("%s ", name);
    for (std::uint8_t b : w.bytes()) std::printf("%02x", b);
    std::printf("\n");
}

}  // namespace

// The layout constants of glsurface/stream_format.h as bytes: the six
// opcodes, the six fixed sizes, the three count offsets, the point and unit
// sizes (one byte each), the largest count (uint16) and the two insets
// (float32), all little-endian.
void printFormat() {
    // Each constant is narrowed to uint8_t inside a braced list, so one whose value does not fit a
    // byte stops the build rather than printing a wrong vector.
    const std::uint8_t bytes[] = {GLSURFACE_OP_FLUSH, GLSURFACE_OP_LINE, GLSURFACE_OP_RECTANGLE, GLSURFACE_OP_POLYGON,
                                  GLSURFACE_OP_TEXT_BOX, GLSURFACE_OP_CLIPPED_TEXT, GLSURFACE_FLUSH_SIZE,
                                  GLSURFACE_LINE_SIZE, GLSURFACE_RECTANGLE_SIZE, GLSURFACE_POLYGON_HEAD_SIZE,
                                  GLSURFACE_TEXT_BOX_HEAD_SIZE, GLSURFACE_CLIPPED_TEXT_HEAD_SIZE,
                                  GLSURFACE_POLYGON_COUNT_AT, GLSURFACE_TEXT_BOX_COUNT_AT,
                                  GLSURFACE_CLIPPED_TEXT_COUNT_AT, GLSURFACE_POINT_SIZE, GLSURFACE_UNIT_SIZE};
    std::printf("format ");
    for (std::uint8_t b : bytes) std::printf("%02x", b);
    // The largest count goes out low byte first, the same order put16 uses for counts inside
    // records.
    std::printf("%02x%02x", GLSURFACE_MAX_COUNT & 0xFFu, GLSURFACE_MAX_COUNT >> 8);
    // The insets are printed as their raw float bits, copied with memcpy and sent low byte first,
    // as putF writes floats.
    for (float f : {glsurface::kTextLeftInset, glsurface::kTextRightInset}) {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        for (int i = 0; i < 4; ++i) std::printf("%02x", static_cast<unsigned>((u >> (8 * i)) & 0xFFu));
    }
    std::printf("\n");
}

int main() {
    using glsurface::StreamWriter;
    printFormat();
    {
        StreamWriter w;
        print("rectangle", w.rectangle(10, 20, 100, 24, 0xF0F0F0, -1, 1.0f));
    }
    {
        StreamWriter w;
        print("text_box", w.textBox(4, 0, 80, 24, 0x202020, 13.0f, 0, "Hi"));
    }
    {
        StreamWriter w;
        // Covers negative, fractional, very large and negative-zero coordinates; colour -1 goes
        // through putI as the bytes ff ff ff ff.
        print("line", w.line(-1.5f, 2.25f, 1e30f, -0.0f, -1, 0.5f));
    }
    {
        StreamWriter w;
        const float xy[] = {10, 10, 90, 10, 50, 70};
        // The second polygon has no points: only opcode, colour and a zero count are written, and
        // the loop never touches the null pointer.
        print("polygon", w.polygon(0x336699, xy, 3).polygon(0x7F000001, nullptr, 0));
    }
    {
        StreamWriter w;
        print("unicode", w.textBox(0.5f, 1.25f, 300, 30, 0x10203040, 17.5f,
                                   glsurface::kTextBold | glsurface::kTextCentred, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\xF0\x9D\x84\x9E"));
    }
    {
        StreamWriter w;
        print("clipped", w.clippedText(5, 6, 70, 20, -3.75f, 0x00FF00, 12, glsurface::kTextBold, "clip me"));
    }
    {
        StreamWriter w;
        // Colours with the top bit set are cast to int32 so putI must keep all 32 bits unchanged
        // in both directions.
        print("colours", w.rectangle(0, 0, 1, 1, 0x7F123456, static_cast<std::int32_t>(0xFFFFFFFF), 2.5f)
                             .rectangle(1, 1, 2, 2, static_cast<std::int32_t>(0x80000000), 0x00FFFFFF, 0));
    }
    {
        StreamWriter w;
        // raw bytes follow the flush with no record layout, as a host terminator or a malformed
        // tail would.
        print("flush_raw", w.flush().raw(0).raw(0x66));
    }
    {
        StreamWriter w;
        // 70000 units exceed GLSURFACE_MAX_COUNT, so clampCount writes that maximum as the count
        // and only that many units follow.
        print("long_text", w.textBox(0, 0, 10, 10, 0, 13, 0, std::u16string(70000, u'a')));
    }
    {
        StreamWriter w;
        // Several records chained into one buffer, flush included, to check that records sit back
        // to back with no padding.
        w.rectangle(0, 0, 40, 30, 0xCC3300).flush().textBox(0, 0, 40, 30, 0xFFFFFF, 20, 1, "W");
        const float tri[] = {20, 0, 40, 30, 0, 30};
        print("frame", w.polygon(0x0000FF, tri, 3).line(0, 15.5f, 40, 15.5f, 0x00FF00, 1));
    }
    return 0;
}
