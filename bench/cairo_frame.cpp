/*
 * Prepares a frame once for cairo and then redraws it on demand. The constructor creates an ARGB32
 * image surface and a cairo context. It turns each laid-out text run into glyph indices through
 * FontCache, and reads the stream's records in order into a flat list of Items. draw() paints the
 * background and then replays those Items, so per-frame work is cairo's drawing calls alone.
 * pixel() and writePng() read the surface that the last draw left behind. writeGlFramePng stands
 * apart: it turns a bottom-up RGBA buffer into an RGB24 surface and writes it as PNG.
 */
#include "cairo_frame.h"

#include <cairo.h>

#include <cstring>
#include <map>
#include <string>
#include <unordered_map>

#include "stream/stream_reader.h"
#include "util/colour.h"

namespace glsurface::bench {

namespace {

enum class ItemKind { Fill, Border, Line, Polygon, Text };

// One shape to draw, kept in stream order. Fill and Border use the rectangle fields, Line keeps
// its end point in width and height, Polygon uses points as flat x, y pairs, and Text uses run as
// an index into State::runs.
struct Item {
    ItemKind kind;
    Rgb colour{0, 0, 0};
    float x = 0, y = 0, width = 0, height = 0, lineWidth = 1;  // Line: x, y to width, height
    std::vector<float> points;                                 // Polygon
    std::size_t run = 0;                                       // Text
};

// Fills every field in declaration order and leaves points empty and run at 0. Polygon and Text
// callers set those afterwards.
Item makeItem(ItemKind kind, Rgb colour, float x = 0, float y = 0, float width = 0, float height = 0,
              float lineWidth = 1) {
    Item item{kind, colour, x, y, width, height, lineWidth, {}, 0};
    return item;
}

// A text record's glyphs, ready for cairo_show_glyphs. The font pointer belongs to FontCache, not
// to the run. clip holds x, y, width and height, and it is applied only when clipped is set.
struct Run {
    cairo_scaled_font_t* font = nullptr;
    Rgb colour{0, 0, 0};
    bool clipped = false;
    float clip[4] = {0, 0, 0, 0};
    std::vector<cairo_glyph_t> glyphs;
};

// Encodes one UTF-16 code unit as UTF-8 so that cairo can map it to a glyph. A unit below 0x80
// takes one byte, below 0x800 two bytes, and any other three. For example, 0xE9 gives 0xC0|3 then
// 0x80|0x29.
std::string utf8Of(std::uint16_t unit) {
    std::string s;
    if (unit >= 0xD800 && unit <= 0xDFFF) return s;  // a lone surrogate has no glyph of its own
    if (unit < 0x80) {
        s += static_cast<char>(unit);
    } else if (unit < 0x800) {
        s += static_cast<char>(0xC0 | (unit >> 6));
        s += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (unit >> 12));
        s += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (unit & 0x3F));
    }
    return s;
}

// One scaled font per (size, weight), with its code unit to glyph index map.
struct FontCache {
    cairo_font_options_t* options;
    // Keyed by the exact float size and the bold flag. Each font is created once and destroyed in
    // ~FontCache.
    std::map<std::pair<float, bool>, cairo_scaled_font_t*> fonts;
    // A per-font memo filled lazily by index(). Failed lookups are stored as 0 as well.
    std::map<cairo_scaled_font_t*, std::unordered_map<std::uint16_t, unsigned long>> indices;

    // All fonts share these options: subpixel antialiasing in RGB order, with metric hinting off.
    FontCache() {
        options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_SUBPIXEL);
        cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_RGB);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    }
    ~FontCache() {
        for (auto& [key, font] : fonts) cairo_scaled_font_destroy(font);
        cairo_font_options_destroy(options);
    }

    // try_emplace inserts a null placeholder on the first request, so the font for a given (size,
    // bold) pair is built only once. The scale matrix sets the em size to size user units, and the
    // device matrix is the identity.
    cairo_scaled_font_t* font(float size, bool bold) {
        auto [it, inserted] = fonts.try_emplace({size, bold}, nullptr);
        if (inserted) {
            cairo_font_face_t* face = cairo_toy_font_face_create(
                "Segoe UI", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
            cairo_matrix_t scale, identity;
            cairo_matrix_init_scale(&scale, size, size);
            cairo_matrix_init_identity(&identity);
            it->second = cairo_scaled_font_create(face, &scale, &identity, options);
            // The scaled font holds its own reference to the face, so releasing this one leaves
            // the face alive for as long as the font lives.
            cairo_font_face_destroy(face);
        }
        return it->second;
    }

    // Returns the glyph index for one code unit in one font, and asks cairo only on the first
    // request for each (font, unit) pair. An empty encoding (a surrogate), a failed lookup or zero
    // glyphs all yield 0. Only the first glyph cairo returns is used.
    unsigned long index(cairo_scaled_font_t* font, std::uint16_t unit) {
        auto& map = indices[font];
        auto it = map.find(unit);
        if (it != map.end()) return it->second;
        unsigned long glyph = 0;
        const std::string utf8 = utf8Of(unit);
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        if (!utf8.empty() &&
            cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs,
                                             &count, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
            count > 0)
            glyph = glyphs[0].index;
        cairo_glyph_free(glyphs);
        // The result is memoised even when it is 0, so a missing glyph is not looked up again.
        map.emplace(unit, glyph);
        return glyph;
    }
};

}  // namespace

