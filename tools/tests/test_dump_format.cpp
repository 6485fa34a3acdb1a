// The text form of streams: exact lines for known records, where and why a
// walk stops, and writer -> dump -> parse -> the same bytes for awkward values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string_view>

#include "dump_format.h"
#include "dump_parse.h"
#include "table_frame.h"

namespace glsurface::tools {
namespace {

// Dumps the bytes to text and, when asked, also returns the summary (stop reason and record count)
// that dumpStream produces with it.
std::string dump(const std::vector<std::uint8_t>& bytes, DumpSummary* summary = nullptr) {
    std::ostringstream out;
    const DumpSummary s = dumpStream(bytes.data(), bytes.size(), out);
    if (summary) *summary = s;
    return out.str();
}

// Assembles dump text back into stream bytes. On a parse failure the expectation reports the line
// and column from TextProblem, and the writer's bytes are returned either way.
std::vector<std::uint8_t> parseAll(const std::string& text) {
    StreamWriter w;
    AssembledDump result;
    TextProblem problem;
    EXPECT_TRUE(assembleDump(text, w, result, problem))
        << "line " << problem.line << ", column " << problem.column << ": " << problem.message;
    return w.bytes();
}

// Builds a float from an exact bit pattern, for NaN payloads and the smallest denormal, where a
// literal cannot state the bits directly.
float fromBits(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

TEST(DumpFormat, KnownRecordsGiveTheirLines) {
    const std::vector<std::uint8_t> rectangle = {0x52, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0xA0, 0x41, 0x00,
                                                 0x00, 0xC8, 0x42, 0x00, 0x00, 0xC0, 0x41, 0xF0, 0xF0, 0xF0,
                                                 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F};
    // The closing "end" line carries the offset just past the last record: a 29-byte rectangle
    // ends at 29, and the 32-byte text box below ends at 32.
    EXPECT_EQ(dump(rectangle),
              "0 R rectangle x=10 y=20 width=100 height=24 fill=#F0F0F0 border=none borderWidth=1\n29 end\n");
    const std::vector<std::uint8_t> text = {0x54, 0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                            0xA0, 0x42, 0x00, 0x00, 0xC0, 0x41, 0x20, 0x20, 0x20, 0x00, 0x00,
                                            0x00, 0x50, 0x41, 0x00, 0x02, 0x00, 0x48, 0x00, 0x69, 0x00};
    EXPECT_EQ(dump(text),
              "0 T textBox x=4 y=0 width=80 height=24 colour=#202020 fontSize=13 flags=0x00 count=2 text=\"Hi\"\n"
              "32 end\n");
    StreamWriter w;
    const float xy[] = {1.5f, 2, -3, 4e10f};
    w.flush().line(0, 0.1f, 5, 5, -1, 2).polygon(0x01FF0000, xy, 2).clippedText(1, 2, 3, 4, -5, 0x123456, 11.5f, 1,
                                                                                 u"a\"\\\x0001");
    // Here a colour whose top byte is zero prints as #RRGGBB and others as 0xAARRGGBB, so -1
    // becomes 0xFFFFFFFF. The quote, backslash and U+0001 are escaped inside the text.
    EXPECT_EQ(dump(w.bytes()),
              "0 F flush\n"
              "1 L line x1=0 y1=0.1 x2=5 y2=5 colour=0xFFFFFFFF lineWidth=2\n"
              "26 P polygon colour=0x01FF0000 count=2 points=(1.5,2) (-3,4e+10)\n"
              "49 X clippedText clipX=1 clipY=2 clipWidth=3 clipHeight=4 textX=-5 colour=#123456 fontSize=11.5 "
              "flags=0x01 count=4 text=\"a\\\"\\\\\\u0001\"\n"
              "89 end\n");
}

// Each case checks the stop reason, how many whole records preceded it, and the last line, whose
// offset is where the walk ended.
TEST(DumpFormat, SaysWhereAndWhyAWalkStops) {
    StreamWriter rectangleThenZero;
    rectangleThenZero.rectangle(0, 0, 1, 1, 0).raw(0).line(0, 0, 1, 1, 0, 1);
    StreamWriter lowerCase;
    lowerCase.raw('f');
    StreamWriter shortTail;  // a text box that claims 5 code units and holds 2
    shortTail.textBox(0, 0, 1, 1, 0, 13, 0, std::u16string_view(u"abcde"));
    std::vector<std::uint8_t> cutText = shortTail.bytes();
    // The full record claims 5 units. Dropping 6 bytes removes 3 of them, leaving 32 of the 38
    // bytes that count needs: 28 fixed bytes plus 2 per unit.
    cutText.resize(cutText.size() - 6);
    // A whole one-byte flush record is followed by an R opcode with only 4 of its 29 bytes. One
    // record is therefore counted and the stop is at offset 1.
    std::vector<std::uint8_t> cutFixed = {'F', 'R', 0, 0, 0};
    // Zero-length point lists and texts are complete records. These four end at offset 68 with
    // reason End.
    StreamWriter emptyTails;
    emptyTails.polygon(0, nullptr, 0).textBox(0, 0, 0, 0, 0, 0, 0, std::u16string_view()).clippedText(
        0, 0, 0, 0, 0, 0, 0, 0, std::u16string_view()).flush();

    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        StopReason reason;
        std::uint64_t records;
        const char* lastLine;
    } cases[] = {
        {"empty", {}, StopReason::End, 0, "0 end"},
        {"zero byte after a rectangle", rectangleThenZero.bytes(), StopReason::NotAnOpcode, 1,
         "29 stop: byte 0x00 is not an opcode"},
        {"lower-case f", lowerCase.bytes(), StopReason::NotAnOpcode, 0, "0 stop: byte 0x66 is not an opcode"},
        {"fixed fields cut", cutFixed, StopReason::Truncated, 1, "1 stop: truncated R record: needs 29 bytes, 4 left"},
        {"tail cut", cutText, StopReason::Truncated, 0,
         "0 stop: truncated T record with count 5: needs 38 bytes, 32 left"},
        {"empty tails are whole records", emptyTails.bytes(), StopReason::End, 4, "68 end"},
    };
    for (const auto& c : cases) {
        DumpSummary summary;
        // The text and the summary come from the same walk, so the stop line and the reason must
        // agree.
        const std::string text = dump(c.bytes, &summary);
        EXPECT_EQ(summary.reason, c.reason) << c.name;
        EXPECT_EQ(summary.records, c.records) << c.name;
        // Takes the last line by searching for the newline before the final one. For a one-line
        // text such as "0 end\n", rfind returns npos, and npos + 1 wraps to 0, giving the whole
        // text.
        EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1), std::string(c.lastLine) + "\n")
            << c.name << ":\n" << text;
    }
}

