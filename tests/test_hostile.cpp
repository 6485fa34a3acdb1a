// Hostile field values on the probe path: NaN, infinities and huge values in
// every float field of every record, counts that run past the length, and the
// longest texts one record can hold. Nothing may crash or read outside the
// stream (the stream sits in a heap block of exactly its length, so the
// sanitizer build catches any overread), every call must return, and the walk
// must go on drawing the records that follow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "api/offscreen.h"
#include "support/frame_test.h"
#include "glsurface/glsurface.h"
#include "glsurface/stream_writer.hpp"
#include "support/frame_test.h"

namespace {

// Every pixel test of this file runs on both renderers.
using Hostile = glsurface::test::RendererTest;

using glsurface::FrameImage;
using glsurface::OffscreenOptions;
using glsurface::StreamWriter;

constexpr int kSize = 64;
constexpr std::uint32_t kSentinel = 0x00FF00;  // drawn after the hostile record

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
const float kMax = std::numeric_limits<float>::max();
const float kDenormal = std::numeric_limits<float>::denorm_min();

// Renders `bytes` from a heap block of exactly their length.
FrameImage renderExact(const std::vector<std::uint8_t>& bytes, bool powerOfTwoText = false) {
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.empty() ? 1 : bytes.size()]);
    if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
    OffscreenOptions options;
    options.background = 0;
    options.powerOfTwoText = powerOfTwoText;
    options.renderer = glsurface::test::currentRenderer();
    FrameImage image;
    EXPECT_TRUE(glsurface::renderOffscreen(exact.get(), static_cast<std::int64_t>(bytes.size()), kSize, kSize,
                                           options, image));
    return image;
}

using glsurface::test::rgbAt;

// A bordered rectangle draws at once (after a flush), so it lies above
// whatever the hostile record drew and shows that the walk went on.
void writeSentinel(StreamWriter& w) { w.rectangle(56, 56, 6, 6, kSentinel, kSentinel, 1.0f); }

void patchFloat(std::vector<std::uint8_t>& bytes, std::size_t offset, float v) {
    std::memcpy(&bytes[offset], &v, 4);
}

struct RecordCase {
    const char* name;
    void (*write)(StreamWriter&);
    std::vector<std::size_t> floatOffsets;  // every float field of the record
    bool text;                              // font size matters: run both quantisation modes
};

const std::vector<RecordCase>& recordCases() {
    static const std::vector<RecordCase> cases = {
        {"line", [](StreamWriter& w) { w.line(2, 2, 50, 40, 0xFFFFFF, 3.0f); }, {1, 5, 9, 13, 21}, false},
        {"fill-only rectangle", [](StreamWriter& w) { w.rectangle(4, 4, 30, 20, 0x808080); }, {1, 5, 9, 13, 25},
         false},
        {"bordered rectangle", [](StreamWriter& w) { w.rectangle(4, 4, 30, 20, 0x808080, 0xFFFFFF, 2.0f); },
         {1, 5, 9, 13, 25}, false},
        {"border-only rectangle", [](StreamWriter& w) { w.rectangle(4, 4, 30, 20, -1, 0xFFFFFF, 2.0f); },
         {1, 5, 9, 13, 25}, false},
        {"polygon",
         [](StreamWriter& w) {
             const float xy[] = {5, 5, 50, 10, 20, 50, 40, 45};
             w.polygon(0xFF00FF, xy, 4);
         },
         {7, 11, 15, 19, 23, 27, 31, 35}, false},
        {"text box", [](StreamWriter& w) { w.textBox(2, 2, 40, 20, 0xFFFFFF, 13.0f, 0, "Hello, wide world"); },
         {1, 5, 9, 13, 21}, true},
        {"centred bold text box",
         [](StreamWriter& w) {
             w.textBox(2, 2, 40, 20, 0xFFFFFF, 13.0f, glsurface::kTextBold | glsurface::kTextCentred, "Hello");
         },
         {1, 5, 9, 13, 21}, true},
        {"clipped text",
         [](StreamWriter& w) { w.clippedText(4, 4, 40, 20, 2, 0xFFFFFF, 13.0f, 0, "Clipped text"); },
         {1, 5, 9, 13, 17, 25}, true},
    };
    return cases;
}

const float kHostileFloats[] = {kNaN, -kNaN, kInf, -kInf, 1e9f, -1e9f, kMax, -kMax, kDenormal, 0.0f, -0.0f};

std::string describe(float v) {
    if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
    return std::to_string(v);
}

