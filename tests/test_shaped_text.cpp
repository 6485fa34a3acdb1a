// Shaped text (flag bit 2): the platform's engine through the shaping seam,
// the box layout of shaped lines, and frames drawn with both renderers.
// Widths are checked against HarfBuzz shaping the same font file on its own
// (Linux); order, clusters, shortening and placement hold for any engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "glsurface/glsurface.h"
#include "platform/shaping.h"
#include "support/frame_test.h"
#include "support/text_surface.h"
#include "text/layout.h"
#include "text/shaped_text.h"
#include "text/text_box_plan.h"

#ifndef _WIN32
#include <hb-ot.h>
#include <hb.h>

#include "platform/x11/fallback_fonts.h"
#include "platform/x11/font_files.h"
#endif

namespace {

using glsurface::FrameImage;
using glsurface::ShapedGlyph;
using glsurface::ShapedLine;
using glsurface::ShapedText;
using glsurface::StreamWriter;
using glsurface::SurfaceKind;
using glsurface::test::StreamText;
using glsurface::test::TextSurface;

constexpr std::uint8_t kShaped = glsurface::kTextShaped;
constexpr std::int32_t kBlack = 0x000000;
constexpr std::int32_t kWhite = 0xFFFFFF;

// Samples of the scripts the engines must shape: joining forms, right to left,
// conjuncts and reordered vowels, marks above and below, combining accents.
struct Sample {
    const char* name;
    std::u16string text;
};
const Sample kSamples[] = {
    {"Arabic", u"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"},
    {"Hebrew", u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"},
    {"Devanagari", u"\u0915\u094D\u0937\u093F\u0924\u093F \u0939\u093F\u0928\u094D\u0926\u0940"},
    {"Thai", u"\u0E01\u0E23\u0E38\u0E07\u0E40\u0E17\u0E1E\u0E21\u0E2B\u0E32\u0E19\u0E04\u0E23"},
    {"combining accents", u"e\u0301a\u0300o\u0302\u0323n\u0303"},
};

bool shape(TextSurface& s, const std::u16string& text, ShapedLine& line, bool bold = false) {
    return glsurface::platform::shapeText(*s.surface.platform, bold,
                                          reinterpret_cast<const std::uint16_t*>(text.data()),
                                          static_cast<std::uint32_t>(text.size()), line);
}

std::vector<std::uint32_t> clustersOf(const ShapedLine& line) {
    std::vector<std::uint32_t> clusters;
    for (const ShapedGlyph& g : line.glyphs) clusters.push_back(g.cluster);
    return clusters;
}

// ---- the engine, through the seam -------------------------------------------

class ShapingEngine : public ::testing::Test {
protected:
    void SetUp() override {
        GLSURFACE_REQUIRE_SURFACE(s);
        ShapedLine probe;
        if (!shape(s, u"a", probe)) GTEST_SKIP() << "this platform has no shaping engine yet";
    }
    TextSurface s{SurfaceKind::Software, 64, 64};
};

// Every unit lies in exactly one cluster, every cluster starts at a unit
// that is neither the low half of a pair nor a mark, and advances are whole
// pixels of the reference em.
TEST_F(ShapingEngine, ClustersCoverEveryUnitAndAdvancesAreWholeReferencePixels) {
    for (const Sample& sample : kSamples) {
        ShapedLine line;
        ASSERT_TRUE(shape(s, sample.text, line)) << sample.name;
        ASSERT_FALSE(line.glyphs.empty()) << sample.name;
        std::vector<bool> starts(sample.text.size(), false);
        for (const ShapedGlyph& g : line.glyphs) {
            ASSERT_LT(g.cluster, sample.text.size()) << sample.name;
            starts[g.cluster] = true;
            const float reference = g.advance * glsurface::kReferenceEm;
            EXPECT_EQ(reference, std::round(reference)) << sample.name;
        }
        EXPECT_TRUE(starts[0]) << sample.name;
        for (std::size_t i = 0; i < sample.text.size(); ++i) {
            const char16_t c = sample.text[i];
            const bool mark = c == 0x0301 || c == 0x0300 || c == 0x0302 || c == 0x0323 || c == 0x0303 ||
                              c == 0x094D || c == 0x093F || c == 0x0940 || c == 0x0E38;
            if (mark) {
                EXPECT_FALSE(starts[i]) << sample.name << ": a cluster starts at the mark at " << i;
            }
        }
    }
}

// Hebrew with a number, in a right-to-left paragraph and inside a
// left-to-right one: the letters run right to left, the digits left to right.
TEST_F(ShapingEngine, MixedRightToLeftTextWithNumbersComesInVisualOrder) {
    struct Case {
        const char* what;
        std::u16string text;
        bool rightToLeft;
        std::vector<std::uint32_t> clusters;  // of the glyphs, left to right
    } cases[] = {
        // alef bet, space, 1 2, space, gimel dalet
        {"right-to-left paragraph", u"\u05D0\u05D1 12 \u05D2\u05D3", true, {7, 6, 5, 3, 4, 2, 1, 0}},
        // a b, space, alef bet, space, 1 2: the number follows the Hebrew to its left
        {"left-to-right paragraph", u"ab \u05D0\u05D1 12", false, {0, 1, 2, 6, 7, 5, 4, 3}},
        {"no strong character", u"12 + 3", false, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        ShapedLine line;
        ASSERT_TRUE(shape(s, c.text, line)) << c.what;
        EXPECT_EQ(line.rightToLeft, c.rightToLeft) << c.what;
        EXPECT_EQ(clustersOf(line), c.clusters) << c.what;
    }
}

// U+1D400 (two units) is one glyph of one cluster; a lone half is the
// missing glyph of the face, one per unit.
TEST_F(ShapingEngine, ASurrogatePairIsOneGlyphAndALoneHalfIsTheMissingGlyph) {
    ShapedLine line;
    ASSERT_TRUE(shape(s, u"\U0001D400", line));
    ASSERT_EQ(line.glyphs.size(), 1u);
    EXPECT_EQ(line.glyphs[0].cluster, 0u);
    EXPECT_GT(line.glyphs[0].advance, 0.0f);

    ASSERT_TRUE(shape(s, std::u16string(1, char16_t(0xD835)) + u"a", line));
    ASSERT_EQ(line.glyphs.size(), 2u);
    EXPECT_EQ(line.glyphs[0].glyphIndex, 0u) << "a lone high half";
    EXPECT_EQ(line.glyphs[0].face, glsurface::kOwnFace);
    EXPECT_EQ(line.glyphs[1].cluster, 1u);
}

#ifndef _WIN32
// HarfBuzz on its own over the font file the library draws the sample with
// (the face itself, or the fallback the library chose for it): the same
// glyphs, and each advance and offset within a pixel of the reference em of
// HarfBuzz's, scaled from font units (the library rounds nominal advances
// and the font's adjustments each to whole pixels).
TEST_F(ShapingEngine, WidthsAreHarfBuzzsOwnForTheSameFontFile) {
    for (const Sample& sample : kSamples) {
        ShapedLine line;
        ASSERT_TRUE(shape(s, sample.text, line)) << sample.name;
        // The face of the sample's letters (spaces may come from the face itself).
        glsurface::ShapedFaceId face = glsurface::kOwnFace;
        for (const ShapedGlyph& g : line.glyphs) face = std::max(face, g.face);
        const glsurface::x11::FontFile* file =
            face == glsurface::kOwnFace ? &glsurface::x11::segoeUiFile(false)
                                        : glsurface::x11::fallbackFileAt(false, face - 1);
        ASSERT_TRUE(file && file->found) << sample.name;
        bool oneFace = true;
        for (const ShapedGlyph& g : line.glyphs) oneFace = oneFace && (g.face == face || g.face == 0);
        if (!oneFace) {
            ADD_FAILURE() << sample.name << " drew from more than one fallback face";
            continue;
        }

        hb_blob_t* blob = hb_blob_create_from_file(file->path.c_str());
        hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(file->index));
        hb_font_t* font = hb_font_create(hbFace);
        const unsigned upem = hb_face_get_upem(hbFace);
        hb_font_set_scale(font, static_cast<int>(upem), static_cast<int>(upem));
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf16(buffer, reinterpret_cast<const std::uint16_t*>(sample.text.data()),
                            static_cast<int>(sample.text.size()), 0, -1);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        const double toReference = static_cast<double>(glsurface::kReferenceEm) / upem;

        ASSERT_EQ(line.glyphs.size(), count) << sample.name;
        double width = 0, expectedWidth = 0;
        for (unsigned i = 0; i < count; ++i) {
            const ShapedGlyph& g = line.glyphs[i];
            if (g.face != face) continue;  // a space of the face itself, in a fallback sample
            EXPECT_EQ(g.glyphIndex, info[i].codepoint) << sample.name << " glyph " << i;
            EXPECT_NEAR(g.advance * glsurface::kReferenceEm, pos[i].x_advance * toReference, 1.0)
                << sample.name << " glyph " << i;
            EXPECT_NEAR(g.offsetX * glsurface::kReferenceEm, pos[i].x_offset * toReference, 1.0)
                << sample.name << " glyph " << i;
            EXPECT_NEAR(g.offsetY * glsurface::kReferenceEm, pos[i].y_offset * toReference, 1.0)
                << sample.name << " glyph " << i;
            width += g.advance * glsurface::kReferenceEm;
            expectedWidth += pos[i].x_advance * toReference;
        }
        EXPECT_NEAR(width, expectedWidth, 0.5 * count + 0.5) << sample.name;
        hb_buffer_destroy(buffer);
        hb_font_destroy(font);
        hb_face_destroy(hbFace);
        hb_blob_destroy(blob);
    }
}
#endif

// A stream of distinct texts keeps the surface's shaped lines within their
// bounds, and a text larger than the whole budget is shaped but not kept.
TEST_F(ShapingEngine, TheCacheOfShapedLinesStaysBounded) {
    glsurface::ShapedTextCache& cache = s.surface.shaping;
    for (std::uint32_t i = 0; i < 3 * glsurface::kMaxShapedTexts; ++i) {
        std::u16string text = u"\u05E9\u05DC\u05D5\u05DD ";
        text += std::u16string(1, static_cast<char16_t>(0x4E00 + i));
        text += std::u16string(40 + i % 200, u'\u0628');
        const ShapedText& shaped = glsurface::shapeUnits(s.surface, false, reinterpret_cast<const std::uint16_t*>(text.data()),
                                                         static_cast<std::uint32_t>(text.size()));
        ASSERT_TRUE(shaped.shaped);
    }
    std::size_t kept = 0;
    for (const ShapedText& e : cache.entries) kept += e.used ? 1 : 0;
    EXPECT_LE(kept, glsurface::kMaxShapedTexts);
    EXPECT_LE(cache.bytes, glsurface::kShapedTextBytes);
    EXPECT_GT(cache.evictions, 0u);

    const std::u16string huge(60000, u'\u0628');
    const auto* units = reinterpret_cast<const std::uint16_t*>(huge.data());
    const ShapedText& shaped = glsurface::shapeUnits(s.surface, false, units, static_cast<std::uint32_t>(huge.size()));
    EXPECT_TRUE(shaped.shaped);
    EXPECT_EQ(&shaped, &cache.oversized);
    EXPECT_LE(cache.bytes, glsurface::kShapedTextBytes);
}

// ---- measuring and the box layout -------------------------------------------

// gpu_measure_text with bit 2 gives the shaped width, the one the layout
// compares: a box that leaves exactly that width is not shortened, a box a
// little narrower is.
TEST(ShapedMeasure, MeasuredWidthIsWhatTheLayoutCompares) {
    TextSurface s(SurfaceKind::Software, 64, 64);
    GLSURFACE_REQUIRE_SURFACE(s);
    const float fontSize = 15.0f;
    for (const Sample& sample : kSamples) {
        const auto* units = reinterpret_cast<const std::uint16_t*>(sample.text.data());
        const auto count = static_cast<std::int32_t>(sample.text.size());
        const float measured = gpu_measure_text(units, count, fontSize, kShaped);
        const ShapedText& shaped = glsurface::shapeUnits(s.surface, false, units, static_cast<std::uint32_t>(count));
        if (!shaped.shaped) GTEST_SKIP() << "this platform has no shaping engine yet";
        EXPECT_EQ(measured, shaped.prefix[sample.text.size()] * fontSize) << sample.name;
        EXPECT_EQ(measured, glsurface::measureTextBox(s.surface, units, static_cast<std::uint32_t>(count), fontSize,
                                                      false, true))
            << sample.name;

        glsurface::TextBoxInput in;
        in.fontSize = fontSize;
        in.width = measured + fontSize * glsurface::kTextLeftInset + fontSize * glsurface::kTextRightInset;
        auto plan = [&](float width) {
            in.width = width;
            return glsurface::planTextBox(
                in, shaped.prefix.data(), static_cast<std::uint32_t>(count), [] { return 1.0f; },
                [&](std::uint32_t i) { return shaped.cut[i] != 0; });
        };
        EXPECT_FALSE(plan(in.width).ellipsis) << sample.name;
        EXPECT_TRUE(plan(in.width - 0.01f).ellipsis) << sample.name;
    }
}

// Quads of one box text drawn alone, left to right as the batch holds them.
struct BoxQuad {
    float x0, x1;
    float texLeft;
};
std::vector<BoxQuad> drawBox(TextSurface& s, const StreamText& text, float width, float fontSize, std::uint8_t flags) {
    glsurface::clearBatches();
    glsurface::TextBoxRecord r{};
    r.x = 10;
    r.y = 10;
    r.width = width;
    r.height = 30;
    r.fontSize = fontSize;
    r.flags = flags;
    r.text = text.run();
    glsurface::drawTextBox(s.surface, r);
    std::vector<BoxQuad> quads;
    const auto& batch = glsurface::glyphBatch();
    for (std::size_t q = 0; q * 8 < batch.positions.size(); ++q) {
        quads.push_back({batch.positions[q * 8], batch.positions[q * 8 + 2], batch.texcoords[q * 8]});
    }
    glsurface::clearBatches();
    return quads;
}

// Box texts of every width from nothing to the whole text: the text is cut
// only where a cluster starts (never inside a surrogate pair, never before
// a mark), and the ellipsis is drawn at the logical end: rightmost in a
// left-to-right paragraph, leftmost in a right-to-left one.
class ShapedBox : public glsurface::test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        GLSURFACE_REQUIRE_SURFACE(s);
        ShapedLine probe;
        if (!shape(s, u"a", probe)) GTEST_SKIP() << "this platform has no shaping engine yet";
    }
    TextSurface s{GetParam(), 300, 60};
};