// Each float prints as the shortest text that reads back to it, and the sign of zero is kept. The
// NaN with bits 0x7FC00000 prints as plain nan, while other NaNs carry their bits in hex.
TEST(DumpFormat, FloatsUseTheShortestTextThatReadsBack) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.1f, "0.1"},
        {-0.0f, "-0"},
        {16777216.0f, "16777216"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {-INFINITY, "-inf"},
        {fromBits(0x7FC00000), "nan"},
        {fromBits(0xFFC00001), "nan(0xFFC00001)"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatFloat(c.value), c.text);
}

TEST(DumpFormat, TextsEscapeWhatIsNotPrintable) {
    const std::u16string units = {u'A', 0x00E9, 0x2026, 0x0000, 0x001F, 0x007F, 0x00AD, 0xD83D, 0xDE00,
                                  0x200B, 0xFEFF, 0xFFFF, 0x4E2D};
    StreamWriter w;
    w.textBox(0, 0, 1, 1, 0, 1, 0, std::u16string_view(units));
    // Reads the record back through StreamReader, so formatText gets the text as the stream stores
    // it.
    const Record r = [&] {
        StreamReader reader(w.data(), static_cast<std::uint64_t>(w.size()));
        Record out;
        reader.next(out);
        return out;
    }();
    EXPECT_EQ(formatText(r.textBox.text),
              "\"A\xC3\xA9\xE2\x80\xA6\\u0000\\u001F\\u007F\\u00AD\\uD83D\\uDE00\\u200B\\uFEFF\\uFFFF\xE4\xB8\xAD\"");
}