// Everything the frame owns. ~CairoFrame releases cr and image in its body, and the unique_ptr
// frees State only afterwards, so the fonts outlive the context that uses them.
struct CairoFrame::State {
    cairo_surface_t* image = nullptr;
    cairo_t* cr = nullptr;
    Rgb background{1, 1, 1};
    FontCache fonts;
    std::vector<Item> items;
    std::vector<Run> runs;
};

// When pixels is given, cairo draws into that caller memory of stride bytes per row, so the memory
// has to outlive this object. Otherwise cairo allocates the image itself.
CairoFrame::CairoFrame(std::int32_t width, std::int32_t height, std::int32_t background,
                       const std::uint8_t* stream, std::uint64_t length, const std::vector<PlacedRun>& placed,
                       std::uint8_t* pixels, int stride)
    : state_(new State) {
    State& s = *state_;
    s.image = pixels ? cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride)
                     : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    s.cr = cairo_create(s.image);
    // A background without a colour falls back to white.
    s.background = hasColour(background) ? unpackColour(background) : Rgb{1, 1, 1};

    // Each placed run becomes one Run. A glyph's x is its unit's pen position and its y is the
    // run's baseline, so cairo draws at the positions the library laid out. glyphCount_ totals the
    // glyphs over all runs.
    for (const PlacedRun& p : placed) {
        Run run;
        run.font = s.fonts.font(p.fontSize, p.bold);
        run.colour = p.colour;
        run.clipped = p.clipped;
        for (int i = 0; i < 4; ++i) run.clip[i] = p.clip[i];
        for (const PlacedUnit& u : p.units)
            run.glyphs.push_back(cairo_glyph_t{s.fonts.index(run.font, u.unit), u.penX, p.baselineY});
        glyphCount_ += run.glyphs.size();
        s.runs.push_back(std::move(run));
    }

    // Items are kept in record order, so draw() paints in stream order and later shapes cover
    // earlier ones.
    StreamReader reader(stream, length);
    Record record;
    std::size_t nextRun = 0;
    while (reader.next(record)) {
        switch (record.opcode) {
            case Opcode::Rectangle: {
                const RectangleRecord& r = record.rectangle;
                // A rectangle yields a fill, a border, both or neither, depending on which colours
                // are set. The fill goes first so that the border paints over it.
                if (hasColour(r.fillColour))
                    s.items.push_back(makeItem(ItemKind::Fill, unpackColour(r.fillColour), r.x, r.y, r.width, r.height));
                if (hasColour(r.borderColour)) {
                    s.items.push_back(makeItem(ItemKind::Border, unpackColour(r.borderColour), r.x, r.y, r.width,
                                               r.height, r.borderWidth));
                }
                break;
            }
            case Opcode::Line: {
                const LineRecord& l = record.line;
                s.items.push_back(makeItem(ItemKind::Line, unpackColour(l.colour), l.x1, l.y1, l.x2, l.y2, l.lineWidth));
                break;
            }
            case Opcode::Polygon: {
                Item polygon = makeItem(ItemKind::Polygon, unpackColour(record.polygon.colour));
                for (std::uint32_t i = 0; i < record.polygon.count; ++i) {
                    polygon.points.push_back(record.polygon.x(i));
                    polygon.points.push_back(record.polygon.y(i));
                }
                s.items.push_back(polygon);
                break;
            }
            // Text records take runs by position: the n-th TextBox or ClippedText record uses
            // placed[n]. A record past the last run still consumes an index but draws nothing.
            case Opcode::TextBox:
            case Opcode::ClippedText: {
                Item text = makeItem(ItemKind::Text, Rgb{0, 0, 0});
                text.run = nextRun++;
                if (text.run < s.runs.size()) s.items.push_back(text);
                break;
            }
            case Opcode::Flush: break;
        }
    }
}

CairoFrame::~CairoFrame() {
    cairo_destroy(state_->cr);
    cairo_surface_destroy(state_->image);
}