TEST_P(ShapedBox, EllipsisNeverSplitsAClusterOrAPairAndSitsAtTheLogicalEnd) {
    const float fontSize = 16.0f;
    const std::u16string latin = u"e\u0301\U0001D400o\u0302\u0323\U0001D400\u0915\u094D\u0937\u093F";
    const std::u16string hebrew = u"\u05E9\u05B8\u05DC\u05D5\u05B9\u05DD \U0001D400\u05D0";
    for (const std::u16string& text : {latin, hebrew}) {
        const StreamText units(text);
        const auto count = static_cast<std::uint32_t>(text.size());
        const ShapedText& shaped = glsurface::shapeRun(s.surface, false, units.run());
        ASSERT_TRUE(shaped.shaped);
        const ShapedText copy = shaped;
        const glsurface::Glyph ellipsis = s.glyph(s.font(fontSize), u'\u2026');
        const float full = copy.prefix[count] * fontSize + fontSize * (glsurface::kTextLeftInset + glsurface::kTextRightInset);
        for (float width = 0; width <= full + 1; width += 0.5f) {
            glsurface::TextBoxInput in;
            in.width = width;
            in.fontSize = fontSize;
            const glsurface::TextBoxPlan plan = glsurface::planTextBox(
                in, copy.prefix.data(), count, [&] { return ellipsis.advance; },
                [&](std::uint32_t i) { return copy.cut[i] != 0; });
            if (plan.kept < count) {
                const char16_t at = text[plan.kept];
                EXPECT_FALSE(at >= 0xDC00 && at <= 0xDFFF) << "cut inside a pair at " << plan.kept;
                EXPECT_FALSE(at == 0x0301 || at == 0x0302 || at == 0x0323 || at == 0x094D || at == 0x0937 ||
                             at == 0x093F || at == 0x05B8 || at == 0x05B9)
                    << "cut before a mark or inside a conjunct at " << plan.kept;
            }
            const std::vector<BoxQuad> quads = drawBox(s, units, width, fontSize, kShaped);
            if (!plan.ellipsis) continue;
            ASSERT_FALSE(quads.empty());
            const BoxQuad& end = copy.rightToLeft ? quads.front() : quads.back();
            EXPECT_EQ(end.texLeft, ellipsis.texLeft) << "width " << width;
            for (const BoxQuad& q : quads) {
                if (copy.rightToLeft) {
                    EXPECT_GE(q.x0, end.x0) << "width " << width;
                } else {
                    EXPECT_LE(q.x0, end.x0) << "width " << width;
                }
            }
        }
    }
}

