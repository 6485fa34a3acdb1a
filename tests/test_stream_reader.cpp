// Decoding of the six record types, offsets, stop reasons, and truncation:
// a walk never reads past the length it was given.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "stream/stream_reader.h"
#include "glsurface/stream_writer.hpp"

namespace {

using glsurface::Opcode;
using glsurface::Record;
using glsurface::StopReason;
using glsurface::StreamReader;
using glsurface::StreamWriter;

// Reads every record of a stream, noting where and why the walk ended.
struct Walk {
    std::vector<Opcode> opcodes;
    std::vector<std::uint64_t> offsets;
    StopReason stop = StopReason::None;
    // reader.offset() once the walk ended: in these tests it is the start of the record that
    // stopped the walk, or the whole length when the stream ended cleanly.
    std::uint64_t stopOffset = 0;
};

// Calls next() until it fails, keeping each record's opcode and offset in stream order, then
// checks that one more next() still fails with the same stop reason. Every test that walks
// therefore also checks that a finished reader stays finished.
Walk walk(const std::uint8_t* bytes, std::uint64_t length) {
    Walk w;
    StreamReader reader(bytes, length);
    // One Record is reused for every call of the loop.
    Record r;
    while (reader.next(r)) {
        w.opcodes.push_back(r.opcode);
        w.offsets.push_back(r.offset);
    }
    // Taken before the extra next() below, so the check after it compares against the reason the
    // walk first stopped with.
    w.stop = reader.stopReason();
    w.stopOffset = reader.offset();
    // A finished reader stays finished.
    EXPECT_FALSE(reader.next(r));
    EXPECT_EQ(reader.stopReason(), w.stop);
    return w;
}

Walk walk(const std::vector<std::uint8_t>& bytes) { return walk(bytes.data(), bytes.size()); }

// The one record of a stream.
Record only(const StreamWriter& w) {
    // Expects the writer's output to be exactly one record at offset 0 whose length is the whole
    // byte count, followed by a clean End.
    StreamReader reader(w.data(), w.bytes().size());
    Record r;
    EXPECT_TRUE(reader.next(r));
    EXPECT_EQ(r.offset, 0u);
    EXPECT_EQ(r.length, w.bytes().size());
    // A separate Record for the call that must fail, so the record handed back to the caller is
    // not passed to it.
    Record after;
    EXPECT_FALSE(reader.next(after));
    EXPECT_EQ(reader.stopReason(), StopReason::End);
    return r;
}

// 25 bytes fits one opcode byte plus six 4-byte fields. Extreme values such as 4e9 and a colour of
// -1 must come back bit for bit.
TEST(StreamReader, DecodesLine) {
    StreamWriter w;
    w.line(1.5f, -2.25f, 300.0f, 4e9f, -1, 2.5f);
    const Record r = only(w);
    ASSERT_EQ(r.opcode, Opcode::Line);
    EXPECT_EQ(r.length, 25u);
    EXPECT_EQ(r.line.x1, 1.5f);
    EXPECT_EQ(r.line.y1, -2.25f);
    EXPECT_EQ(r.line.x2, 300.0f);
    EXPECT_EQ(r.line.y2, 4e9f);
    EXPECT_EQ(r.line.colour, -1);
    EXPECT_EQ(r.line.lineWidth, 2.5f);
}

// 29 bytes is one opcode byte plus seven 4-byte fields. A negative width and INT32_MIN as the
// border colour are decoded as written, not clamped.
TEST(StreamReader, DecodesRectangle) {
    StreamWriter w;
    w.rectangle(10, 20, -100, 24.5f, 0x7FF0F0F0, INT32_MIN, 3.0f);
    const Record r = only(w);
    ASSERT_EQ(r.opcode, Opcode::Rectangle);
    EXPECT_EQ(r.length, 29u);
    EXPECT_EQ(r.rectangle.x, 10.0f);
    EXPECT_EQ(r.rectangle.y, 20.0f);
    EXPECT_EQ(r.rectangle.width, -100.0f);
    EXPECT_EQ(r.rectangle.height, 24.5f);
    EXPECT_EQ(r.rectangle.fillColour, 0x7FF0F0F0);
    EXPECT_EQ(r.rectangle.borderColour, INT32_MIN);
    EXPECT_EQ(r.rectangle.borderWidth, 3.0f);
}

// A 7-byte head (opcode, 4-byte colour, 16-bit point count) plus 8 bytes per x,y pair: three
// points give 7 + 24 = 31.
TEST(StreamReader, DecodesPolygonWithItsPoints) {
    StreamWriter w;
    w.polygon(0x123456, {1, 2, 3.5f, -4, 1e6f, 0.25f});
    const Record r = only(w);
    ASSERT_EQ(r.opcode, Opcode::Polygon);
    EXPECT_EQ(r.length, 7u + 8u * 3u);
    EXPECT_EQ(r.polygon.colour, 0x123456);
    // ASSERT rather than EXPECT, so the loop below never asks for points past a wrong count.
    ASSERT_EQ(r.polygon.count, 3u);
    const float expected[] = {1, 2, 3.5f, -4, 1e6f, 0.25f};
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.polygon.x(i), expected[2 * i]) << i;
        EXPECT_EQ(r.polygon.y(i), expected[2 * i + 1]) << i;
    }
}

