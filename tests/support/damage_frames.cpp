/*
 * Builds seeded sequences of stream frames for the kept-frame tests. damageSequence fills a Scene
 * with random cell texts and a checkerboard of fills; then, for every frame after the first, it
 * may drop a pending wipe or font flood and applies one random edit. build turns the Scene into
 * StreamWriter bytes in a fixed order. Because the Scene is the only state carried between frames,
 * each frame differs from the previous one only by its edit and by any dropped wipe or flood. A
 * seed fixes every draw, so a sequence is reproducible.
 */
#include "support/damage_frames.h"

#include <random>

#include "glsurface/stream_writer.hpp"

namespace glsurface::test {

namespace {

// Cell c starts at x = 2 + 65c, so the last column ends at 2 + 130 + 63 = 195, and the last row
// ends at 2 + 95 + 17 = 114; a resize down to a width of 140 cuts the third column.
constexpr int kRows = 6, kColumns = 3;
constexpr float kCellWidth = 65.0f, kCellHeight = 19.0f;

struct Line {
    float x1, y1, x2, y2;
    std::int32_t colour;
    float width;
};

struct Scene {
    std::int32_t width = 200, height = 150, background = 0xFFFFFF;
    bool powerOfTwoText = false;
    std::u16string text[kRows][kColumns];
    std::int32_t fill[kRows][kColumns];
    // Two default lines, one slanted and one vertical at x = 100 with width 3; edits change them
    // and add more.
    std::vector<Line> lines{{4, 12, 195, 40, 0x203080, 1.0f}, {100, 4, 100, 145, 0x802020, 3.0f}};
    // Five x, y pairs; edit 4 moves one y value at a time.
    std::vector<float> polygon{140, 100, 190, 110, 170, 145, 150, 130, 185, 105};
    float clipY = 126.0f;
    std::u16string clipped = u"clipped text, cut";
    float overlayY = 50.0f;      // a fill laid over a text drawn before it
    bool flushBeforeOverlay = false;
    int wipeRow = -1;            // large texts that fill the atlas, after this row of cells; -1: none
    bool shrink = false;         // so many of them that glyphs shrink
    std::u16string tall = u"Tg";  // a text far taller than its box: glyphs are not cut to it
    bool manyFonts = false;      // more font sizes than the font table holds: fonts are evicted
};

// Each call uses exactly one draw from the generator, picking one of ten words, one of them empty.
std::u16string cellText(std::mt19937& random) {
    static const char16_t* words[] = {u"alpha", u"Beta 12", u"gamma-ray", u"δέλτα", u"3.14159", u"WWWWWWWWWWWWWW",
                                      u"x", u"", u"quite a long cell text", u"Ωmega"};
    return words[random() % (sizeof words / sizeof words[0])];
}

// Record order is part of the test: cell fills sit under their texts, and the fills at overlayY
// come after the text they overlap.
std::vector<std::uint8_t> build(const Scene& s) {
    StreamWriter w;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const float x = 2.0f + c * kCellWidth, y = 2.0f + r * kCellHeight;
            w.rectangle(x, y, kCellWidth - 2.0f, kCellHeight - 2.0f, s.fill[r][c]);
            // Text boxes are 63 by 17; only row 0 gets flags 1, the rest 0.
            w.textBox(x, y, kCellWidth - 2.0f, kCellHeight - 2.0f, 0x101010, 13.0f, r == 0 ? 1 : 0, s.text[r][c]);
        }
        if (r == s.wipeRow) {
            // Distinct glyphs far too many for the atlas: it is wiped while
            // the cells' texts and fills above still wait in the batches.
            std::u16string many;
            // 52 distinct letters, upper then lower case.
            for (char16_t u = u'A'; u <= u'Z'; ++u) many += u;
            for (char16_t u = u'a'; u <= u'z'; ++u) many += u;
            const float size = s.shrink ? 420.0f : 150.0f;
            // The y shifts with the row, so wipes after different rows give different bytes.
            w.textBox(0.0f, 20.0f + r * 3.0f, 1.0e6f, 80.0f, 0x3060C0, size, 0, many);
            if (s.shrink) w.textBox(0.0f, 40.0f, 1.0e6f, 80.0f, 0x30C060, size, 1, many);
            w.rectangle(10.0f, 60.0f + r * 4.0f, 60.0f, 30.0f, 0xC0E0C0);
        }
    }
    if (s.manyFonts) {
        // 72 font sizes from 6.0 to 41.5 in steps of 0.5, in a grid 8 boxes wide and 9 rows tall.
        for (int k = 0; k < 72; ++k)
            w.textBox(2.0f + (k % 8) * 24.0f, 2.0f + (k / 8) * 16.0f, 24.0f, 16.0f, 0x606060, 6.0f + k * 0.5f, 0,
                      std::u16string_view(u"fo"));
    }
    // A 40-pixel font in a box 4 pixels tall.
    w.textBox(120.0f, 40.0f, 60.0f, 4.0f, 0xA02000, 40.0f, 0, std::u16string_view(s.tall));
    w.rectangle(6.0f, s.overlayY - 10.0f, 100.0f, 8.0f, 0xE0E000);
    w.textBox(6.0f, s.overlayY - 16.0f, 100.0f, 20.0f, 0x000000, 15.0f, 0, std::u16string_view(u"under or over"));
    // When set, the flush splits the text and the blue fill into separate batches while the yellow
    // fill stays under the text.
    if (s.flushBeforeOverlay) w.flush();
    w.rectangle(30.0f, s.overlayY - 8.0f, 40.0f, 6.0f, 0x00A0FF);
    for (const Line& l : s.lines) w.line(l.x1, l.y1, l.x2, l.y2, l.colour, l.width);
    w.polygon(0x40A040, s.polygon);
    // No fill, only a border 2 wide.
    w.rectangle(150.0f, 60.0f, 40.0f, 25.0f, kNoColour, 0x000080, 2.0f);
    w.clippedText(10.0f, s.clipY, 70.0f, 16.0f, 4.0f, 0x800080, 14.0f, 0, std::u16string_view(s.clipped));
    return std::vector<std::uint8_t>(w.data(), w.data() + w.size());
}

}  // namespace