GLSURFACE_ON_BOTH_RENDERERS(ShapedBox);

// ---- frames -------------------------------------------------------------

class ShapedFrames : public glsurface::test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        TextSurface probeSurface(SurfaceKind::Software, 8, 8);
        GLSURFACE_REQUIRE_SURFACE(probeSurface);
        ShapedLine probe;
        if (!shape(probeSurface, u"a", probe)) GTEST_SKIP() << "this platform has no shaping engine yet";
    }
};

// Frames on white.
FrameImage renderOnWhite(const StreamWriter& w, int width, int height) {
    glsurface::OffscreenOptions options;
    options.background = kWhite;
    return glsurface::test::render(w, width, height, options);
}

// Columns holding any pixel other than the background, left to right.
struct InkColumns {
    int first = -1, last = -1;
    int runs = 0;  // separate stretches of inked columns
};
InkColumns inkColumns(const FrameImage& image, int y0, int y1, std::uint32_t background) {
    InkColumns ink;
    bool previous = false;
    for (int x = 0; x < image.width; ++x) {
        bool any = false;
        for (int y = y0; y < y1 && !any; ++y) any = glsurface::test::rgbAt(image, x, y) != background;
        if (any) {
            if (ink.first < 0) ink.first = x;
            ink.last = x;
            if (!previous) ++ink.runs;
        }
        previous = any;
    }
    return ink;
}