// A 28-byte head plus 2 bytes per UTF-16 unit. "Hi" and the ellipsis are three units, so the
// record is 34 bytes.
TEST(StreamReader, DecodesTextBox) {
    StreamWriter w;
    w.textBox(4, 0, 80, 24, 0x202020, 13.0f, 0xFF, u"Hi\u2026");
    const Record r = only(w);
    ASSERT_EQ(r.opcode, Opcode::TextBox);
    EXPECT_EQ(r.length, 28u + 2u * 3u);
    EXPECT_EQ(r.textBox.x, 4.0f);
    EXPECT_EQ(r.textBox.y, 0.0f);
    EXPECT_EQ(r.textBox.width, 80.0f);
    EXPECT_EQ(r.textBox.height, 24.0f);
    EXPECT_EQ(r.textBox.colour, 0x202020);
    EXPECT_EQ(r.textBox.fontSize, 13.0f);
    EXPECT_EQ(r.textBox.flags, 0xFF);
    ASSERT_EQ(r.textBox.text.count, 3u);
    EXPECT_EQ(r.textBox.text.at(0), u'H');
    EXPECT_EQ(r.textBox.text.at(1), u'i');
    EXPECT_EQ(r.textBox.text.at(2), 0x2026);
    // copyTo writes all count units into a caller array, which must hold at least count of them.
    std::uint16_t units[3] = {};
    r.textBox.text.copyTo(units);
    EXPECT_EQ(units[2], 0x2026);
}

TEST(StreamReader, DecodesClippedTextWithItsOwnLayout) {
    // Text x sits where the text box keeps its colour; the rest moves four bytes on.
    StreamWriter w;
    // The emoji is written as a surrogate pair and must stay two separate units. kTextBold reads
    // back as flags 0x01.
    w.clippedText(5.5f, 6.5f, 70, 20.7f, -3.0f, 0x00ABCDEF, 9.0f, glsurface::kTextBold, u"\xD83D\xDE00");
    const Record r = only(w);
    ASSERT_EQ(r.opcode, Opcode::ClippedText);
    EXPECT_EQ(r.length, 32u + 2u * 2u);
    EXPECT_EQ(r.clippedText.clipX, 5.5f);
    EXPECT_EQ(r.clippedText.clipY, 6.5f);
    EXPECT_EQ(r.clippedText.clipWidth, 70.0f);
    EXPECT_EQ(r.clippedText.clipHeight, 20.7f);
    EXPECT_EQ(r.clippedText.textX, -3.0f);
    EXPECT_EQ(r.clippedText.colour, 0x00ABCDEF);
    EXPECT_EQ(r.clippedText.fontSize, 9.0f);
    EXPECT_EQ(r.clippedText.flags, 0x01);
    ASSERT_EQ(r.clippedText.text.count, 2u);
    EXPECT_EQ(r.clippedText.text.at(0), 0xD83D);
    EXPECT_EQ(r.clippedText.text.at(1), 0xDE00);
}

