// The text form of streams: exact lines for known records, where and why a
// walk stops, and writer -> dump -> parse -> the same bytes for awkward values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "dump_format.h"
#include "dump_parse.h"
#include "table_frame.h"

namespace glsurface::tools {
namespace {

std::string dump(const std::vector<std::uint8_t>& bytes, DumpSummary* summary = nullptr) {
    std::ostringstream out;
    const DumpSummary s = dumpStream(bytes.data(), bytes.size(), out);
    if (summary) *summary = s;
    return out.str();
}

std::vector<std::uint8_t> parseAll(const std::string& text) {
    StreamWriter w;
    std::istringstream in(text);
    std::string line, error;
    while (std::getline(in, line)) {
        const DumpLine kind = parseDumpLine(line, w, error);
        EXPECT_NE(kind, DumpLine::Error) << error << "\n  in: " << line;
        if (kind == DumpLine::End) break;
    }
    return w.bytes();
}

float fromBits(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

TEST(DumpFormat, KnownRecordsGiveTheirLines) {
    const std::vector<std::uint8_t> rectangle = {0x52, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0xA0, 0x41, 0x00,
                                                 0x00, 0xC8, 0x42, 0x00, 0x00, 0xC0, 0x41, 0xF0, 0xF0, 0xF0,
                                                 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F};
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
    EXPECT_EQ(dump(w.bytes()),
              "0 F flush\n"
              "1 L line x1=0 y1=0.1 x2=5 y2=5 colour=0xFFFFFFFF lineWidth=2\n"
              "26 P polygon colour=0x01FF0000 count=2 points=(1.5,2) (-3,4e+10)\n"
              "49 X clippedText clipX=1 clipY=2 clipWidth=3 clipHeight=4 textX=-5 colour=#123456 fontSize=11.5 "
              "flags=0x01 count=4 text=\"a\\\"\\\\\\u0001\"\n"
              "89 end\n");
}

TEST(DumpFormat, SaysWhereAndWhyAWalkStops) {
    StreamWriter rectangleThenZero;
    rectangleThenZero.rectangle(0, 0, 1, 1, 0).raw(0).line(0, 0, 1, 1, 0, 1);
    StreamWriter lowerCase;
    lowerCase.raw('f');
    StreamWriter shortTail;  // a text box that claims 5 code units and holds 2
    shortTail.textBox(0, 0, 1, 1, 0, 13, 0, std::u16string_view(u"abcde"));
    std::vector<std::uint8_t> cutText = shortTail.bytes();
    cutText.resize(cutText.size() - 6);
    std::vector<std::uint8_t> cutFixed = {'F', 'R', 0, 0, 0};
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
        const std::string text = dump(c.bytes, &summary);
        EXPECT_EQ(summary.reason, c.reason) << c.name;
        EXPECT_EQ(summary.records, c.records) << c.name;
        EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1), std::string(c.lastLine) + "\n")
            << c.name << ":\n" << text;
    }
}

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
    const Record r = [&] {
        StreamReader reader(w.data(), static_cast<std::uint64_t>(w.size()));
        Record out;
        reader.next(out);
        return out;
    }();
    EXPECT_EQ(formatText(r.textBox.text),
              "\"A\xC3\xA9\xE2\x80\xA6\\u0000\\u001F\\u007F\\u00AD\\uD83D\\uDE00\\u200B\\uFEFF\\uFFFF\xE4\xB8\xAD\"");
}

TEST(DumpFormat, WriterDumpParseGivesTheSameBytes) {
    StreamWriter w;
    const float points[] = {fromBits(0x7FC00000), -0.0f, INFINITY, fromBits(0x00000001), 1e30f, -1e-30f,
                            fromBits(0x7F800001), 0.3f};
    const std::u16string awkward = {u'"', u'\\', u' ', 0x0000, 0xD800, 0xDFFF, 0x00E9, 0x2026, 0xFFFE, u'=', u'('};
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
    examples::buildTableFrame(w, 640, 200, 7);
    const std::string text = dump(w.bytes());
    EXPECT_EQ(parseAll(text), w.bytes()) << text;
}

TEST(DumpFormat, ParserRejectsLinesThatAreNotRecords) {
    const char* lines[] = {
        "",
        "R rectangle x=1",
        "12",
        "0 Q quit",
        "0 L line x1=0 y1=0 x2=1 y2=1 colour=#FFFFFF",                    // lineWidth missing
        "0 L line x1=0 y1=0 x2=1 y2=1e39 colour=#FFFFFF lineWidth=1",     // out of float range
        "0 R rectangle x=1 y=1 width=1 height=1 fill=red border=none borderWidth=1",
        "0 T textBox x=0 y=0 width=1 height=1 colour=#000000 fontSize=1 flags=0x00 count=3 text=\"ab\"",
        "0 T textBox x=0 y=0 width=1 height=1 colour=#000000 fontSize=1 flags=0x00 count=1 text=\"\\q\"",
        "0 P polygon colour=#000000 count=2 points=(1,2)",
    };
    for (const char* line : lines) {
        StreamWriter w;
        std::string error;
        EXPECT_EQ(parseDumpLine(line, w, error), DumpLine::Error) << line;
        EXPECT_FALSE(error.empty()) << line;
        EXPECT_EQ(w.size(), 0) << line;
    }
}

}  // namespace
}  // namespace glsurface::tools