std::vector<DamageFrame> damageSequence(std::uint32_t seed, int frames) {
    std::mt19937 random(seed);
    Scene s;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            s.text[r][c] = cellText(random);
            // The sum (r + c) alternates the two fills like a checkerboard.
            s.fill[r][c] = (r + c) % 2 ? 0xF0F0F0 : 0xE0E8FF;
        }
    }
    std::vector<DamageFrame> out;
    for (int f = 0; f < frames; ++f) {
        std::string edit = "first";
        if (f > 0) {
            // A wipe or a shrink lasts one frame unless drawn again.
            if ((s.wipeRow >= 0 || s.manyFonts) && random() % 2) {
                s.wipeRow = -1;
                s.shrink = false;
                s.manyFonts = false;
            }
            // r and c are drawn every frame, even for edits that ignore them, so each edit
            // consumes the same draws.
            const int r = static_cast<int>(random() % kRows), c = static_cast<int>(random() % kColumns);
            // The 18 values cover 16 edits (0 to 15); 16 and 17 fall to "nothing".
            switch (random() % 18) {
                case 0: s.text[r][c] = cellText(random), edit = "cell text"; break;
                case 1: s.fill[r][c] = static_cast<std::int32_t>(random() & 0xFFFFFF), edit = "cell colour"; break;
                case 2: {
                    // The range grows as edit 3 adds lines.
                    Line& l = s.lines[random() % s.lines.size()];
                    // y1 moves by -20 .. +20, and the width becomes 1 .. 4.
                    l.y1 += static_cast<float>(random() % 41) - 20.0f;
                    l.width = 1.0f + static_cast<float>(random() % 4);
                    edit = "line";
                    break;
                }
                case 3: s.lines.push_back({5.0f, 5.0f + r * 20.0f, 195.0f, 8.0f + r * 22.0f, 0x000000, 1.5f}), edit = "new line"; break;
                // An odd index is the y of one of the five points; each hit moves it 15 further
                // down, cumulatively.
                case 4: s.polygon[static_cast<std::size_t>(random() % 5) * 2 + 1] += 15.0f, edit = "polygon"; break;
                case 5: s.clipped = cellText(random), s.clipY = 110.0f + static_cast<float>(random() % 30), edit = "clipped text"; break;
                case 6: s.flushBeforeOverlay = !s.flushBeforeOverlay, edit = "flush before the fill over a text"; break;
                case 7: s.overlayY = 20.0f + static_cast<float>(random() % 120), edit = "fill over a text moved"; break;
                // shrink is left as it was, so a pending shrink from edit 9 carries over.
                case 8: s.wipeRow = r, edit = "atlas wipes mid-frame"; break;
                case 9: s.wipeRow = r, s.shrink = true, edit = "glyphs shrunk"; break;
                case 10:
                    // Width 140 .. 200 and height 100 .. 150.
                    s.width = 140 + static_cast<std::int32_t>(random() % 61);
                    s.height = 100 + static_cast<std::int32_t>(random() % 51);
                    edit = "resize";
                    break;
                case 11: s.powerOfTwoText = !s.powerOfTwoText, edit = "text mode"; break;
                case 14: s.tall = s.tall == u"Tg" ? u"ÅjÉ" : u"Tg", edit = "text taller than its box"; break;
                case 13: s.manyFonts = true, edit = "fonts evicted"; break;
                case 15:
                    s.text[0][c] = cellText(random);
                    s.text[kRows - 1][c] = cellText(random);
                    edit = "two cells far apart";
                    break;
                case 12: s.background = s.background == 0xFFFFFF ? 0xF0F4FF : 0xFFFFFF, edit = "background"; break;
                default: edit = "nothing"; break;
            }
        }
        // The edit label and the size, background and text mode come from the same Scene as the
        // bytes.
        out.push_back(DamageFrame{build(s), s.width, s.height, s.background, s.powerOfTwoText, edit});
    }
    return out;
}

}  // namespace glsurface::test