// Every float field of every record, each hostile value in turn; text records
// in both quantisation modes. A fill-only rectangle is batched before the
// record, so a text or rectangle record shares a flush with it.
TEST_P(Hostile, EveryFloatFieldTakesEveryHostileValue) {
    for (const RecordCase& record : recordCases()) {
        StreamWriter base;
        base.rectangle(0, 40, 20, 20, 0x404040);
        const std::size_t recordStart = base.bytes().size();
        record.write(base);
        for (std::size_t offset : record.floatOffsets) {
            for (float value : kHostileFloats) {
                for (int mode = 0; mode < (record.text ? 2 : 1); ++mode) {
                    std::vector<std::uint8_t> bytes = base.bytes();
                    patchFloat(bytes, recordStart + offset, value);
                    StreamWriter tail;
                    writeSentinel(tail);
                    bytes.insert(bytes.end(), tail.bytes().begin(), tail.bytes().end());
                    const FrameImage image = renderExact(bytes, mode == 1);
                    ASSERT_EQ(image.width, kSize);
                    EXPECT_EQ(rgbAt(image, 58, 58), kSentinel)
                        << record.name << ", field at offset " << offset << " = " << describe(value)
                        << (mode == 1 ? ", power-of-two text" : "");
                }
            }
        }
    }
}

// A record cut anywhere (fixed fields or tail) ends the walk without reading
// past the length; everything before it is still drawn by the final flush.
TEST_P(Hostile, RecordsCutAtEveryByteEndTheWalk) {
    for (const RecordCase& record : recordCases()) {
        StreamWriter w;
        w.rectangle(0, 0, 8, 8, 0x0000FF);  // batched: drawn only by the final flush
        const std::size_t recordStart = w.bytes().size();
        record.write(w);
        const std::vector<std::uint8_t> whole = w.bytes();
        for (std::size_t cut = recordStart + 1; cut < whole.size(); ++cut) {
            const std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            const FrameImage image = renderExact(bytes);
            ASSERT_EQ(image.width, kSize);
            EXPECT_EQ(rgbAt(image, 4, 4), 0x0000FFu) << record.name << " cut to " << (cut - recordStart) << " bytes";
        }
    }
}

// A count field that claims more than the stream holds, up to 65535.
TEST_P(Hostile, CountsPastTheLengthEndTheWalk) {
    struct Case {
        const char* name;
        std::uint8_t opcode;
        std::size_t countOffset;  // from the opcode
        std::size_t fixedLength;
    } cases[] = {{"polygon", 'P', 5, 7}, {"text box", 'T', 26, 28}, {"clipped text", 'X', 30, 32}};
    const std::uint16_t counts[] = {1, 2, 100, 0x8000, 0xFFFF};
    for (const Case& c : cases) {
        for (std::uint16_t count : counts) {
            StreamWriter w;
            w.rectangle(0, 0, 8, 8, 0x0000FF);
            const std::size_t start = w.bytes().size();
            std::vector<std::uint8_t> bytes = w.bytes();
            bytes.resize(start + c.fixedLength, 0);
            bytes[start] = c.opcode;
            if (c.opcode != 'P') patchFloat(bytes, start + (c.opcode == 'T' ? 21 : 25), 13.0f);  // font size
            bytes[start + c.countOffset] = static_cast<std::uint8_t>(count & 0xFF);
            bytes[start + c.countOffset + 1] = static_cast<std::uint8_t>(count >> 8);
            // One unit or point short of the claim, filled with 'A's.
            const std::size_t unit = c.opcode == 'P' ? 8 : 2;
            const std::size_t present = std::min<std::size_t>(count - 1u, 64u) * unit;
            bytes.resize(bytes.size() + present, 0x41);
            const FrameImage image = renderExact(bytes);
            ASSERT_EQ(image.width, kSize);
            EXPECT_EQ(rgbAt(image, 4, 4), 0x0000FFu) << c.name << " claiming " << count;
        }
    }
}

// The longest texts one record can hold, in both text records, at ordinary and
// hostile font sizes and in both quantisation modes. "Distinct" asks for 65535
// different code units (every glyph a miss, the atlas wiped many times);
// "same" makes box texts shorten through the whole run.
TEST_P(Hostile, LongestTextsReturnAndTheWalkGoesOn) {
    std::u16string same(65535, u'W');
    std::u16string distinct(65535, u'\0');
    for (std::size_t i = 0; i < distinct.size(); ++i) distinct[i] = static_cast<char16_t>(i + 1);
    struct Text {
        const char* name;
        const std::u16string* units;
    } texts[] = {{"same", &same}, {"distinct", &distinct}};
    const float fontSizes[] = {13.0f, 1e9f, kInf, kNaN};
    for (const Text& text : texts) {
        for (float fontSize : fontSizes) {
            for (int mode = 0; mode < 2; ++mode) {
                // The distinct run rasterises every code unit: once at an
                // ordinary size is enough to cover the atlas wipes.
                if (text.units == &distinct && (mode == 1 || fontSize != 13.0f)) continue;
                for (char opcode : {'T', 'X'}) {
                    StreamWriter w;
                    if (opcode == 'T') {
                        w.textBox(2, 2, 40, 20, 0xFFFFFF, fontSize, 0, *text.units);
                    } else {
                        w.clippedText(0, 0, 50, 30, 2, 0xFFFFFF, fontSize, 0, *text.units);
                    }
                    writeSentinel(w);
                    const FrameImage image = renderExact(w.bytes(), mode == 1);
                    ASSERT_EQ(image.width, kSize);
                    EXPECT_EQ(rgbAt(image, 58, 58), kSentinel)
                        << opcode << " record, " << text.name << " units, font size " << describe(fontSize)
                        << (mode == 1 ? ", power-of-two text" : "");
                }
            }
        }
    }
}