// Dumping and reassembling must reproduce the bytes exactly, which holds only if every float,
// colour and text survives the text form without loss.
TEST(DumpFormat, WriterDumpParseGivesTheSameBytes) {
    StreamWriter w;
    // NaNs with payloads, negative zero, infinity and a denormal exercise the float text. A count
    // of 4 takes all eight floats as four points.
    const float points[] = {fromBits(0x7FC00000), -0.0f, INFINITY, fromBits(0x00000001), 1e30f, -1e-30f,
                            fromBits(0x7F800001), 0.3f};
    // Holds a quote, a backslash, NUL, lone surrogate halves, and '=' and '(', which also occur in
    // the dump's field syntax. This tests both the escaping and the parser's splitting of fields.
    const std::u16string awkward = {u'"', u'\\', u' ', 0x0000, 0xD800, 0xDFFF, 0x00E9, 0x2026, 0xFFFE, u'=', u'('};
    // Also covers extreme fixed fields: an int32 minimum colour, a NaN border width, flags 0xFF, a
    // zero-count polygon with a non-null pointer, and empty texts.
    w.flush()
        .line(fromBits(0xFFC12345), 1.0f / 3.0f, -7.25f, 1e-40f, static_cast<std::int32_t>(0x80000000), 0.5f)
        .rectangle(10, 20, 100, 24, 0xF0F0F0, -1, 1)
        .rectangle(-1, -2, -3, -4, -5, 0x7FFFFFFF, NAN)
        .polygon(0x00ABCDEF, points, 4)
        .polygon(-2, points, 0)
        .textBox(4, 0, 80, 24, 0x202020, 13, 0xFF, std::u16string_view(awkward))
        .textBox(0, 0, 0, 0, 0, 0, 0, std::u16string_view())
        .clippedText(1, 2, 3, 4, 5, -1, 6, 0x01, std::u16string_view(awkward))
        .clippedText(0, 0, 0, 0, 0, 0, 0, 0, std::u16string_view(u"points=(1,2) text=\"x\""));
    // Appends a full example frame, so the round trip also covers a realistic stream rather than
    // only hand-picked records.
    examples::buildTableFrame(w, 640, 200, 7);
    const std::string text = dump(w.bytes());
    EXPECT_EQ(parseAll(text), w.bytes()) << text;
}

// Shaped texts (bit 2) are named in the dump and read back with or without
// the name; the name on flags without bit 2 is refused.
TEST(DumpFormat, ShapedTextsAreNamedAndReadBack) {
    StreamWriter w;
    w.textBox(1, 2, 3, 4, 0, 13, kTextShaped | kTextBold, u"\u05D0b").clippedText(0, 0, 9, 9, 1, 0, 13, kTextShaped, u"c");
    const std::string text = dump(w.bytes());
    // kTextShaped | kTextBold dumps as 0x05, and kTextShaped alone as 0x04, each followed by the
    // (shaped) name.
    EXPECT_NE(text.find("flags=0x05(shaped) count=2"), std::string::npos) << text;
    EXPECT_NE(text.find("flags=0x04(shaped) count=1"), std::string::npos) << text;
    EXPECT_EQ(parseAll(text), w.bytes()) << text;
    StreamWriter plain;
    plain.textBox(1, 2, 3, 4, 0, 13, kTextShaped, u"b");
    TextProblem problem;
    StreamWriter read;
    // Without the (shaped) suffix the same flags still parse to identical bytes, so the name is
    // optional on reading.
    EXPECT_EQ(parseDumpLine("0 T textBox x=1 y=2 width=3 height=4 colour=#000000 fontSize=13 flags=0x04 count=1 "
                            "text=\"b\"",
                            read, problem),
              DumpLine::Record)
        << problem.message;
    EXPECT_EQ(read.bytes(), plain.bytes());
    StreamWriter refused;
    // On 0x01, which lacks bit 2, the name is refused, and the message points at bit 2.
    EXPECT_NE(parseDumpLine("0 T textBox x=1 y=2 width=3 height=4 colour=#000000 fontSize=13 flags=0x01(shaped) "
                            "count=1 text=\"b\"",
                            refused, problem),
              DumpLine::Record);
    EXPECT_NE(problem.message.find("bit 2"), std::string::npos) << problem.message;
}