// A right-to-left paragraph ends the left inset's width before the box's
// right edge; the same letters in a left-to-right paragraph start the left
// inset's width after its left edge.
TEST_P(ShapedFrames, ARightToLeftParagraphStartsAtTheRightInset) {
    const float fontSize = 26.0f;  // insets of 10 and 8 pixels
    const float x = 20, width = 260;
    StreamWriter rtl, ltr;
    rtl.textBox(x, 0, width, 40, kBlack, fontSize, kShaped, u"\u05E9\u05DC\u05D5\u05DD");
    ltr.textBox(x, 0, width, 40, kBlack, fontSize, kShaped, u"abc \u05E9\u05DC\u05D5\u05DD");
    const FrameImage right = renderOnWhite(rtl, 300, 40);
    const FrameImage left = renderOnWhite(ltr, 300, 40);
    const InkColumns r = inkColumns(right, 0, 40, kWhite);
    const InkColumns l = inkColumns(left, 0, 40, kWhite);
    ASSERT_GE(r.first, 0);
    ASSERT_GE(l.first, 0);
    const float end = x + width - fontSize * glsurface::kTextLeftInset;  // 270
    EXPECT_LE(r.last, end + 1) << "the ink ends at the right inset";
    EXPECT_GE(r.last, end - 4) << "the ink ends at the right inset";
    EXPECT_GT(r.first, x + width / 2) << "nothing near the left";
    EXPECT_LE(l.first, x + fontSize * glsurface::kTextLeftInset + 4) << "a left-to-right paragraph starts at the left";
    EXPECT_LT(l.last, x + width / 2);
}

