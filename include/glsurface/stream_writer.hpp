// glsurface stream writer: builds the binary command stream of one frame.
//
// Header-only, C++17, standard library only (with the layout of
// stream_format.h and the UTF-8 decoder of the C writer, stream_writer.h).
// One call per record; records are written little-endian and unaligned,
// exactly as the library reads them. Texts are UTF-16 code units
// (std::u16string_view) or UTF-8 (std::string_view, converted here as the C
// writer converts it); a text or polygon longer than 65535 units or points is cut
// to 65535, the most one record can hold. clear() keeps the buffer's storage,
// so a host that rebuilds its stream every frame allocates nothing once warm.
//
//   glsurface::StreamWriter w;
//   w.rectangle(10, 20, 100, 24, 0xF0F0F0, -1, 1.0f)
//    .textBox(10, 20, 100, 24, 0x202020, 13.0f, 0, "Hello");
//   gpu_render(surface, w.data(), w.size(), 0xFFFFFF, 0);
#ifndef GLSURFACE_STREAM_WRITER_HPP
#define GLSURFACE_STREAM_WRITER_HPP

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "glsurface/stream_format.h"  // record layout; kTextBold, kTextCentred, kTextShaped, kNoColour

// The C writer's UTF-8 decoder (glsWriterDecodeUtf8) alone, so that both
// writers convert texts the same way.
#define GLSURFACE_STREAM_WRITER_DECODER_ONLY
#include "glsurface/stream_writer.h"
#undef GLSURFACE_STREAM_WRITER_DECODER_ONLY

namespace glsurface {

class StreamWriter {
public:
    // Draws everything batched so far.
    StreamWriter& flush() {
        put8(GLSURFACE_OP_FLUSH);
        return *this;
    }

    StreamWriter& line(float x1, float y1, float x2, float y2, std::int32_t colour, float lineWidth) {
        put8(GLSURFACE_OP_LINE);
        putF(x1), putF(y1), putF(x2), putF(y2);
        putI(colour);
        putF(lineWidth);
        return *this;
    }

    // A negative fill or border colour means no fill or no border.
    StreamWriter& rectangle(float x, float y, float width, float height, std::int32_t fillColour,
                            std::int32_t borderColour = kNoColour, float borderWidth = 1.0f) {
        put8(GLSURFACE_OP_RECTANGLE);
        putF(x), putF(y), putF(width), putF(height);
        putI(fillColour);
        putI(borderColour);
        putF(borderWidth);
        return *this;
    }

    // `xy` holds `pointCount` pairs x, y; the outline closes by itself.
    StreamWriter& polygon(std::int32_t colour, const float* xy, std::size_t pointCount) {
        const std::uint16_t n = clampCount(pointCount);
        put8(GLSURFACE_OP_POLYGON);
        putI(colour);
        put16(n);
        for (std::size_t i = 0; i < n; ++i) putF(xy[2 * i]), putF(xy[2 * i + 1]);
        return *this;
    }
    StreamWriter& polygon(std::int32_t colour, const std::vector<float>& xy) {
        return polygon(colour, xy.data(), xy.size() / 2);
    }

    StreamWriter& textBox(float x, float y, float width, float height, std::int32_t colour, float fontSize,
                          std::uint8_t flags, std::u16string_view text) {
        const std::uint16_t n = clampCount(text.size());
        put8(GLSURFACE_OP_TEXT_BOX);
        putF(x), putF(y), putF(width), putF(height);
        putI(colour);
        putF(fontSize);
        put8(flags);
        put16(n);
        putUnits(text.data(), n);
        return *this;
    }
    StreamWriter& textBox(float x, float y, float width, float height, std::int32_t colour, float fontSize,
                          std::uint8_t flags, std::string_view utf8) {
        return textBox(x, y, width, height, colour, fontSize, flags, std::u16string_view(toUtf16(utf8)));
    }

    StreamWriter& clippedText(float clipX, float clipY, float clipWidth, float clipHeight, float textX,
                              std::int32_t colour, float fontSize, std::uint8_t flags, std::u16string_view text) {
        const std::uint16_t n = clampCount(text.size());
        put8(GLSURFACE_OP_CLIPPED_TEXT);
        putF(clipX), putF(clipY), putF(clipWidth), putF(clipHeight);
        putF(textX);
        putI(colour);
        putF(fontSize);
        put8(flags);
        put16(n);
        putUnits(text.data(), n);
        return *this;
    }
    StreamWriter& clippedText(float clipX, float clipY, float clipWidth, float clipHeight, float textX,
                              std::int32_t colour, float fontSize, std::uint8_t flags, std::string_view utf8) {
        return clippedText(clipX, clipY, clipWidth, clipHeight, textX, colour, fontSize, flags,
                           std::u16string_view(toUtf16(utf8)));
    }

    // Any byte, for terminators and tests of malformed streams.
    StreamWriter& raw(std::uint8_t byte) {
        put8(byte);
        return *this;
    }

    const std::uint8_t* data() const { return bytes_.data(); }
    std::int32_t size() const { return static_cast<std::int32_t>(bytes_.size()); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    void clear() { bytes_.clear(); }
    void reserve(std::size_t n) { bytes_.reserve(n); }

    // UTF-8 to UTF-16 code units; malformed sequences become U+FFFD.
    static std::u16string utf8ToUtf16(std::string_view s) {
        std::u16string out;
        toUtf16(s, out);
        return out;
    }

private:
    static std::uint16_t clampCount(std::size_t n) {
        return static_cast<std::uint16_t>(n > GLSURFACE_MAX_COUNT ? GLSURFACE_MAX_COUNT : n);
    }

    void put8(std::uint8_t v) { bytes_.push_back(v); }
    void put16(std::uint16_t v) {
        bytes_.push_back(static_cast<std::uint8_t>(v & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void put32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void putI(std::int32_t v) { put32(static_cast<std::uint32_t>(v)); }
    void putF(float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        put32(u);
    }
    void putUnits(const char16_t* units, std::uint16_t n) {
        for (std::uint16_t i = 0; i < n; ++i) put16(static_cast<std::uint16_t>(units[i]));
    }

    // Reuses one scratch string so repeated UTF-8 records do not allocate.
    const std::u16string& toUtf16(std::string_view s) {
        toUtf16(s, scratch_);
        return scratch_;
    }

    static void toUtf16(std::string_view s, std::u16string& out) {
        out.clear();
        std::size_t i = 0;
        while (i < s.size()) {
            std::uint32_t cp = 0;
            i += glsWriterDecodeUtf8(s.data(), s.size(), i, &cp);
            if (cp >= 0x10000) {
                cp -= 0x10000;
                out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
                out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
            } else {
                out.push_back(static_cast<char16_t>(cp));
            }
        }
    }

    std::vector<std::uint8_t> bytes_;
    std::u16string scratch_;
};

}  // namespace glsurface

#endif