// Hand-written variants must parse to the writer's bytes. They include fields in any order, a
// nonzero offset, lower-case hex, leading zeros and exponents. They also include a zero-alpha
// colour in the long form, raw UTF-8 that becomes a surrogate pair (count 3), and an empty points
// list before count.
TEST(DumpFormat, ParserTakesHandWrittenFormsOfTheSameRecords) {
    const std::u16string smiley = {u'a', 0xD83D, 0xDE00};
    const struct {
        const char* line;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"7 R rectangle borderWidth=1 border=none fill=#f0f0f0 height=24 width=100 y=20 x=10",
         StreamWriter().rectangle(10, 20, 100, 24, 0xF0F0F0, -1, 1).bytes()},
        {"0 L line x1=00.50 y1=1E2 x2=-0 y2=2e-3 colour=0x00123456 lineWidth=nan(0x7FC00000)",
         StreamWriter().line(0.5f, 100, -0.0f, 0.002f, 0x123456, fromBits(0x7FC00000)).bytes()},
        {"0 T textBox x=0 y=0 width=1 height=1 colour=#000000 fontSize=1 flags=0xff count=3 text=\"a\xF0\x9F\x98\x80\"",
         StreamWriter().textBox(0, 0, 1, 1, 0, 1, 0xFF, std::u16string_view(smiley)).bytes()},
        {"0 P polygon colour=#000000 points= count=0", StreamWriter().polygon(0, nullptr, 0).bytes()},
    };
    for (const auto& c : cases) {
        StreamWriter w;
        TextProblem problem;
        EXPECT_EQ(parseDumpLine(c.line, w, problem), DumpLine::Record) << c.line << "\n" << problem.message;
        // Each line is compared with the bytes StreamWriter produces for the same record.
        EXPECT_EQ(w.bytes(), c.bytes) << c.line;
    }
}