// U+1D400 shaped is one glyph, drawn as one connected shape within its
// advance; unshaped it is two missing glyphs side by side. Measured, it is
// the one glyph's advance.
TEST_P(ShapedFrames, ASurrogatePairMeasuresAndDrawsAsOneGlyph) {
    const std::u16string pair = u"\U0001D400";
    const auto* units = reinterpret_cast<const std::uint16_t*>(pair.data());
    StreamWriter shapedStream, plainStream;
    shapedStream.clippedText(0, 0, 200, 40, 10, kBlack, 30, kShaped, pair);
    plainStream.clippedText(0, 0, 200, 40, 10, kBlack, 30, 0, pair);
    const InkColumns shaped = inkColumns(renderOnWhite(shapedStream, 200, 40), 0, 40, kWhite);
    const InkColumns plain = inkColumns(renderOnWhite(plainStream, 200, 40), 0, 40, kWhite);
    EXPECT_EQ(shaped.runs, 1) << "one connected glyph";
    ASSERT_GE(plain.first, 0);
    EXPECT_LT(shaped.last - shaped.first, plain.last - plain.first) << "narrower than two missing glyphs";
    const float advance = gpu_measure_text(units, 2, 30, kShaped);
    EXPECT_LE(shaped.last, 10 + advance + 3) << "within its own advance";

    TextSurface s(SurfaceKind::Software, 8, 8);
    GLSURFACE_REQUIRE_SURFACE(s);
    ShapedLine line;
    ASSERT_TRUE(shape(s, pair, line));
    ASSERT_EQ(line.glyphs.size(), 1u);
    EXPECT_EQ(gpu_measure_text(units, 2, 30, kShaped), line.glyphs[0].advance * 30);
    EXPECT_NE(gpu_measure_text(units, 2, 30, kShaped), gpu_measure_text(units, 2, 30, 0));
}