TEST(StreamReader, ReadsFieldsAtAnyAlignment) {
    // The same line record after 0 to 3 flush bytes decodes the same.
    for (int pad = 0; pad < 4; ++pad) {
        StreamWriter w;
        // Each flush is a one-byte record, so pad flushes move the line to offset pad and put its
        // 4-byte fields at every alignment mod 4.
        for (int i = 0; i < pad; ++i) w.flush();
        w.line(1.25f, 2, 3, 4, 0x010203, 5);
        StreamReader reader(w.data(), w.bytes().size());
        Record r;
        // Steps over the leading flush records before the line.
        for (int i = 0; i < pad; ++i) ASSERT_TRUE(reader.next(r));
        ASSERT_TRUE(reader.next(r)) << pad;
        EXPECT_EQ(r.offset, std::uint64_t(pad));
        EXPECT_EQ(r.line.x1, 1.25f) << pad;
        EXPECT_EQ(r.line.colour, 0x010203) << pad;
        EXPECT_EQ(r.line.lineWidth, 5.0f) << pad;
    }
}

TEST(StreamReader, RecordsWithEmptyTailsAreStillRecords) {
    StreamWriter w;
    // Polygon with no points, text boxes with empty text, then a flush: each record is just its
    // fixed head.
    w.polygon(0, nullptr, 0).textBox(0, 0, 1, 1, 0, 1, 0, u"").clippedText(0, 0, 1, 1, 0, 0, 1, 0, u"").flush();
    const Walk got = walk(w.bytes());
    EXPECT_EQ(got.opcodes,
              (std::vector<Opcode>{Opcode::Polygon, Opcode::TextBox, Opcode::ClippedText, Opcode::Flush}));
    // Offsets follow from the head sizes: polygon 7 ends at 7, text box 28 ends at 35, clipped
    // text 32 ends at 67, and the flush ends the stream at 68.
    EXPECT_EQ(got.offsets, (std::vector<std::uint64_t>{0, 7, 35, 67}));
    EXPECT_EQ(got.stop, StopReason::End);
    EXPECT_EQ(got.stopOffset, 68u);
}

// Each case puts one flush in front, so the record that stops the walk starts at offset 1. The
// reported offset is that start, not where the bad bytes end. Lower-case letters, zero and 0xFF
// are not opcodes.
TEST(StreamReader, StopReasonsAndWhereTheWalkEnds) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> tail;  // bytes after one leading flush record
        std::size_t records;
        StopReason stop;
        std::uint64_t stopOffset;
    } cases[] = {
        {"end of stream", {}, 1, StopReason::End, 1},
        {"zero byte", {0x00, 'F'}, 1, StopReason::NotAnOpcode, 1},
        {"lower-case f", {0x66, 'F'}, 1, StopReason::NotAnOpcode, 1},
        {"lower-case r", {'r'}, 1, StopReason::NotAnOpcode, 1},
        {"0xFF", {0xFF}, 1, StopReason::NotAnOpcode, 1},
        {"line cut short", {'L', 0, 0}, 1, StopReason::Truncated, 1},
        {"polygon count past end", {'P', 0, 0, 0, 0, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8}, 1,
         StopReason::Truncated, 1},
        {"text box count past end", {'T', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0x41},
         1, StopReason::Truncated, 1},
        {"two flushes", {'F'}, 2, StopReason::End, 2},
    };
    for (const Case& c : cases) {
        // The leading flush is always read, so records counts it.
        std::vector<std::uint8_t> bytes{'F'};
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        const Walk got = walk(bytes);
        EXPECT_EQ(got.opcodes.size(), c.records) << c.name;
        EXPECT_EQ(got.stop, c.stop) << c.name;
        EXPECT_EQ(got.stopOffset, c.stopOffset) << c.name;
    }
}