// Many records with hostile values in one frame: what each leaves behind in
// renderer state (scissor, stencil, line width, rejected calls) must not stop
// the next from drawing. The OpenGL run also goes through the exported probe.
TEST_P(Hostile, HostileRecordsInOneFrameThroughTheProbe) {
    StreamWriter w;
    for (float v : kHostileFloats) {
        w.line(v, 0, 10, v, 0xFFFFFF, v);
        w.rectangle(v, v, v, v, 0x808080, 0xFFFFFF, v);
        const float xy[] = {v, 0, 10, v, v, v};
        w.polygon(0xFF00FF, xy, 3);
        w.textBox(v, v, v, v, 0xFFFFFF, v, 0, "abc");
        w.clippedText(v, v, v, v, v, 0xFFFFFF, v, 0, "abc");
    }
    writeSentinel(w);
    const std::vector<std::uint8_t> bytes = w.bytes();
    EXPECT_EQ(rgbAt(renderExact(bytes), 58, 58), kSentinel);
    if (GetParam() != glsurface::SurfaceKind::OpenGl) return;
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[bytes.size()]);
    std::memcpy(exact.get(), bytes.data(), bytes.size());
    EXPECT_EQ(gpu_probe_pixel(exact.get(), static_cast<std::int32_t>(bytes.size()), kSize, kSize, 58, 58) & 0xFFFFFFu,
              kSentinel);
}

GLSURFACE_ON_BOTH_RENDERERS(Hostile);

// Values an OpenGL renderer rejects must not inherit what came before: a
// clip rectangle without a whole pixel, and line or border widths at or
// below zero or NaN, draw nothing (a border's fill still draws), however
// wide the line before them was and whatever scissor was in force.
TEST(Hostile, RejectedSizesDrawNothing) {
    constexpr int kFrame = 128;
    // Pixels of `rgb` in [x0, x1) x [y0, y1).
    auto count = [](const FrameImage& image, int x0, int y0, int x1, int y1, std::uint32_t rgb) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += rgbAt(image, x, y) == rgb ? 1 : 0;
        return n;
    };
    glsurface::SurfaceKind kind = glsurface::SurfaceKind::OpenGl;
    auto render = [&kind](const StreamWriter& w) {
        FrameImage image;
        OffscreenOptions options;
        options.renderer = kind;
        EXPECT_TRUE(glsurface::renderOffscreen(w.data(), w.size(), kFrame, kFrame, options, image));
        return image;
    };
    const std::u16string text(10, u'H');
    for (glsurface::SurfaceKind each : {glsurface::SurfaceKind::OpenGl, glsurface::SurfaceKind::Software}) {
        kind = each;
        SCOPED_TRACE(each == glsurface::SurfaceKind::OpenGl ? "OpenGL renderer" : "software renderer");
        for (float bad : {0.0f, -1.0f, -0.0f, -1e9f, kNaN, -kInf, 0.5f}) {
            // Clipped text: first one over the whole frame, whose scissor box
            // OpenGL keeps, then the one with no pixel in its clip.
            for (int field = 0; field < 2; ++field) {
                StreamWriter w;
                w.clippedText(0, 0, kFrame, kFrame, 0, 0x00FF00, 8.0f, 0, u"");
                w.clippedText(50, 50, field == 0 ? bad : 30.0f, field == 1 ? bad : 30.0f, 3, 0xFFFFFF, 40.0f, 0, text);
                const FrameImage image = render(w);
                EXPECT_EQ(count(image, 0, 0, kFrame, kFrame, 0xFFFFFF), 0)
                    << "clip " << (field == 0 ? "width " : "height ") << describe(bad);
            }
            if (bad > 0.0f) continue;  // a clip with no whole pixel, but a line width that draws
            // A 50-pixel line, then a line and a border of the bad width.
            StreamWriter w;
            w.line(0, 10, 30, 10, 0x0000FF, 50.0f);
            w.line(60, 100, 120, 100, 0xFFFFFF, bad);
            w.rectangle(60, 40, 40, 30, -1, 0xFF0000, bad);
            w.rectangle(60, 75, 20, 10, 0x00FF00, 0xFF0000, bad);
            const FrameImage image = render(w);
            EXPECT_EQ(count(image, 40, 36, kFrame, kFrame, 0xFFFFFF), 0) << "line width " << describe(bad);
            EXPECT_EQ(count(image, 40, 36, kFrame, kFrame, 0xFF0000), 0) << "border width " << describe(bad);
            EXPECT_EQ(count(image, 40, 36, kFrame, kFrame, 0x00FF00), 20 * 10) << "the fill of border width "
                                                                              << describe(bad);
        }
    }
}

}  // namespace