// Where the font has no kerning or ligature for a text (digits are
// tabular), shaping changes no pixel, in box and clipped texts, regular and
// bold, at a fractional size too.
TEST_P(ShapedFrames, ShapedLatinEqualsUnshapedWithoutKerningOrLigatures) {
    const std::u16string text = u"1234 5678 90 0.5";
    for (std::uint8_t weight : {std::uint8_t{0}, glsurface::kTextBold}) {
        for (float size : {13.0f, 17.5f}) {
            StreamWriter shaped, plain;
            shaped.textBox(0, 0, 200, 30, kBlack, size, std::uint8_t(weight | kShaped), text)
                .clippedText(0, 30, 90, 30, 3.25f, kBlack, size, std::uint8_t(weight | kShaped), text);
            plain.textBox(0, 0, 200, 30, kBlack, size, weight, text).clippedText(0, 30, 90, 30, 3.25f, kBlack, size,
                                                                                 weight, text);
            EXPECT_TRUE(glsurface::test::framesEqual(glsurface::test::render(shaped, 200, 60, {}),
                                                     glsurface::test::render(plain, 200, 60, {})))
                << "weight " << int(weight) << " size " << size;
            const auto* units = reinterpret_cast<const std::uint16_t*>(text.data());
            EXPECT_EQ(gpu_measure_text(units, static_cast<std::int32_t>(text.size()), size, weight | kShaped),
                      gpu_measure_text(units, static_cast<std::int32_t>(text.size()), size, weight));
        }
    }
}

// Shaped and unshaped texts of the same stream in one frame, interleaved
// with rectangles: each draws what it draws in a frame of its own.
TEST_P(ShapedFrames, ShapedAndUnshapedTextsShareAFrame) {
    const std::u16string arabic = u"\u0645\u0631\u062D\u0628\u0627";
    auto shapedRow = [&](StreamWriter& w) {
        w.textBox(0, 0, 200, 30, kBlack, 18, kShaped, arabic);
        w.clippedText(0, 60, 200, 30, 5, 0x203040, 18, kShaped, u"\u05E9\u05DC\u05D5\u05DD 12");
    };
    auto plainRow = [&](StreamWriter& w) {
        w.textBox(0, 30, 200, 30, kBlack, 18, 0, arabic);
        w.rectangle(150, 90, 40, 20, 0x80C0FF);
        w.clippedText(0, 90, 140, 30, 5, 0x203040, 18, 0, u"\u05E9\u05DC\u05D5\u05DD 12");
    };
    StreamWriter both, shapedOnly, plainOnly;
    shapedRow(both);
    plainRow(both);
    shapedRow(shapedOnly);
    plainRow(plainOnly);
    const FrameImage all = glsurface::test::render(both, 200, 120, {});
    const FrameImage shaped = glsurface::test::render(shapedOnly, 200, 120, {});
    const FrameImage plain = glsurface::test::render(plainOnly, 200, 120, {});
    FrameImage expected = plain;
    for (int y : {0, 60}) {  // the shaped rows
        for (int row = y; row < y + 30; ++row) {
            std::copy_n(&shaped.rgba[static_cast<std::size_t>(row) * 200 * 4], 200 * 4,
                        &expected.rgba[static_cast<std::size_t>(row) * 200 * 4]);
        }
    }
    EXPECT_TRUE(glsurface::test::framesEqual(all, expected));
    // And shaping changed what the Arabic looks like.
    EXPECT_GT(glsurface::test::frameDifference(shaped, plain).pixels, 0u);
}

GLSURFACE_ON_BOTH_RENDERERS(ShapedFrames);

}  // namespace