// A walk that stops at a record cut short says how many bytes that record
// needs, and the count of its tail when its fixed part was whole; any other
// stop says 0 and -1.
TEST(StreamReader, ACutRecordSaysHowManyBytesItNeeds) {
    StreamWriter polygon, textBox, clipped;
    polygon.polygon(1, {1, 2, 3, 4, 5, 6});              // 7 + 3 * 8 = 31 bytes
    textBox.textBox(1, 2, 3, 4, 5, 6, 0, u"abc");        // 28 + 3 * 2 = 34
    clipped.clippedText(1, 2, 3, 4, 5, 6, 7, 0, u"abcd");  // 32 + 4 * 2 = 40
    // The first n bytes of a writer's output, to make a record cut short at n.
    auto cut = [](const StreamWriter& w, std::size_t n) {
        return std::vector<std::uint8_t>(w.bytes().begin(), w.bytes().begin() + static_cast<std::ptrdiff_t>(n));
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        StopReason stop;
        std::uint64_t needed;
        // -1 when the walk stopped before the record's fixed part was whole, so no count could be
        // read yet.
        std::int32_t count;
    } cases[] = {
        {"line, 3 of its bytes", {'L', 0, 0}, StopReason::Truncated, 25, -1},
        {"rectangle, opcode alone", {'R'}, StopReason::Truncated, 29, -1},
        {"polygon head cut", cut(polygon, 6), StopReason::Truncated, 7, -1},
        {"polygon points cut", cut(polygon, 30), StopReason::Truncated, 31, 3},
        {"polygon claiming the most points", {'P', 0, 0, 0, 0, 0xFF, 0xFF, 0, 0}, StopReason::Truncated, 524287, 65535},
        {"text box head cut", cut(textBox, 27), StopReason::Truncated, 28, -1},
        {"text box text cut", cut(textBox, 28), StopReason::Truncated, 34, 3},
        {"clipped text cut", cut(clipped, 39), StopReason::Truncated, 40, 4},
        {"whole clipped text", clipped.bytes(), StopReason::End, 0, -1},
        {"not an opcode", {'f'}, StopReason::NotAnOpcode, 0, -1},
    };
    for (const Case& c : cases) {
        StreamReader reader(c.bytes.data(), c.bytes.size());
        Record r;
        // Only drains the reader; the checks below look at where it stopped.
        while (reader.next(r)) {
        }
        EXPECT_EQ(reader.stopReason(), c.stop) << c.name;
        EXPECT_EQ(reader.bytesNeeded(), c.needed) << c.name;
        EXPECT_EQ(reader.cutCount(), c.count) << c.name;
    }
}

// A null buffer with length 0 must give End with no records, not a fault.
TEST(StreamReader, EmptyStreamEndsAtOnceWithoutReading) {
    const Walk got = walk(nullptr, 0);
    EXPECT_TRUE(got.opcodes.empty());
    EXPECT_EQ(got.stop, StopReason::End);
    // A null pointer with a length reads nothing either.
    EXPECT_EQ(walk(nullptr, 100).opcodes.size(), 0u);
}

TEST(StreamReader, LengthShorterThanTheBufferIsObeyed) {
    // The buffer holds two rectangles; the length covers the first only.
    StreamWriter w;
    // Two 29-byte rectangles, 58 bytes in all. A length of 57 leaves the second one a byte short.
    w.rectangle(0, 0, 1, 1, 0).rectangle(0, 0, 1, 1, 0);
    EXPECT_EQ(walk(w.data(), 29).opcodes.size(), 1u);
    EXPECT_EQ(walk(w.data(), 57).stop, StopReason::Truncated);
    EXPECT_EQ(walk(w.data(), 58).opcodes.size(), 2u);
}

// Fixed lengths are nonzero only for the six opcode bytes. For P, T and X the value is the head
// alone, before points or text; any other byte, lower-case included, gives 0.
TEST(StreamReader, FixedLengthsOfTheOpcodeTable) {
    struct Case {
        std::uint8_t byte;
        std::uint32_t length;
    } cases[] = {{'F', 1}, {'L', 25}, {'R', 29}, {'P', 7}, {'T', 28}, {'X', 32},
                 {'f', 0}, {'l', 0}, {0, 0},    {'A', 0}, {0xD2, 0}};
    for (const Case& c : cases) EXPECT_EQ(glsurface::fixedRecordLength(c.byte), c.length) << int(c.byte);
}

