#include "dump_parse.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace glsurface::tools {

namespace {

struct Fields {
    std::map<std::string, std::string> values;
    std::string error;

    bool has(const char* name) const { return values.count(name) != 0; }
    const std::string& operator[](const char* name) const { return values.at(name); }
};

bool parseHex32(const std::string& s, std::uint32_t& out) {
    if (s.size() != 10 || s[0] != '0' || s[1] != 'x') return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(s.c_str() + 2, &end, 16);
    if (end != s.c_str() + s.size()) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

bool parseFloat(const std::string& s, float& out) {
    std::uint32_t bits = 0;
    if (s == "nan" || (s.size() == 15 && s.compare(0, 4, "nan(") == 0 && s.back() == ')' &&
                       parseHex32(s.substr(4, 10), bits))) {
        if (s == "nan") bits = 0x7FC00000u;
        std::memcpy(&out, &bits, 4);
        return std::isnan(out);
    }
    if (s == "inf" || s == "-inf") {
        out = s[0] == '-' ? -INFINITY : INFINITY;
        return true;
    }
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

bool parseColour(const std::string& s, std::int32_t& out) {
    std::uint32_t u = 0;
    if (s == "none") u = 0xFFFFFFFFu;
    else if (s.size() == 16 && s.compare(0, 5, "none(") == 0 && s.back() == ')') {
        if (!parseHex32(s.substr(5, 10), u) || u < 0x80000000u) return false;
    } else if (s.size() == 7 && s[0] == '#') {
        char* end = nullptr;
        u = static_cast<std::uint32_t>(std::strtoul(s.c_str() + 1, &end, 16));
        if (end != s.c_str() + 7) return false;
    } else if (!parseHex32(s, u)) {
        return false;
    }
    out = static_cast<std::int32_t>(u);
    return true;
}

bool parseByte(const std::string& s, std::uint8_t& out) {
    if (s.size() != 4 || s[0] != '0' || s[1] != 'x') return false;
    char* end = nullptr;
    out = static_cast<std::uint8_t>(std::strtoul(s.c_str() + 2, &end, 16));
    return end == s.c_str() + 4;
}

// The quoted text form back to UTF-16 code units.
bool parseText(const std::string& s, std::u16string& out) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    std::size_t i = 1;
    const std::size_t end = s.size() - 1;
    while (i < end) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\\') {
            if (i + 1 >= end) return false;
            if (s[i + 1] == '"' || s[i + 1] == '\\') {
                out += static_cast<char16_t>(s[i + 1]);
                i += 2;
                continue;
            }
            if (s[i + 1] != 'u' || i + 6 > end) return false;
            char* stop = nullptr;
            const std::string digits = s.substr(i + 2, 4);
            const unsigned long v = std::strtoul(digits.c_str(), &stop, 16);
            if (stop != digits.c_str() + 4) return false;
            out += static_cast<char16_t>(v);
            i += 6;
        } else if (c < 0x80) {
            out += static_cast<char16_t>(c);
            ++i;
        } else {
            const std::size_t len = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 0;
            if (len == 0 || i + len > end) return false;
            std::uint32_t v = c & (len == 2 ? 0x1Fu : 0x0Fu);
            for (std::size_t k = 1; k < len; ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3Fu);
            out += static_cast<char16_t>(v);
            i += len;
        }
    }
    return true;
}

// One float token at s[i], ending before ',' or ')' ("nan(...)" keeps its
// parentheses); i moves past it.
bool takeFloat(const std::string& s, std::size_t& i, float& out) {
    const bool payload = s.compare(i, 4, "nan(") == 0;
    std::size_t end = payload ? s.find(')', i) : s.find_first_of(",)", i);
    if (end == std::string::npos) return false;
    if (payload) ++end;
    if (!parseFloat(s.substr(i, end - i), out)) return false;
    i = end;
    return true;
}

bool expect(const std::string& s, std::size_t& i, char c) {
    if (i >= s.size() || s[i] != c) return false;
    ++i;
    return true;
}

// "(x,y) (x,y) ..." into pairs.
bool parsePoints(const std::string& s, std::vector<float>& xy) {
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] == ' ') {
            ++i;
            continue;
        }
        float x = 0, y = 0;
        if (!expect(s, i, '(') || !takeFloat(s, i, x) || !expect(s, i, ',') || !takeFloat(s, i, y) ||
            !expect(s, i, ')'))
            return false;
        xy.push_back(x);
        xy.push_back(y);
    }
    return true;
}