// Each case pairs a refused line with the 1-based column the error must name and a fragment of its
// message.
TEST(DumpFormat, ParserRefusesMalformedLinesAtTheirColumn) {
    using namespace std::string_view_literals;
    // Shared prefixes, each ending in a space, so a case only appends the remaining fields.
    const std::string rect = "0 R rectangle x=10 y=20 width=100 height=24 ";
    const std::string box = "0 T textBox x=0 y=0 width=1 height=1 colour=#000000 fontSize=13 ";
    const std::string line = "0 L line x1=0 y1=0 x2=1 y2=1 ";
    // `at` occurs once in the line and starts at the refused byte; without it
    // the column is `column`.
    const struct {
        std::string line;
        std::string_view at;
        std::size_t column;
        const char* message;
    } cases[] = {
        {"", {}, 1, "starts with a byte offset"},
        {"R rectangle x=1", {}, 1, "starts with a byte offset"},
        {"+0 F flush", {}, 1, "starts with a byte offset"},
        {"12", {}, 3, "expected a space after the offset"},
        {"123456789012345678901 F flush", "1 F", 0, "at most 20 digits"},
        {"0  F flush", {}, 3, "two spaces in a row"},
        {"0 F flush ", {}, 10, "a space at the end of the line"},
        {"0 Q quit", "Q", 0, "is not an opcode"},
        {"0 R line x=1", "line", 0, "opcode R is named 'rectangle', not 'line'"},
        {"0 F flush\r", "\r", 0, "unexpected a carriage return (0x0D) after the record name"},
        {"0 F flush x=1", "x=1", 0, "flush has no field 'x'"},
        // signed, spaced and foreign numbers
        {rect + "fill=#-00001 border=none borderWidth=1", "-00001", 0, "expected a hex digit, found '-'"},
        {rect + "fill=#+00001 border=none borderWidth=1", "+00001", 0, "expected a hex digit, found '+'"},
        {rect + "fill=#F0F0F border=none borderWidth=1", " border=", 0, "expected a hex digit, found a space"},
        {rect + "fill=none(0x00000005) border=none borderWidth=1", "00000005", 0, "holds a negative value"},
        {rect + "fill=red border=none borderWidth=1", "red", 0, "a colour is #RRGGBB or 0xAARRGGBB, none"},
        {box + "flags=0x-1 count=0 text=\"\"", "-1", 0, "flags 0xXX: expected a hex digit, found '-'"},
        {box + "flags=0x0FF count=0 text=\"\"", "F count", 0, "unexpected 'F' after the value of 'flags'"},
        {box + "flags=1 count=0 text=\"\"", "1 count", 0, "flags are 0xXX"},
        {"0 L line x1= 1 y1=0 x2=1 y2=1 colour=#000000 lineWidth=1", " 1 y1", 0, "expected a digit, found a space"},
        {"0 L line x1=+1 y1=0 x2=1 y2=1 colour=#000000 lineWidth=1", "+1", 0, "expected a digit, found '+'"},
        {"0 L line x1=0x10 y1=0 x2=1 y2=1 colour=#000000 lineWidth=1", "x10", 0,
         "unexpected 'x' after the value of 'x1'"},
        {"0 L line x1=1e39 y1=0 x2=1 y2=1 colour=#000000 lineWidth=1", "1e39", 0, "outside the range of a float"},
        {"0 L line x1=infinity y1=0 x2=1 y2=1 colour=#000000 lineWidth=1", "inity", 0, "unexpected 'i'"},
        {"0 L line x1=1. y1=0 x2=1 y2=1 colour=#000000 lineWidth=1", ". y1", 1, "expected a digit, found a space"},
        {line + "colour=#000000 lineWidth=nan(0x3F800000)", "3F800000", 0, "no NaN"},
        {line + "colour=none lineWidth=1", "none", 0, "only a rectangle's fill and border can be none"},
        // escapes
        {box + "flags=0x00 count=1 text=\"\\u-001\"", "-001", 0, "an escape \\uXXXX: expected a hex digit, found '-'"},
        {box + "flags=0x00 count=1 text=\"\\u+041\"", "+041", 0, "expected a hex digit, found '+'"},
        {box + "flags=0x00 count=1 text=\"\\u 041\"", " 041", 0, "expected a hex digit, found a space"},
        {box + "flags=0x00 count=1 text=\"\\u004\"", "4\"", 1, "expected a hex digit, found '\"'"},
        {box + "flags=0x00 count=1 text=\"\\q\"", "q", 0, "unknown escape"},
        {box + "flags=0x00 count=3 text=\"abc", "\"abc", 0, "no closing quote"},
        // UTF-8
        {box + "flags=0x00 count=1 text=\"\xC0\x80\"", "\xC0", 0, "overlong UTF-8"},
        {box + "flags=0x00 count=1 text=\"\xE0\x81\x81\"", "\xE0", 0, "overlong UTF-8"},
        {box + "flags=0x00 count=2 text=\"\xF0\x80\x80\x80\"", "\xF0", 0, "overlong UTF-8"},
        {box + "flags=0x00 count=1 text=\"\xED\xA0\x80\"", "\xED", 0, "a surrogate in UTF-8: write U+D800 as \\uD800"},
        {box + "flags=0x00 count=2 text=\"\xF4\x90\x80\x80\"", "\xF4", 0, "above U+10FFFF"},
        {box + "flags=0x00 count=1 text=\"\xE4\xB8\"", "\xE4", 0, "cut short"},
        {box + "flags=0x00 count=1 text=\"\x80\"", "\x80", 0, "cannot start a character"},
        {box + "flags=0x00 count=1 text=\"\x01\"", "\x01", 0, "write it as \\u0001"},
        {box + "flags=0x00 count=1 text=\"\t\"", "\t", 0, "write it as \\u0009"},
        // keys and counts
        {line + "colour=#000000 lineWidth=1 x1=2", "x1=2", 0, "field 'x1' appears twice"},
        {line + "colour=#000000 lineWidth=1 shade=3", "shade", 0, "line has no field 'shade'"},
        {line + "colour=#000000", {}, line.size() + 15, "line needs the field 'lineWidth'"},
        {line + "colour=#000000 lineWidth", {}, line.size() + 25, "expected '=' after the field name"},
        {box + "flags=0x00 count=3 text=\"ab\"", "3 text", 0, "count=3 but the text holds 2 code units"},
        {box + std::string("flags=0x00 count=1\0" "9 text=\"a\""sv), "\0"sv, 0,
         "unexpected a NUL byte (0x00) after the value of 'count'"},
        {box + "flags=0x00 count=-1 text=\"\"", "-1", 0, "a count is a whole number, found '-'"},
        {box + "flags=0x00 count=65536 text=\"\"", "65536", 0, "a count is at most 65535"},
        {"0 P polygon colour=#000000 count=2 points=(1,2)", "2 points", 0, "count=2 but the points are 1"},
        {"0 P polygon colour=#000000 count=1 points=(1;2)", ";2", 0, "expected ',' between x and y"},
        {"0 P polygon colour=#000000 count=2 points=(1,2)  (3,4)", " (3", 0, "two spaces in a row"},
    };
    // A fixed column can point past the text. "12" expects 3, and line.size() + 15 is one past the
    // 14-character colour field.
    for (const auto& c : cases) {
        std::size_t column = c.column;
        if (!c.at.empty()) {
            const std::size_t at = c.line.find(c.at);
            ASSERT_NE(at, std::string::npos) << c.line;
            // A marker found twice would make the expected column ambiguous, so the case itself
            // fails.
            ASSERT_EQ(c.line.find(c.at, at + 1), std::string::npos) << "ambiguous marker in " << c.line;
            // Columns are 1-based. For example, a marker at index 10 with an extra offset of 1
            // gives column 12, which names the byte after the marker's start.
            column = at + 1 + c.column;
        }
        StreamWriter w;
        TextProblem problem;
        // Every malformed line must return Error and leave the writer empty, so no part of a
        // refused record is emitted.
        EXPECT_EQ(parseDumpLine(c.line, w, problem), DumpLine::Error) << c.line;
        EXPECT_EQ(problem.column, column) << c.line << "\n" << problem.message;
        EXPECT_NE(problem.message.find(c.message), std::string::npos) << c.line << "\n" << problem.message;
        EXPECT_EQ(w.size(), 0) << c.line;
    }
}