// Every record type, cut at every byte: the cut record is never returned, the
// walk ends Truncated at its start, and (ASan) nothing past the cut is read.
TEST(StreamReader, TruncationAtEveryCutPointReadsNothingPastTheLength) {
    struct Sample {
        const char* name;
        StreamWriter writer;
    };
    // One writer per record type, each holding a single record.
    std::vector<Sample> samples(6);
    samples[0].name = "flush";
    samples[0].writer.flush();
    samples[1].name = "line";
    samples[1].writer.line(1, 2, 3, 4, 5, 6);
    samples[2].name = "rectangle";
    samples[2].writer.rectangle(1, 2, 3, 4, 5, 6, 7);
    samples[3].name = "polygon";
    samples[3].writer.polygon(1, {1, 2, 3, 4, 5, 6});
    samples[4].name = "text box";
    samples[4].writer.textBox(1, 2, 3, 4, 5, 6, 0, u"abc");
    samples[5].name = "clipped text";
    samples[5].writer.clippedText(1, 2, 3, 4, 5, 6, 7, 0, u"abc");

    for (const Sample& s : samples) {
        const std::vector<std::uint8_t>& rec = s.writer.bytes();
        // Running each case with and without a leading flush checks cuts of a record that starts
        // at offset 0 and at offset 1.
        for (const bool leadingFlush : {false, true}) {
            std::vector<std::uint8_t> whole;
            if (leadingFlush) whole.push_back('F');
            whole.insert(whole.end(), rec.begin(), rec.end());
            const std::size_t start = leadingFlush ? 1 : 0;
            // cut == start leaves none of the record, so the walk ends cleanly. cut ==
            // whole.size() leaves it complete. Every value between must stop Truncated.
            for (std::size_t cut = start; cut <= whole.size(); ++cut) {
                // Exactly `cut` bytes on the heap, so any over-read is caught.
                std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[cut == 0 ? 1 : cut]);
                if (cut) std::memcpy(buffer.get(), whole.data(), cut);
                StreamReader reader(buffer.get(), cut);
                Record r;
                std::size_t records = 0;
                std::uint32_t sum = 0;  // touch every decoded tail element
                while (reader.next(r)) {
                    ++records;
                    if (r.opcode == Opcode::Polygon)
                        for (std::uint32_t i = 0; i < r.polygon.count; ++i)
                            sum += static_cast<std::uint32_t>(r.polygon.x(i) + r.polygon.y(i));
                    if (r.opcode == Opcode::TextBox)
                        for (std::uint32_t i = 0; i < r.textBox.text.count; ++i) sum += r.textBox.text.at(i);
                    if (r.opcode == Opcode::ClippedText)
                        for (std::uint32_t i = 0; i < r.clippedText.text.count; ++i)
                            sum += r.clippedText.text.at(i);
                }
                const bool complete = cut == whole.size();
                EXPECT_EQ(records, start + (complete ? 1u : 0u)) << s.name << " cut at " << cut;
                // Truncated only for a partial record. An empty tail or a complete record ends the
                // walk with End.
                const StopReason want = (complete || cut == start) ? StopReason::End : StopReason::Truncated;
                EXPECT_EQ(reader.stopReason(), want) << s.name << " cut at " << cut;
                // On a cut the offset stays at the cut record's start, never partway into it.
                EXPECT_EQ(reader.offset(), complete ? whole.size() : start) << s.name << " cut at " << cut;
                // What the cut record needs: all of it once its fixed part is whole.
                const std::uint64_t head = glsurface::fixedRecordLength(rec[0]);
                // Polygon with no flush: a cut at 6 is short of the 7-byte head, so 7 is needed. A
                // cut at 10 has the whole head, so all 31 bytes are needed.
                const std::uint64_t needed = want != StopReason::Truncated ? 0 : cut - start >= head ? rec.size() : head;
                EXPECT_EQ(reader.bytesNeeded(), needed) << s.name << " cut at " << cut;
                (void)sum;
            }
        }
    }
}

TEST(StreamReader, LargestCountsAreBoundedByTheLength) {
    // A polygon claiming 65535 points in a buffer that holds one, and the same
    // record complete: the first is refused, the second read whole.
    std::vector<std::uint8_t> claim{'P', 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(walk(claim).stop, StopReason::Truncated);

    // 65535 is the most a 16-bit count can claim. With 8 bytes per point plus the 7-byte head, the
    // record is 524287 bytes, and it must be read as one record.
    std::vector<float> xy(2 * 65535, 1.0f);
    StreamWriter w;
    w.polygon(0, xy);
    ASSERT_EQ(w.bytes().size(), 524287u);
    const Walk got = walk(w.bytes());
    EXPECT_EQ(got.opcodes.size(), 1u);
    EXPECT_EQ(got.stop, StopReason::End);
}

}  // namespace
