// The host-side writer: byte-exact records and the UTF-8 to UTF-16 conversion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glsurface/stream_writer.hpp"

namespace {

using glsurface::StreamWriter;
using Bytes = std::vector<std::uint8_t>;

// Checks that StreamWriter builds each drawing record as one tag byte followed by little-endian
// fields, comparing whole buffers byte for byte. Text can be given as UTF-8 or UTF-16, and both
// must give identical bytes. Point and code-unit counts are 16-bit and are capped at 65535.
// clear() must keep the buffer's storage. utf8ToUtf16 must turn malformed input into U+FFFD.
TEST(StreamWriter, RectangleExampleByteForByte) {
    StreamWriter w;
    // Tag 'R', four floats (10.0f is 00 00 20 41), the colour in four bytes with a zero top byte,
    // -1 as an int32 (FF FF FF FF), then 1.0f: 29 bytes in all.
    w.rectangle(10, 20, 100, 24, 0xF0F0F0, -1, 1.0f);
    const Bytes expected{0x52, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0xA0, 0x41, 0x00, 0x00, 0xC8, 0x42, 0x00, 0x00,
                         0xC0, 0x41, 0xF0, 0xF0, 0xF0, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(w.bytes(), expected);
    EXPECT_EQ(w.size(), 29);
}

TEST(StreamWriter, TextBoxExampleByteForByteFromBothTextForms) {
    // The rectangle fields and colour come first, then size 13.0f, one flags byte, a 16-bit unit
    // count (02 00) and the UTF-16LE units. That makes a 28-byte header plus two bytes per unit.
    const Bytes expected{0x54, 0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x42, 0x00, 0x00, 0xC0,
                         0x41, 0x20, 0x20, 0x20, 0x00, 0x00, 0x00, 0x50, 0x41, 0x00, 0x02, 0x00, 0x48, 0x00, 0x69, 0x00};
    StreamWriter utf16;
    utf16.textBox(4, 0, 80, 24, 0x202020, 13.0f, 0, u"Hi");
    EXPECT_EQ(utf16.bytes(), expected);
    StreamWriter utf8;
    // The UTF-8 overload converts to the same two units, so its bytes must match.
    utf8.textBox(4, 0, 80, 24, 0x202020, 13.0f, 0, "Hi");
    EXPECT_EQ(utf8.bytes(), expected);
}

TEST(StreamWriter, RecordLayoutsAndLengths) {
    StreamWriter w;
    w.flush();
    EXPECT_EQ(w.bytes(), Bytes{'F'});

    w.clear();
    w.line(1.0f, 2.0f, 3.0f, 4.0f, -1, 0.5f);
    // Four floats, colour -1 as FF FF FF FF, then width 0.5f (00 00 00 3F).
    EXPECT_EQ(w.bytes(), (Bytes{'L', 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40, 0, 0, 0x80, 0x40,
                                0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x3F}));

    w.clear();
    // The colour comes before the point count, written low byte first. The count is half the
    // number of floats, here 2, so the header is 7 bytes.
    w.polygon(0x010203, {1.0f, 2.0f, 3.0f, 4.0f});
    EXPECT_EQ(w.bytes(), (Bytes{'P', 0x03, 0x02, 0x01, 0x00, 0x02, 0x00, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0,
                                0x40, 0x40, 0, 0, 0x80, 0x40}));

    w.clear();
    // An extra float (-1.0f, 00 00 80 BF) follows the rectangle, so the header is 32 bytes.
    // kTextBold appears as flags 01 and U+2026 as 26 20.
    w.clippedText(1.0f, 2.0f, 3.0f, 4.0f, -1.0f, 0x00ABCDEF, 13.0f, glsurface::kTextBold, u"\u2026");
    EXPECT_EQ(w.bytes(), (Bytes{'X',  0,    0,    0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40, 0, 0, 0x80, 0x40,
                                0,    0,    0x80, 0xBF, 0xEF, 0xCD, 0xAB, 0x00, 0, 0, 0x50, 0x41, 0x01, 0x01,
                                0x00, 0x26, 0x20}));

    w.clear();
    w.raw(0x66);
    EXPECT_EQ(w.bytes(), Bytes{0x66});
}

TEST(StreamWriter, CountsAreCutToWhatOneRecordHolds) {
    StreamWriter w;
    // 70000 points overflow the 16-bit count, so only 65535 are written and bytes 5-6 hold FF FF.
    const std::vector<float> xy(2 * 70000, 0.0f);
    w.polygon(0, xy);
    EXPECT_EQ(w.bytes().size(), 7u + 8u * 65535u);
    EXPECT_EQ(w.bytes()[5], 0xFF);
    EXPECT_EQ(w.bytes()[6], 0xFF);

    w.clear();
    w.textBox(0, 0, 1, 1, 0, 1, 0, std::u16string(70000, u'a'));
    EXPECT_EQ(w.bytes().size(), 28u + 2u * 65535u);
    w.clear();
    // Capping applies after conversion: 70000 ASCII bytes give 70000 units, which are cut to
    // 65535.
    w.clippedText(0, 0, 1, 1, 0, 0, 1, 0, std::string(70000, 'a'));
    EXPECT_EQ(w.bytes().size(), 32u + 2u * 65535u);
}

TEST(StreamWriter, ClearKeepsStorage) {
    StreamWriter w;
    for (int i = 0; i < 100; ++i) w.rectangle(0, 0, 1, 1, 0);
    const std::uint8_t* before = w.data();
    w.clear();
    EXPECT_EQ(w.size(), 0);
    for (int i = 0; i < 100; ++i) w.rectangle(0, 0, 1, 1, 0);
    // The same 100 records refill the storage that clear() kept, so the data pointer must not
    // change.
    EXPECT_EQ(w.data(), before);
}

TEST(StreamWriter, Utf8ToUtf16) {
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"empty", "", u""},
        {"ascii with nul", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"two bytes", "\xC3\xA9", u"\u00E9"},
        {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
        {"ellipsis", "\xE2\x80\xA6", u"\u2026"},
        {"four bytes to a surrogate pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        {"highest code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        {"lowest four-byte code point", "\xF0\x90\x80\x80", u"\xD800\xDC00"},
        {"mixed", "a\xC3\xA9\xF0\x9F\x98\x80z", u"a\u00E9\xD83D\xDE00z"},
        {"lone continuation byte", "a\x80z", u"a\uFFFDz"},
        {"sequence cut by the end", "a\xE2\x82", u"a\uFFFD"},
        {"sequence cut by ascii", "\xE2\x82z", u"\uFFFDz"},
        {"four-byte sequence cut short", "\xF0\x9F\x98z", u"\uFFFDz"},
        {"overlong two bytes", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead bytes", "\xF8\xFF\xFE", u"\uFFFD\uFFFD\uFFFD"},
        {"replacement character itself", "\xEF\xBF\xBD", u"\uFFFD"},
    };
    // A sequence cut short gives one U+FFFD. A lead whose next byte is out of its range is
    // replaced alone, and each stray continuation byte after it is replaced separately: F4 90 80
    // 80 gives four.
    for (const Case& c : cases) EXPECT_EQ(StreamWriter::utf8ToUtf16(c.utf8), c.utf16) << c.name;
}

TEST(StreamWriter, Utf8TextsWriteTheirCodeUnits) {
    StreamWriter w;
    // The trailing C3 starts a sequence cut off by the end, so the text holds three units: D83D,
    // DE00 and FFFD.
    w.textBox(0, 0, 1, 1, 0, 1, 0, "\xF0\x9F\x98\x80\xC3");
    const Bytes& b = w.bytes();
    ASSERT_EQ(b.size(), 28u + 2u * 3u);
    // Bytes 26-27 are the unit count, right after the 26 fixed bytes.
    EXPECT_EQ(b[26], 3);
    EXPECT_EQ(b[27], 0);
    EXPECT_EQ(Bytes(b.begin() + 28, b.end()), (Bytes{0x3D, 0xD8, 0x00, 0xDE, 0xFD, 0xFF}));
}

}  // namespace
