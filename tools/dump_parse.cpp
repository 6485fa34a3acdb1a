/*
 * Reads dump text back into command-stream bytes. assembleDump splits the text into lines and
 * hands each to parseDumpLine, which runs a LineParser: a cursor i_ moves through the offset,
 * opcode, record name and space-separated key=value fields, with the kRecords table saying which
 * fields each opcode has and how each is parsed. Fields may come in any order but each exactly
 * once; once all are present and any count agrees with its text or points, the values go to the
 * StreamWriter in table order. Each failure stores a 1-based column and a message in the shared
 * TextProblem and stops the line.
 */
#include "dump_parse.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace glsurface::tools {

namespace {

constexpr std::uint64_t kMaxStreamBytes = 0x7FFFFFFF;  // a stream's length is an int32
constexpr std::size_t kMaxUnits = GLSURFACE_MAX_COUNT; // code units of a text, points of a polygon
// Twenty digits is the length of the largest uint64, 18446744073709551615.
constexpr std::size_t kMaxOffsetDigits = 20;

enum class Kind { Number, Colour, FillColour, Flags, Count, Text, Points };

struct FieldSpec {
    const char* name;
    Kind kind;
};

struct RecordLayout {
    char opcode;
    const char* name;
    const FieldSpec* fields;
    std::size_t fieldCount;
};

// Each table's order is the argument order write passes to the StreamWriter, and every Count field
// is directly followed by its Text or Points field, which complete relies on.
constexpr FieldSpec kLineFields[] = {{"x1", Kind::Number}, {"y1", Kind::Number},     {"x2", Kind::Number},
                                     {"y2", Kind::Number}, {"colour", Kind::Colour}, {"lineWidth", Kind::Number}};
constexpr FieldSpec kRectangleFields[] = {{"x", Kind::Number},         {"y", Kind::Number},
                                          {"width", Kind::Number},     {"height", Kind::Number},
                                          {"fill", Kind::FillColour},  {"border", Kind::FillColour},
                                          {"borderWidth", Kind::Number}};
constexpr FieldSpec kPolygonFields[] = {{"colour", Kind::Colour}, {"count", Kind::Count}, {"points", Kind::Points}};
constexpr FieldSpec kTextBoxFields[] = {{"x", Kind::Number},      {"y", Kind::Number},      {"width", Kind::Number},
                                        {"height", Kind::Number}, {"colour", Kind::Colour}, {"fontSize", Kind::Number},
                                        {"flags", Kind::Flags},   {"count", Kind::Count},   {"text", Kind::Text}};
constexpr FieldSpec kClippedTextFields[] = {
    {"clipX", Kind::Number}, {"clipY", Kind::Number},    {"clipWidth", Kind::Number}, {"clipHeight", Kind::Number},
    {"textX", Kind::Number}, {"colour", Kind::Colour},   {"fontSize", Kind::Number},  {"flags", Kind::Flags},
    {"count", Kind::Count},  {"text", Kind::Text}};
// The longest table, kClippedTextFields, has 10 entries; parse sizes its Value array by this and
// indexes it by a field's place in the table.
constexpr std::size_t kMaxFields = 10;

constexpr RecordLayout kRecords[] = {
    {GLSURFACE_OP_FLUSH, "flush", nullptr, 0},
    {GLSURFACE_OP_LINE, "line", kLineFields, std::size(kLineFields)},
    {GLSURFACE_OP_RECTANGLE, "rectangle", kRectangleFields, std::size(kRectangleFields)},
    {GLSURFACE_OP_POLYGON, "polygon", kPolygonFields, std::size(kPolygonFields)},
    {GLSURFACE_OP_TEXT_BOX, "textBox", kTextBoxFields, std::size(kTextBoxFields)},
    {GLSURFACE_OP_CLIPPED_TEXT, "clippedText", kClippedTextFields, std::size(kClippedTextFields)},
};

// One field as read from the line.
struct Value {
    // Set when the key is first seen, so a repeated key fails and complete can name a missing one.
    bool present = false;
    // Kept so a count mismatch points at the count's own value rather than at the line's end.
    std::size_t column = 0;  // 0-based index of the value's first byte
    float number = 0;
    std::int32_t colour = 0;
    std::uint32_t integer = 0;  // flags and count
    std::u16string text;
    std::vector<float> points;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHex(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

unsigned hexValue(char c) {
    if (isDigit(c)) return static_cast<unsigned>(c - '0');
    // Callers pass only bytes isHex accepted; OR-ing 0x20 turns 'A'..'F' into 'a'..'f', so both
    // cases give 10..15.
    return static_cast<unsigned>((c | 0x20) - 'a' + 10);
}

// Keys and record names are letters and digits only, so '=' and spaces end them.
bool isNameByte(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c); }

float fromBits(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

class LineParser {
public:
    LineParser(std::string_view line, TextProblem& problem) : s_(line), problem_(problem) {}

    // After the offset and one space the rest is exactly "end", any text behind "stop: " (not
    // checked), or a record; space() has left the cursor on a non-space byte, so opcode() can read
    // s_[i_] without a bounds check.
    DumpLine parse(StreamWriter& writer) {
        if (!offset() || !space("after the offset")) return DumpLine::Error;
        const std::string_view rest = s_.substr(i_);
        if (rest == "end") return DumpLine::End;
        if (rest.substr(0, 6) == "stop: ") return DumpLine::Stop;
        const RecordLayout* layout = opcode();
        if (!layout || !space("after the opcode") || !name(*layout)) return DumpLine::Error;
        // For flush the layout has no fields, so the loop only runs, and fails on the unknown key,
        // when something follows the name.
        Value values[kMaxFields];
        while (!atEnd()) {
            if (!space("between fields") || !field(*layout, values)) return DumpLine::Error;
        }
        // Nothing is written until the whole line has parsed and passed these checks, so a failed
        // line leaves the writer untouched.
        if (!complete(*layout, values)) return DumpLine::Error;
        write(*layout, values, writer);
        return DumpLine::Record;
    }

private:
    bool atEnd() const { return i_ >= s_.size(); }

    bool fail(std::size_t at, std::string message) {
        // Stored 1-based; returning false lets each check end with return fail(...).
        problem_.column = at + 1;
        problem_.message = std::move(message);
        return false;
    }

    // The byte at `at` as a message names it.
    std::string found(std::size_t at) const {
        if (at >= s_.size()) return "the end of the line";
        const unsigned char c = static_cast<unsigned char>(s_[at]);
        char b[32];
        if (c > 0x20 && c < 0x7F) std::snprintf(b, sizeof b, "'%c'", c);
        else if (c == ' ') std::snprintf(b, sizeof b, "a space");
        else if (c == '\r') std::snprintf(b, sizeof b, "a carriage return (0x0D)");
        else if (c == '\t') std::snprintf(b, sizeof b, "a tab (0x09)");
        else if (c == 0) std::snprintf(b, sizeof b, "a NUL byte (0x00)");
        else std::snprintf(b, sizeof b, "byte 0x%02X", static_cast<unsigned>(c));
        return b;
    }

    // s_[start, end) for a message: at most 40 bytes, non-printable ones as '?'.
    std::string excerpt(std::size_t start, std::size_t end) const {
        std::string out;
        for (std::size_t k = start; k < end && k < s_.size() && out.size() < 40; ++k)
            out += s_[k] > 0x20 && s_[k] < 0x7F ? s_[k] : '?';
        // The "..." mark follows the length of the range, not of the kept text, so a 41-byte name
        // shows 40 bytes and the mark.
        return end - start > 40 ? out + "..." : out;
    }

    bool expect(char c, const char* what) {
        if (!atEnd() && s_[i_] == c) return ++i_, true;
        return fail(i_, std::string("expected ") + what + ", found " + found(i_));
    }

    bool space(const char* where) {
        // Exactly one space: "0  L" fails at the second space (column 3), and a space that ends
        // the line fails too, so no empty field reaches the next step.
        if (!atEnd() && s_[i_] == ' ') {
            ++i_;
            if (atEnd()) return fail(i_ - 1, "a space at the end of the line");
            if (s_[i_] == ' ') return fail(i_, "two spaces in a row");
            return true;
        }
        return fail(i_, std::string("expected a space ") + where + ", found " + found(i_));
    }

    // The byte offset that opens a line: decimal digits, not checked.
    bool offset() {
        while (!atEnd() && isDigit(s_[i_])) {
            // i_ counts the digits read, since the offset starts at byte 0; a 21st digit fails at
            // column 21.
            if (i_ == kMaxOffsetDigits) return fail(i_, "an offset has at most 20 digits");
            ++i_;
        }
        if (i_ == 0) return fail(0, "a dump line starts with a byte offset, found " + found(0));
        return true;
    }

    const RecordLayout* opcode() {
        for (const RecordLayout& r : kRecords)
            if (s_[i_] == r.opcode) return ++i_, &r;
        fail(i_, found(i_) + " is not an opcode (F, L, R, P, T or X), and the line is no end or stop line");
        return nullptr;
    }

    bool name(const RecordLayout& layout) {
        const std::size_t start = i_;
        while (!atEnd() && isNameByte(s_[i_])) ++i_;
        // The whole run of name bytes must equal the layout's name, so "lines" after the line
        // opcode fails here and the message names the expected one.
        if (s_.substr(start, i_ - start) != layout.name)
            return fail(start, std::string("opcode ") + layout.opcode + " is named '" + layout.name + "', not '" +
                                   excerpt(start, i_) + "'");
        if (!atEnd() && s_[i_] != ' ') return fail(i_, "unexpected " + found(i_) + " after the record name");
        return true;
    }

    bool field(const RecordLayout& layout, Value* values) {
        const std::size_t start = i_;
        while (!atEnd() && isNameByte(s_[i_])) ++i_;
        if (i_ == start) return fail(i_, "expected a field name, found " + found(i_));
        const std::string_view key = s_.substr(start, i_ - start);
        std::size_t index = 0;
        while (index < layout.fieldCount && key != layout.fields[index].name) ++index;
        if (index == layout.fieldCount)
            return fail(start, std::string(layout.name) + " has no field '" + excerpt(start, i_) + "'");
        Value& v = values[index];
        if (v.present) return fail(start, "field '" + std::string(key) + "' appears twice");
        if (!expect('=', "'=' after the field name")) return false;
        v.present = true;
        // Taken after '=', so it points at the first byte of the value.
        v.column = i_;
        if (!value(layout.fields[index].kind, v)) return false;
        // Each value parser stops at the first byte it does not need, so extra bytes, such as the
        // seventh hex digit in #FF00001, are caught here.
        if (!atEnd() && s_[i_] != ' ')
            return fail(i_, "unexpected " + found(i_) + " after the value of '" + std::string(key) + "'");
        return true;
    }

    bool value(Kind kind, Value& v) {
        switch (kind) {
            case Kind::Number: return number(v.number);
            case Kind::Colour: return colour(v.colour, false);
            case Kind::FillColour: return colour(v.colour, true);
            case Kind::Flags: return flags(v.integer);
            case Kind::Count: return count(v.integer);
            case Kind::Text: return text(v.text);
            case Kind::Points: return points(v.points);
        }
        // Not reached for any Kind the enum has; it keeps every path returning.
        return false;
    }

    // substr clamps at the end of the line, so a shorter remainder simply does not match.
    bool matches(std::string_view word) const { return s_.substr(i_, word.size()) == word; }

    // `digits` hex digits into `out`; fails at the first byte that is not one.
    bool hexDigits(std::size_t digits, std::uint32_t& out, const char* what) {
        out = 0;
        // Exactly `digits` digits are read; any more are left to the caller's trailing-byte
        // checks.
        for (std::size_t k = 0; k < digits; ++k, ++i_) {
            if (atEnd() || !isHex(s_[i_]))
                return fail(i_, std::string(what) + ": expected a hex digit, found " + found(i_));
            out = (out << 4) | hexValue(s_[i_]);
        }
        return true;
    }

    // A float as formatFloat writes it: -?D+(.D+)?([eE][+-]?D+)?, inf, -inf,
    // nan or nan(0xXXXXXXXX) with the bits of a NaN.
    bool number(float& out) {
        const std::size_t start = i_;
        // "nan(" must be tried before "nan", which would otherwise match its first three bytes and
        // leave "(...)" behind as unexpected.
        if (matches("nan(")) {
            i_ += 4;
            std::uint32_t bits = 0;
            if (!expect('0', "nan(0xXXXXXXXX)") || !expect('x', "nan(0xXXXXXXXX)") ||
                !hexDigits(8, bits, "nan(0xXXXXXXXX)") || !expect(')', "')' closing nan(0xXXXXXXXX)"))
                return false;
            out = fromBits(bits);
            // start + 6 is the first hex digit after "nan(0x". Bits whose exponent is not all
            // ones, such as 0x3F800000 (1.0), are refused so nan(...) only ever carries NaNs.
            if (!std::isnan(out)) return fail(start + 6, "these bits are no NaN");
            return true;
        }
        if (matches("nan")) return i_ += 3, out = fromBits(0x7FC00000u), true;
        if (matches("inf")) return i_ += 3, out = INFINITY, true;
        // inf and -inf are matched before the general syntax, which would fail on the letters.
        if (matches("-inf")) return i_ += 4, out = -INFINITY, true;
        const char* what = "a number is -D.DeD (sign, fraction and exponent optional), inf, -inf or nan";
        if (!atEnd() && s_[i_] == '-') ++i_;
        auto digits = [&] {
            if (atEnd() || !isDigit(s_[i_]))
                return fail(i_, std::string(what) + ": expected a digit, found " + found(i_));
            while (!atEnd() && isDigit(s_[i_])) ++i_;
            return true;
        };
        if (!digits()) return false;
        if (!atEnd() && s_[i_] == '.' && (++i_, !digits())) return false;
        if (!atEnd() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            if (!atEnd() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
            if (!digits()) return false;
        }
        // The grammar is checked by hand first, so from_chars never sees forms formatFloat does
        // not write, such as hex or "infinity"; it still fails on values beyond a float's range,
        // for example 1e39.
        const auto result = std::from_chars(s_.data() + start, s_.data() + i_, out);
        if (result.ec != std::errc() || result.ptr != s_.data() + i_)
            return fail(start, excerpt(start, i_) + " lies outside the range of a float");
        return true;
    }

    bool colour(std::int32_t& out, bool noneAllowed) {
        const std::size_t start = i_;
        std::uint32_t u = 0;
        if (!atEnd() && s_[i_] == '#') {
            ++i_;
            // Six digits give at most 0xFFFFFF; the 0x form accepts any 32 bits, including values
            // #RRGGBB could have written, and both give the same int.
            if (!hexDigits(6, u, "a colour #RRGGBB")) return false;
        } else if (matches("0x")) {
            i_ += 2;
            if (!hexDigits(8, u, "a colour 0xAARRGGBB")) return false;
        } else if (matches("none(")) {
            if (!noneAllowed) return fail(start, "only a rectangle's fill and border can be none");
            i_ += 5;
            if (!expect('0', "none(0xXXXXXXXX)") || !expect('x', "none(0xXXXXXXXX)") ||
                !hexDigits(8, u, "none(0xXXXXXXXX)") || !expect(')', "')' closing none(0xXXXXXXXX)"))
                return false;
            // start + 7 is the first digit after "none(0x"; only bit patterns that are negative as
            // an int32 are allowed here.
            if (u < 0x80000000u) return fail(start + 7, "none(...) holds a negative value, 0x80000000 to 0xFFFFFFFF");
        } else if (matches("none")) {
            if (!noneAllowed) return fail(start, "only a rectangle's fill and border can be none");
            i_ += 4;
            // Bare none reads as all bits set, which is -1 as an int32.
            u = 0xFFFFFFFFu;
        } else {
            return fail(start, std::string("a colour is #RRGGBB or 0xAARRGGBB") +
                                   (noneAllowed ? ", none or none(0xAARRGGBB)" : "") + ", found " + found(start));
        }
        out = static_cast<std::int32_t>(u);
        return true;
    }

    bool flags(std::uint32_t& out) {
        if (!matches("0x")) return fail(i_, "flags are 0xXX, found " + found(i_));
        i_ += 2;
        if (!hexDigits(2, out, "flags 0xXX")) return false;
        // The dump names bit 2 with "(shaped)" after the digits; optional on reading.
        if (!matches("(shaped)")) return true;
        if ((out & kTextShaped) == 0) return fail(i_, "(shaped) names bit 2, which these flags do not have");
        // 8 is the length of "(shaped)".
        i_ += 8;
        return true;
    }

    bool count(std::uint32_t& out) {
        const std::size_t start = i_;
        out = 0;
        if (atEnd() || !isDigit(s_[i_])) return fail(i_, "a count is a whole number, found " + found(i_));
        while (!atEnd() && isDigit(s_[i_])) {
            out = out * 10 + static_cast<std::uint32_t>(s_[i_] - '0');
            // Checked after each digit, so out cannot wrap; the first digit that takes it past the
            // limit fails at the column of the count's first digit.
            if (out > kMaxUnits) return fail(start, "a count is at most 65535");
            ++i_;
        }
        return true;
    }

    // One UTF-8 sequence at i_ (first byte 0x80 or above) as code units:
    // shortest form only, no surrogates, at most U+10FFFF.
    bool utf8(std::u16string& out) {
        const std::size_t start = i_;
        const unsigned char lead = static_cast<unsigned char>(s_[i_]);
        std::size_t length = 0;
        std::uint32_t cp = 0, lowest = 0;
        // 0xC2..0xDF start two bytes, 0xE0..0xEF three, 0xF0..0xF4 four; continuation bytes
        // 0x80..0xBF and 0xF5..0xFF start nothing and fail below.
        if (lead >= 0xC2 && lead <= 0xDF) length = 2, cp = lead & 0x1Fu, lowest = 0x80;
        else if (lead >= 0xE0 && lead <= 0xEF) length = 3, cp = lead & 0x0Fu, lowest = 0x800;
        else if (lead >= 0xF0 && lead <= 0xF4) length = 4, cp = lead & 0x07u, lowest = 0x10000;
        else if (lead == 0xC0 || lead == 0xC1) return fail(start, "overlong UTF-8 (a shorter form exists)");
        else return fail(start, "invalid UTF-8: " + found(start) + " cannot start a character");
        for (std::size_t k = 1; k < length; ++k) {
            const std::size_t at = start + k;
            // Each following byte must have the form 10xxxxxx and adds six bits; a cut-short
            // sequence fails here before any bits past the line are read.
            if (at >= s_.size() || (static_cast<unsigned char>(s_[at]) & 0xC0u) != 0x80u)
                return fail(start, "invalid UTF-8: the character is cut short at " + found(at));
            cp = (cp << 6) | (static_cast<unsigned char>(s_[at]) & 0x3Fu);
        }
        // A longer form than needed, such as E0 80 80 for U+0000, decodes below `lowest` and is
        // refused.
        if (cp < lowest) return fail(start, "overlong UTF-8 (a shorter form exists)");
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            char b[64];
            std::snprintf(b, sizeof b, "a surrogate in UTF-8: write U+%04X as \\u%04X", static_cast<unsigned>(cp),
                          static_cast<unsigned>(cp));
            return fail(start, b);
        }
        // F4 90 80 80 decodes to 0x110000 and stops here.
        if (cp > 0x10FFFF) return fail(start, "invalid UTF-8: above U+10FFFF");
        // Code points above U+FFFF become a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
        // giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        // i_ moves only after the whole sequence passed, so each failure above reports the
        // sequence's first byte.
        i_ += length;
        return true;
    }

    // "..." with \" \\ and \uXXXX; other bytes as UTF-8, controls escaped.
    bool text(std::u16string& out) {
        const std::size_t open = i_;
        if (!expect('"', "a text in double quotes")) return false;
        for (;;) {
            if (atEnd()) return fail(open, "the text opened here has no closing quote");
            const unsigned char c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') break;
            if (c == '\\') {
                ++i_;
                if (!atEnd() && (s_[i_] == '"' || s_[i_] == '\\')) {
                    out += static_cast<char16_t>(s_[i_++]);
                } else if (!atEnd() && s_[i_] == 'u') {
                    ++i_;
                    std::uint32_t unit = 0;
                    // The escape takes any 16-bit unit, lone surrogates included, which is how
                    // formatText writes them.
                    if (!hexDigits(4, unit, "an escape \\uXXXX")) return false;
                    out += static_cast<char16_t>(unit);
                } else {
                    return fail(i_, "unknown escape: a text escapes only \\\", \\\\ and \\uXXXX, found " + found(i_));
                }
            } else if (c < 0x20 || c == 0x7F) {
                // Raw controls and DEL are refused because formatText escapes every one of them,
                // so only the escaped form is accepted.
                char b[64];
                std::snprintf(b, sizeof b, "a control character in a text: write it as \\u%04X",
                              static_cast<unsigned>(c));
                return fail(i_, b);
            } else if (c < 0x80) {
                out += static_cast<char16_t>(c);
                ++i_;
            } else if (!utf8(out)) {
                return false;
            }
            // Checked after each character and counted in UTF-16 units, so a four-byte UTF-8
            // sequence adds two toward the limit.
            if (out.size() > kMaxUnits) return fail(open, "a text holds at most 65535 UTF-16 code units");
        }
        // Steps over the closing quote that ended the loop.
        ++i_;
        return true;
    }

    // "(x,y) (x,y) ...", possibly no pair at all.
    bool points(std::vector<float>& out) {
        while (!atEnd() && s_[i_] == '(') {
            // Checked before each pair; out holds two floats for each pair already read.
            if (out.size() / 2 == kMaxUnits) return fail(i_, "a polygon holds at most 65535 points");
            float x = 0, y = 0;
            ++i_;
            if (!number(x) || !expect(',', "',' between x and y") || !number(y) ||
                !expect(')', "')' closing the point"))
                return false;
            out.push_back(x);
            out.push_back(y);
            // A space is taken only when another pair follows; otherwise it stays for the field
            // loop, which then expects the next key.
            if (i_ + 1 < s_.size() && s_[i_] == ' ' && s_[i_ + 1] == '(') ++i_;
        }
        return true;
    }

    bool complete(const RecordLayout& layout, const Value* values) {
        std::size_t countAt = layout.fieldCount;
        for (std::size_t k = 0; k < layout.fieldCount; ++k) {
            if (!values[k].present)
                return fail(s_.size(), std::string(layout.name) + " needs the field '" + layout.fields[k].name + "'");
            if (layout.fields[k].kind == Kind::Count) countAt = k;
        }
        if (countAt == layout.fieldCount) return true;
        const Value& countValue = values[countAt];
        // Relies on each table placing the text or points field right after count.
        const Value& tail = values[countAt + 1];  // the text or the points
        // Polygons count pairs, texts count UTF-16 units; count=3 with two pairs fails with
        // "count=3 but the points are 2".
        const std::size_t held = layout.opcode == GLSURFACE_OP_POLYGON ? tail.points.size() / 2 : tail.text.size();
        if (held != countValue.integer)
            return fail(countValue.column, "count=" + std::to_string(countValue.integer) + " but the " +
                                               (layout.opcode == GLSURFACE_OP_POLYGON ? "points are " : "text holds ") +
                                               std::to_string(held) + (layout.opcode == GLSURFACE_OP_POLYGON ? "" : " code units"));
        return true;
    }

    // Fields by their place in the record layout.
    static void write(const RecordLayout& layout, const Value* v, StreamWriter& w) {
        switch (layout.opcode) {
            case GLSURFACE_OP_FLUSH: w.flush(); break;
            case GLSURFACE_OP_LINE: w.line(v[0].number, v[1].number, v[2].number, v[3].number, v[4].colour, v[5].number); break;
            case GLSURFACE_OP_RECTANGLE:
                w.rectangle(v[0].number, v[1].number, v[2].number, v[3].number, v[4].colour, v[5].colour, v[6].number);
                break;
            // v[1], the count, is not passed; complete has already checked that it equals the
            // number of pairs.
            case GLSURFACE_OP_POLYGON: w.polygon(v[0].colour, v[2].points.data(), v[2].points.size() / 2); break;
            case GLSURFACE_OP_TEXT_BOX:
                w.textBox(v[0].number, v[1].number, v[2].number, v[3].number, v[4].colour, v[5].number,
                          static_cast<std::uint8_t>(v[6].integer), std::u16string_view(v[8].text));
                break;
            case GLSURFACE_OP_CLIPPED_TEXT:
                w.clippedText(v[0].number, v[1].number, v[2].number, v[3].number, v[4].number, v[5].colour,
                              v[6].number, static_cast<std::uint8_t>(v[7].integer), std::u16string_view(v[9].text));
                break;
        }
    }

    // A view of the caller's line, which must outlive the parser.
    std::string_view s_;
    std::size_t i_ = 0;
    TextProblem& problem_;
};

}  // namespace

DumpLine parseDumpLine(std::string_view line, StreamWriter& writer, TextProblem& problem) {
    // Cleared first so a line that parses leaves no stale problem behind.
    problem = TextProblem{};
    LineParser parser(line, problem);
    return parser.parse(writer);
}

bool assembleDump(std::string_view text, StreamWriter& writer, AssembledDump& result, TextProblem& problem) {
    result = AssembledDump{};
    std::size_t lineNumber = 0;
    bool ended = false;
    // A last line without '\n' is still parsed and one trailing '\n' adds no empty line, but a
    // second trailing newline or a '\r' before '\n' leaves bytes that fail; text with no end or
    // stop line at all still succeeds.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (ended) {
            // Checked before parsing, so any line after end or stop, even an empty one, fails at
            // column 1.
            problem = {lineNumber, 1, "a line after the end or stop line"};
            return false;
        }
        switch (parseDumpLine(line, writer, problem)) {
            case DumpLine::Record: ++result.records; break;
            case DumpLine::End: ended = true; break;
            case DumpLine::Stop: ended = result.endedEarly = true; break;
            // parseDumpLine has set the column and message; only the line number is added here.
            case DumpLine::Error: problem.line = lineNumber; return false;
        }
        // Checked after each line against all bytes written so far; on this or any other failure
        // the writer keeps the records of earlier lines, since only result is reset.
        if (writer.bytes().size() > kMaxStreamBytes) {
            problem = {lineNumber, 1, "the stream would pass 2 GiB, the most a stream can hold"};
            return false;
        }
    }
    return true;
}

}  // namespace glsurface::tools