// Splits " key=value key=value ..." where a text value is quoted and the
// points value runs to the end of the line.
bool splitFields(const std::string& rest, Fields& f) {
    std::size_t i = 0;
    while (i < rest.size()) {
        if (rest[i] == ' ') {
            ++i;
            continue;
        }
        const std::size_t eq = rest.find('=', i);
        if (eq == std::string::npos) return false;
        const std::string key = rest.substr(i, eq - i);
        std::size_t end = eq + 1;
        if (key == "points") {
            end = rest.size();
        } else if (end < rest.size() && rest[end] == '"') {
            for (++end; end < rest.size() && rest[end] != '"'; ++end)
                if (rest[end] == '\\') ++end;
            if (end >= rest.size()) return false;
            ++end;
        } else {
            end = rest.find(' ', end);
            if (end == std::string::npos) end = rest.size();
        }
        f.values[key] = rest.substr(eq + 1, end - eq - 1);
        i = end;
    }
    return true;
}

struct Reader {
    const Fields& f;
    bool ok = true;
    float number(const char* name) {
        float v = 0;
        ok = ok && f.has(name) && parseFloat(f[name], v);
        return v;
    }
    std::int32_t colour(const char* name) {
        std::int32_t v = 0;
        ok = ok && f.has(name) && parseColour(f[name], v);
        return v;
    }
    std::uint8_t byte(const char* name) {
        std::uint8_t v = 0;
        ok = ok && f.has(name) && parseByte(f[name], v);
        return v;
    }
    std::u16string text(std::size_t count) {
        std::u16string v;
        ok = ok && f.has("text") && parseText(f["text"], v) && v.size() == count;
        return v;
    }
    std::size_t count() {
        char* end = nullptr;
        if (!f.has("count")) return ok = false, 0;
        const unsigned long v = std::strtoul(f["count"].c_str(), &end, 10);
        ok = ok && !f["count"].empty() && *end == '\0' && v <= 65535;
        return v;
    }
};

bool writeRecord(char opcode, const Fields& f, StreamWriter& w) {
    Reader r{f};
    switch (opcode) {
        case 'F': w.flush(); return true;
        case 'L': {
            const float x1 = r.number("x1"), y1 = r.number("y1"), x2 = r.number("x2"), y2 = r.number("y2");
            const std::int32_t c = r.colour("colour");
            const float width = r.number("lineWidth");
            if (r.ok) w.line(x1, y1, x2, y2, c, width);
            return r.ok;
        }
        case 'R': {
            const float x = r.number("x"), y = r.number("y"), width = r.number("width"), height = r.number("height");
            const std::int32_t fill = r.colour("fill"), border = r.colour("border");
            const float borderWidth = r.number("borderWidth");
            if (r.ok) w.rectangle(x, y, width, height, fill, border, borderWidth);
            return r.ok;
        }
        case 'P': {
            const std::int32_t c = r.colour("colour");
            const std::size_t count = r.count();
            std::vector<float> xy;
            if (!r.ok || !f.has("points") || !parsePoints(f["points"], xy) || xy.size() != 2 * count) return false;
            w.polygon(c, xy.data(), count);
            return true;
        }
        case 'T': {
            const float x = r.number("x"), y = r.number("y"), width = r.number("width"), height = r.number("height");
            const std::int32_t c = r.colour("colour");
            const float size = r.number("fontSize");
            const std::uint8_t flags = r.byte("flags");
            const std::u16string text = r.text(r.count());
            if (r.ok) w.textBox(x, y, width, height, c, size, flags, std::u16string_view(text));
            return r.ok;
        }
        case 'X': {
            const float x = r.number("clipX"), y = r.number("clipY"), width = r.number("clipWidth"),
                        height = r.number("clipHeight"), textX = r.number("textX");
            const std::int32_t c = r.colour("colour");
            const float size = r.number("fontSize");
            const std::uint8_t flags = r.byte("flags");
            const std::u16string text = r.text(r.count());
            if (r.ok) w.clippedText(x, y, width, height, textX, c, size, flags, std::u16string_view(text));
            return r.ok;
        }
        default: return false;
    }
}

}  // namespace

DumpLine parseDumpLine(const std::string& line, StreamWriter& writer, std::string& error) {
    const std::size_t space = line.find(' ');
    if (space == 0 || space == std::string::npos || line.find_first_not_of("0123456789") != space) {
        error = "a dump line starts with a byte offset";
        return DumpLine::Error;
    }
    const std::string rest = line.substr(space + 1);
    if (rest == "end" || rest.compare(0, 5, "stop:") == 0) return DumpLine::End;
    const std::size_t nameEnd = rest.find(' ', 2);
    if (rest.size() < 3 || rest[1] != ' ') {
        error = "no opcode letter after the offset";
        return DumpLine::Error;
    }
    Fields fields;
    if (nameEnd != std::string::npos && !splitFields(rest.substr(nameEnd), fields)) {
        error = "malformed fields";
        return DumpLine::Error;
    }
    if (!writeRecord(rest[0], fields, writer)) {
        error = std::string("bad or missing fields for opcode ") + rest[0];
        return DumpLine::Error;
    }
    return DumpLine::Record;
}

}  // namespace glsurface::tools
