// The C writer (glsurface/stream_writer.h): the records a C99 file writes are
// byte for byte the C++ writer's, and bad input gives an error and writes
// nothing: overlong texts and polygons, null arguments, a full fixed buffer,
// a failing allocator, a stream that would pass 2 GiB.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

// Growth goes through an allocator that refuses blocks above a limit, to see
// what the writer does when growing fails.
static std::size_t allocationLimit = static_cast<std::size_t>(-1);
// Returns null without calling realloc when the request exceeds allocationLimit, so the writer's
// current block is left as it was; otherwise it grows through the standard realloc.
static void* limitedRealloc(void* pointer, std::size_t bytes) {
    return bytes > allocationLimit ? nullptr : std::realloc(pointer, bytes);
}
// Defined before the C header is included, because a macro only applies to text after its
// definition; the header's growth then goes through limitedRealloc.
#define GLS_WRITER_REALLOC(pointer, bytes) limitedRealloc((pointer), (bytes))
#include "glsurface/stream_writer.h"

#include "c_writer_records.h"
#include "glsurface/stream_writer.hpp"

namespace {

using glsurface::StreamWriter;
using Bytes = std::vector<std::uint8_t>;

// Copies exactly size bytes, and gives an empty vector for an empty writer without reading data,
// which may then be null.
Bytes bytesOf(const GlsStreamWriter& w) { return w.size > 0 ? Bytes(w.data, w.data + w.size) : Bytes(); }

// The same inputs as c_writer_records.c.
std::u16string longUnits() {
    // 65535 units, one fewer than the 65536 the overlong test refuses.
    std::u16string s(65535, u'\0');
    // Values run from 0x20 up to 0xFFFE and then wrap: i = 0xFFDE gives 0xFFFE, and i = 0xFFDF
    // gives 0x20 again.
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char16_t>(0x20 + i % 0xFFDF);
    return s;
}
std::vector<float> longPoints() {
    // 65535 points as interleaved x, y pairs, one fewer than the refused polygon of 65536.
    std::vector<float> xy(2 * 65535);
    for (std::size_t i = 0; i < 65535; ++i) {
        // For example, point i = 1000 is (-250, 23.125), since 1000 % 977 is 23.
        xy[2 * i] = static_cast<float>(i) * -0.25f;
        xy[2 * i + 1] = static_cast<float>(i % 977) + 0.125f;
    }
    return xy;
}
std::string longUtf8() {
    std::string s;
    // Each four-byte character counts as two units, so 32767 of them give 65534 units, and the
    // trailing "x" brings the text to 65535 units from 131069 bytes.
    for (int i = 0; i < 32767; ++i) s += "\xF0\x9D\x84\x9E";
    return s + "x";
}

// The C++ writer's version of every case in c_writer_records.c, by name.
std::map<std::string, std::function<void(StreamWriter&)>> cppCases() {
    // Mixes a huge value, a tiny negative one and both signed zeros, so the float bytes must match
    // exactly.
    const float triangle[] = {-10.5f, 0.25f, 1e30f, -1e-30f, 0.0f, -0.0f};
    // Lone surrogates, a NUL and 0xFFFF are passed as plain units, so both writers must carry them
    // the same way.
    const std::u16string oddUnits{0xD800, 0x0000, 0xDFFF, 0xFFFF, 0xDC00, 0xD83D};
    const float inf = std::numeric_limits<float>::infinity();
    const std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
    const std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();
    return {
        {"flush", [](StreamWriter& w) { w.flush(); }},
        {"line", [](StreamWriter& w) { w.line(-1.5f, 2.25f, 1e30f, -0.0f, -1, 0.5f); }},
        {"line_extremes", [=](StreamWriter& w) { w.line(FLT_MAX, -FLT_MAX, 1e-45f, inf, int32Min, -inf); }},
        {"rectangle", [](StreamWriter& w) { w.rectangle(10, 20, 100, 24, 0xF0F0F0); }},
        {"rectangle_extremes",
         [=](StreamWriter& w) {
             // The second call passes 0x80000000 converted to int32, which is INT32_MIN, as its
             // colour.
             w.rectangle(-3.75f, 0.1f, -50.0f, 1e-7f, int32Max, int32Min, -2.5f)
                 .rectangle(0, 0, 1, 1, static_cast<std::int32_t>(0x80000000u), 0x00FFFFFF, 0.0f);
         }},
        {"polygon", [=](StreamWriter& w) { w.polygon(0x336699, triangle, 3); }},
        {"polygon_empty", [](StreamWriter& w) { w.polygon(-7, nullptr, 0); }},
        {"polygon_65535", [](StreamWriter& w) { w.polygon(0x7F000001, longPoints()); }},
        {"text_box", [](StreamWriter& w) { w.textBox(4, 0, 80, 24, 0x202020, 13.0f, 0, u"Hi"); }},
        {"text_box_empty", [](StreamWriter& w) { w.textBox(-0.5f, -1.25f, 0, -4, -2, 0.0f, 0, u""); }},
        {"text_box_odd_units",
         [=](StreamWriter& w) {
             w.textBox(1, 2, 3, 4, 0x10203040, 17.5f, glsurface::kTextBold | glsurface::kTextCentred,
                       std::u16string_view(oddUnits));
         }},
        {"text_box_65535", [](StreamWriter& w) { w.textBox(0, 0, 10, 10, 0, 13, 0xFF, std::u16string_view(longUnits())); }},
        {"text_box_utf8",
         [](StreamWriter& w) {
             w.textBox(0.5f, 1.25f, 300, 30, 0x10203040, 17.5f, glsurface::kTextBold,
                       "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\xF0\x9D\x84\x9E");
         }},
        {"text_box_malformed_utf8",
         [](StreamWriter& w) {
             static const char malformed[] = "\xC0\x80|\xED\xA0\x80|\xF4\x90\x80\x80|\xE2\x82|\x80|\xF0\x9D\x84|\xFF\xC1\xF5|"
                                             "\xE0\x9F\xBF|\xF0\x8F\xBF\xBF|\xEF\xBF\xBF";
             // sizeof minus one drops the array's terminating NUL, so only the listed bytes are
             // written.
             w.textBox(0, 0, 0, 0, 0, 0, 0, std::string_view(malformed, sizeof malformed - 1));
         }},
        {"text_box_utf8_nul_inside", [](StreamWriter& w) { w.textBox(0, 0, 0, 0, 0, 0, 0, std::string_view("a\0b", 3)); }},
        {"text_box_utf8_empty", [](StreamWriter& w) { w.textBox(9, 9, 9, 9, 9, 9, 0, std::string_view("")); }},
        {"text_box_utf8_65535", [](StreamWriter& w) { w.textBox(0, 0, 1, 1, 0, 1, 0, std::string_view(longUtf8())); }},
        {"clipped", [](StreamWriter& w) { w.clippedText(5, 6, 70, 20, -3.75f, 0x00FF00, 12, glsurface::kTextBold, u"Hi"); }},
        {"clipped_empty", [](StreamWriter& w) { w.clippedText(-1e20f, 0, 0, 0, -0.0f, -1, -13.0f, 0x80, u""); }},
        {"clipped_65535", [](StreamWriter& w) { w.clippedText(0, 0, 1, 1, 0, 0, 1, 0, std::u16string_view(longUnits())); }},
        {"clipped_utf8",
         [](StreamWriter& w) {
             w.clippedText(1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 0x00ABCDEF, 13.0f, glsurface::kTextBold,
                           "clip \xE2\x80\xA6 me");
         }},
        {"clipped_utf8_cut", [](StreamWriter& w) { w.clippedText(0, 0, 0, 0, 0, 0, 0, 0, std::string_view("\xF0\x9F", 2)); }},
        {"clipped_utf8_65535",
         [](StreamWriter& w) { w.clippedText(0, 0, 1, 1, 0, 0, 1, 0, std::string_view(longUtf8())); }},
        {"raw", [](StreamWriter& w) { w.raw(0).raw(0xFF).raw('Z'); }},
        {"cleared_frame",
         [=](StreamWriter& w) {
             w.rectangle(0, 0, 40, 30, 0xCC3300).flush().textBox(0, 0, 40, 30, 0xFFFFFF, 20, glsurface::kTextBold, "W");
             w.polygon(0x0000FF, triangle, 3).line(0, 15.5f, 40, 15.5f, 0x00FF00, 1);
             w.clippedText(0, 0, 20, 20, 2, 0x123456, 11, 0, std::u16string_view(oddUnits.data(), 3));
         }},
    };
}

TEST(CStreamWriter, EveryRecordIsTheCppWritersBytes) {
    const auto cases = cppCases();
    std::set<std::string> seen;
    GlsStreamWriter w;
    for (std::size_t i = 0;; ++i) {
        // Cases are fetched by index until cWriterRecordCase returns null, and each one fills w.
        const char* name = cWriterRecordCase(i, &w);
        if (!name) break;
        SCOPED_TRACE(name);
        seen.insert(name);
        const auto found = cases.find(name);
        // Each C case must have a C++ case with the same name; the size check after the loop
        // covers the other direction.
        ASSERT_NE(found, cases.end()) << "no C++ counterpart";
        StreamWriter cpp;
        found->second(cpp);
        EXPECT_EQ(w.error, GLS_WRITER_OK) << glsWriterErrorText(w.error);
        EXPECT_EQ(w.size, cpp.size());
        EXPECT_EQ(bytesOf(w), cpp.bytes());
        // Freed after each case so the next index starts from a released writer.
        glsWriterFree(&w);
    }
    // Map keys are unique and the set counts distinct names seen, so equal sizes mean every C++
    // case was also written by the C file.
    EXPECT_EQ(seen.size(), cases.size()) << "a C++ case the C file does not write";
}

// One record call over too much input, the way a host makes it.
struct OverlongCase {
    const char* name;
    std::function<int(GlsStreamWriter*)> write;
};

TEST(CStreamWriter, OverlongTextsAndPolygonsAreRefusedNotCut) {
    // 65536 units, 65536 ASCII bytes and 65536 points, each one past the 65535 written in the
    // record cases.
    const std::vector<std::uint16_t> units(65536, 'a');
    const std::string ascii(65536, 'a');
    std::string pairs;  // 32768 characters of two units each: 65536 units from 131072 bytes
    for (int i = 0; i < 32768; ++i) pairs += "\xF0\x9D\x84\x9E";
    const std::vector<float> xy(2 * 65536, 1.0f);
    const std::vector<OverlongCase> cases = {
        {"text box units", [&](GlsStreamWriter* w) { return glsWriterTextBox(w, 0, 0, 1, 1, 0, 13, 0, units.data(), units.size()); }},
        {"text box UTF-8", [&](GlsStreamWriter* w) { return glsWriterTextBoxUtf8(w, 0, 0, 1, 1, 0, 13, 0, ascii.c_str(), GLS_WRITER_NUL_TERMINATED); }},
        {"text box surrogate pairs", [&](GlsStreamWriter* w) { return glsWriterTextBoxUtf8(w, 0, 0, 1, 1, 0, 13, 0, pairs.data(), pairs.size()); }},
        {"clipped units", [&](GlsStreamWriter* w) { return glsWriterClippedText(w, 0, 0, 1, 1, 0, 0, 13, 0, units.data(), units.size()); }},
        {"clipped UTF-8", [&](GlsStreamWriter* w) { return glsWriterClippedTextUtf8(w, 0, 0, 1, 1, 0, 0, 13, 0, ascii.data(), ascii.size()); }},
        {"polygon", [&](GlsStreamWriter* w) { return glsWriterPolygon(w, 0, xy.data(), 65536); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GlsStreamWriter w;
        glsWriterInit(&w);
        // The flush puts an 'F' in the stream first, so the check below shows that a refused
        // record keeps earlier bytes and adds none.
        ASSERT_EQ(glsWriterFlush(&w), GLS_WRITER_OK);
        EXPECT_EQ(c.write(&w), GLS_WRITER_TOO_LONG);
        EXPECT_EQ(bytesOf(w), Bytes{'F'}) << "the refused record left bytes";
        // The error sticks, so a host can check once per frame...
        EXPECT_EQ(glsWriterFlush(&w), GLS_WRITER_TOO_LONG);
        EXPECT_EQ(w.error, GLS_WRITER_TOO_LONG);
        EXPECT_EQ(w.size, 1);
        // ...until the next frame starts.
        glsWriterClear(&w);
        EXPECT_EQ(glsWriterRaw(&w, 'F'), GLS_WRITER_OK);
        EXPECT_EQ(bytesOf(w), Bytes{'F'});
        glsWriterFree(&w);
    }
}

TEST(CStreamWriter, NullArguments) {
    // A null writer is refused with BAD_ARGUMENT rather than touched; Free and Clear take null and
    // return.
    EXPECT_EQ(glsWriterFlush(nullptr), GLS_WRITER_BAD_ARGUMENT);
    EXPECT_EQ(glsWriterTextBoxUtf8(nullptr, 0, 0, 1, 1, 0, 13, 0, "a", 1), GLS_WRITER_BAD_ARGUMENT);
    EXPECT_EQ(glsWriterReserve(nullptr, 10), GLS_WRITER_BAD_ARGUMENT);
    glsWriterFree(nullptr);
    glsWriterClear(nullptr);

    const std::vector<std::pair<const char*, std::function<int(GlsStreamWriter*)>>> cases = {
        {"units", [](GlsStreamWriter* w) { return glsWriterTextBox(w, 0, 0, 1, 1, 0, 13, 0, nullptr, 1); }},
        {"UTF-8 with a length", [](GlsStreamWriter* w) { return glsWriterClippedTextUtf8(w, 0, 0, 1, 1, 0, 0, 13, 0, nullptr, 4); }},
        {"UTF-8 up to a NUL", [](GlsStreamWriter* w) { return glsWriterTextBoxUtf8(w, 0, 0, 1, 1, 0, 13, 0, nullptr, GLS_WRITER_NUL_TERMINATED); }},
        {"points", [](GlsStreamWriter* w) { return glsWriterPolygon(w, 0, nullptr, 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        GlsStreamWriter w;
        glsWriterInit(&w);
        EXPECT_EQ(c.second(&w), GLS_WRITER_BAD_ARGUMENT);
        // A rejected null pointer writes nothing, not even a record header.
        EXPECT_EQ(w.size, 0);
        glsWriterFree(&w);
    }
}

TEST(CStreamWriter, FixedBufferTakesWholeRecordsOnly) {
    std::uint8_t buffer[64];
    std::memset(buffer, 0xAA, sizeof buffer);
    GlsStreamWriter w;
    // The writer is told only 40 of the 64 bytes are its own, so the remaining 0xAA bytes reveal
    // any write past the limit.
    glsWriterInitFixed(&w, buffer, 40);
    EXPECT_EQ(glsWriterRectangle(&w, 1, 2, 3, 4, 0x123456, GLSURFACE_NO_COLOUR, 1.0f), GLS_WRITER_OK);
    EXPECT_EQ(w.data, buffer);
    // The rectangle took 29 bytes, and the text box record does not fit in the 11 left, so it is
    // refused whole and size stays at 29.
    EXPECT_EQ(glsWriterTextBoxUtf8(&w, 0, 0, 9, 9, 0, 13, 0, "nope", 4), GLS_WRITER_NO_SPACE);
    EXPECT_EQ(w.size, 29);
    StreamWriter cpp;
    cpp.rectangle(1, 2, 3, 4, 0x123456);
    EXPECT_EQ(bytesOf(w), cpp.bytes());
    for (std::size_t i = 29; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], 0xAA) << "written past the record at " << i;
    glsWriterFree(&w);  // leaves the host's buffer alone
    // Free does not clear or release a host buffer; the rectangle's first byte is still in place.
    EXPECT_EQ(buffer[0], 'R');

    GlsStreamWriter none;
    // A null fixed buffer has no room even for a one-byte flush.
    glsWriterInitFixed(&none, nullptr, 100);
    EXPECT_EQ(glsWriterFlush(&none), GLS_WRITER_NO_SPACE);

    // A stream never passes INT32_MAX bytes, gpu_render's length.
    GlsStreamWriter huge;
    glsWriterInitFixed(&huge, buffer, static_cast<std::size_t>(-1));
    // A capacity of SIZE_MAX is capped to INT32_MAX.
    EXPECT_EQ(huge.capacity, INT32_MAX);
    // INT32_MAX - 28 plus a 29-byte rectangle is INT32_MAX + 1, one past the cap, so the record is
    // refused and size does not change.
    huge.size = INT32_MAX - 28;  // as if nearly 2 GiB were written
    EXPECT_EQ(glsWriterRectangle(&huge, 0, 0, 1, 1, 0, 0, 1), GLS_WRITER_NO_SPACE);
    EXPECT_EQ(huge.size, INT32_MAX - 28);
    glsWriterClear(&huge);
    // Even on an empty stream, reserving more than INT32_MAX fails.
    EXPECT_EQ(glsWriterReserve(&huge, static_cast<std::size_t>(INT32_MAX) + 1), GLS_WRITER_NO_SPACE);
}

TEST(CStreamWriter, FailedGrowthKeepsTheStreamAndReports) {
    GlsStreamWriter w;
    glsWriterInit(&w);
    StreamWriter cpp;
    // Every growth above 256 bytes now fails; this test expects eight 29-byte records (232 bytes)
    // to succeed first.
    allocationLimit = 256;
    int rc = GLS_WRITER_OK;
    int records = 0;
    while (rc == GLS_WRITER_OK) {
        rc = glsWriterRectangle(&w, static_cast<float>(records), 0, 1, 1, records, GLSURFACE_NO_COLOUR, 1.0f);
        // Only accepted records are mirrored in the C++ writer, so the two streams must match up
        // to the failure.
        if (rc == GLS_WRITER_OK) cpp.rectangle(static_cast<float>(records), 0, 1, 1, records), ++records;
    }
    // The limit is restored before any assertion, so an early ASSERT return cannot leave later
    // tests with a refusing allocator.
    allocationLimit = static_cast<std::size_t>(-1);
    EXPECT_EQ(rc, GLS_WRITER_NO_MEMORY);
    EXPECT_EQ(records, 256 / 29);
    EXPECT_EQ(bytesOf(w), cpp.bytes()) << "the records before the failure were damaged";
    // As with TOO_LONG, the error sticks and later calls report it.
    EXPECT_EQ(glsWriterFlush(&w), GLS_WRITER_NO_MEMORY);
    EXPECT_STREQ(glsWriterErrorText(w.error), "out of memory while growing the stream buffer");

    // With memory again, the next frame grows as usual.
    glsWriterClear(&w);
    // 100 records, 2900 bytes, far past the lifted 256-byte limit.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(glsWriterRectangle(&w, 0, 0, 1, 1, 0, GLSURFACE_NO_COLOUR, 1.0f), GLS_WRITER_OK);
    EXPECT_EQ(w.size, 100 * 29);
    glsWriterFree(&w);
    // Free nulls data, and the next flush shows a freed writer accepts records again.
    EXPECT_EQ(w.data, nullptr);
    EXPECT_EQ(glsWriterFlush(&w), GLS_WRITER_OK);  // usable again after free
    glsWriterFree(&w);
}

TEST(CStreamWriter, ErrorTextsNameEachCode) {
    std::set<std::string> texts;
    // The unknown code -99 is included; six distinct texts mean no two codes, the unknown one
    // among them, share a text.
    for (int code : {GLS_WRITER_OK, GLS_WRITER_TOO_LONG, GLS_WRITER_NO_MEMORY, GLS_WRITER_NO_SPACE,
                     GLS_WRITER_BAD_ARGUMENT, -99})
        texts.insert(glsWriterErrorText(code));
    EXPECT_EQ(texts.size(), 6u);
}

}  // namespace