// Lines are numbered from 1. A successful assembly is checked for its record count and endedEarly,
// a failed one for its line and column.
TEST(DumpFormat, AssemblingNamesTheLineAndTakesTheEndOrStopLineLast) {
    const std::string flush = "0 F flush\n";
    // The accepted cases are a missing final newline, and an end or stop line taken last, where
    // only the stop sets endedEarly. The refused ones are a misspelt name at column 5, a record
    // after end, an empty line, and a carriage return at column 10.
    const struct {
        std::string text;
        bool ok;
        std::size_t records, line, column;
        bool endedEarly;
    } cases[] = {
        {"", true, 0, 0, 0, false},
        {flush + "1 F flush", true, 2, 0, 0, false},  // no newline after the last line
        {flush + flush + "2 end\n", true, 2, 0, 0, false},
        {flush + "1 stop: byte 0x00 is not an opcode\n", true, 1, 0, 0, true},
        {flush + flush + "2 F flsh\n" + flush, false, 0, 3, 5, false},
        {flush + "1 end\n" + flush, false, 0, 3, 1, false},
        {flush + "\n" + flush, false, 0, 2, 1, false},
        {"0 F flush\r\n", false, 0, 1, 10, false},
    };
    for (const auto& c : cases) {
        StreamWriter w;
        AssembledDump result;
        TextProblem problem;
        EXPECT_EQ(assembleDump(c.text, w, result, problem), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(result.records, c.records) << c.text;
            // Every case uses flush records, so success means the writer holds exactly one 'F'
            // byte per record.
            EXPECT_EQ(w.bytes(), std::vector<std::uint8_t>(c.records, 'F')) << c.text;
            EXPECT_EQ(result.endedEarly, c.endedEarly) << c.text;
        } else {
            EXPECT_EQ(problem.line, c.line) << c.text << problem.message;
            EXPECT_EQ(problem.column, c.column) << c.text << problem.message;
        }
    }
}

}  // namespace
}  // namespace glsurface::tools