// Each item sets its own source colour, and line items also set their own width, before drawing.
// The background paint covers the whole surface, so nothing from the previous frame shows through.
void CairoFrame::draw() {
    State& s = *state_;
    cairo_t* cr = s.cr;
    cairo_set_source_rgb(cr, s.background.r, s.background.g, s.background.b);
    cairo_paint(cr);
    for (const Item& item : s.items) {
        switch (item.kind) {
            case ItemKind::Fill:
                cairo_set_source_rgb(cr, item.colour.r, item.colour.g, item.colour.b);
                cairo_rectangle(cr, item.x, item.y, item.width, item.height);
                cairo_fill(cr);
                break;
            case ItemKind::Border:
                cairo_set_source_rgb(cr, item.colour.r, item.colour.g, item.colour.b);
                cairo_set_line_width(cr, item.lineWidth);
                // The half-pixel inset puts a one-wide stroke on pixel centres. For a box at x 0
                // that is 10 wide, the stroke runs from 0.5 to 9.5 and covers exactly columns 0
                // and 9.
                cairo_rectangle(cr, item.x + 0.5, item.y + 0.5, item.width - 1.0, item.height - 1.0);
                cairo_stroke(cr);
                break;
            case ItemKind::Line:
                cairo_set_source_rgb(cr, item.colour.r, item.colour.g, item.colour.b);
                cairo_set_line_width(cr, item.lineWidth);
                cairo_move_to(cr, item.x, item.y);
                cairo_line_to(cr, item.width, item.height);
                cairo_stroke(cr);
                break;
            case ItemKind::Polygon:
                // Fewer than three points (six floats) can enclose no area, so the item is
                // skipped.
                if (item.points.size() < 6) break;
                cairo_set_source_rgb(cr, item.colour.r, item.colour.g, item.colour.b);
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                cairo_move_to(cr, item.points[0], item.points[1]);
                for (std::size_t i = 2; i + 1 < item.points.size(); i += 2)
                    cairo_line_to(cr, item.points[i], item.points[i + 1]);
                cairo_close_path(cr);
                cairo_fill(cr);
                break;
            case ItemKind::Text: {
                const Run& run = s.runs[item.run];
                // The clip sits between save and restore, so it narrows only this run and not the
                // items after it.
                if (run.clipped) {
                    cairo_save(cr);
                    cairo_rectangle(cr, run.clip[0], run.clip[1], run.clip[2], run.clip[3]);
                    cairo_clip(cr);
                }
                cairo_set_scaled_font(cr, run.font);
                cairo_set_source_rgb(cr, run.colour.r, run.colour.g, run.colour.b);
                cairo_show_glyphs(cr, run.glyphs.data(), static_cast<int>(run.glyphs.size()));
                if (run.clipped) cairo_restore(cr);
                break;
            }
        }
    }
    // Flushing makes all drawing visible in the surface's memory before pixel(), writePng() or a
    // window reads it.
    cairo_surface_flush(s.image);
}

// Reads one native-endian ARGB32 word and masks off alpha to leave 0xRRGGBB. x and y are not
// checked, so the caller keeps them inside the image.
std::uint32_t CairoFrame::pixel(std::int32_t x, std::int32_t y) const {
    const unsigned char* data = cairo_image_surface_get_data(state_->image);
    const int stride = cairo_image_surface_get_stride(state_->image);
    std::uint32_t v;
    std::memcpy(&v, data + static_cast<std::ptrdiff_t>(y) * stride + 4 * x, 4);
    return v & 0xFFFFFFu;
}

void CairoFrame::writePng(const char* path) const { cairo_surface_write_to_png(state_->image, path); }

void writeGlFramePng(const char* path, std::int32_t width, std::int32_t height, const std::uint8_t* rgba) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (std::int32_t y = 0; y < height; ++y) {
        // OpenGL rows run bottom-up, so output row y reads source row height - 1 - y. With height
        // 4, row 0 comes from source row 3. Source rows are width * 4 bytes with no padding.
        const std::uint8_t* src = rgba + static_cast<std::size_t>(height - 1 - y) * width * 4;
        for (std::int32_t x = 0; x < width; ++x) {
            // Packs R, G and B into a 0x00RRGGBB word and drops alpha.
            const std::uint32_t v = (std::uint32_t(src[4 * x]) << 16) | (std::uint32_t(src[4 * x + 1]) << 8) |
                                    src[4 * x + 2];
            std::memcpy(data + static_cast<std::ptrdiff_t>(y) * stride + 4 * x, &v, 4);
        }
    }
    // Tells cairo that its data was written directly, which has to happen before cairo reads the
    // surface for PNG output.
    cairo_surface_mark_dirty(image);
    cairo_surface_write_to_png(image, path);
    cairo_surface_destroy(image);
}

}  // namespace glsurface::bench
