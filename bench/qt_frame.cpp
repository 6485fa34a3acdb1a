/*
 * Draws a table frame with Qt's raster engine from the same record stream and placed text runs the
 * other peers use, so their times can be compared. The constructor does all the preparation once.
 * It first turns each placed run into a Run, holding either a shared QGlyphRun or a QString with a
 * font index. It then reads the stream into a flat list of Items, where text items point at runs
 * in stream order, and marks which items need antialiasing. draw only replays that list with a
 * QPainter. The application and fonts are process-wide and never freed, and qtTextAntialiasing
 * probes once and caches its answer.
 */
#include "qt_frame.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QGlyphRun>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPen>
#include <QtGui/QRawFont>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>

#include "glsurface/stream_writer.hpp"
#include "platform/x11/font_files.h"
#include "stream/stream_reader.h"
#include "util/colour.h"

namespace glsurface::bench {

namespace {

// Qt's fonts need a QGuiApplication: one per process, on the offscreen
// platform (no window, no event loop), made on first use and kept.
void ensureApplication() {
    // By the rules for function-local statics, the lambda runs only on the first call; the
    // environment has to be set before the application is made, because Qt reads it then.
    static QGuiApplication* application = [] {
        // The third argument of 1 replaces any platform already chosen, while 0 below sets the
        // subpixel type only when it is absent.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("QT_SUBPIXEL_AA_TYPE", "RGB", 0);
        // argc and argv are static because QGuiApplication keeps references to them for as long as
        // it lives.
        static int argc = 1;
        static char name[] = "glsurface-bench";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    (void)application;
}

// The Rgb channels go to fromRgbF, which reads them as fractions from 0 to 1.
QColor colourOf(Rgb c) { return QColor::fromRgbF(c.r, c.g, c.b); }

// The library's face file for a weight (the same file cairo ends up with),
// as a raw font at a pixel size and as a family for QFont.
struct Fonts {
    // Keyed by pixel size and weight, so each size of each weight is loaded once.
    std::map<std::pair<float, bool>, QRawFont> raw;
    QString family[2];

    // Registers each weight's file with the font database and keeps the first family it reports; a
    // weight whose file is missing, or whose file reports no family, keeps an empty family name.
    Fonts() {
        for (int bold = 0; bold < 2; ++bold) {
            const x11::FontFile& file = x11::segoeUiFile(bold != 0);
            if (!file.found) continue;
            const int id = QFontDatabase::addApplicationFont(QString::fromStdString(file.path));
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty()) family[bold] = families.first();
        }
    }

    // try_emplace stores a default, invalid QRawFont on the first request, and then the file is
    // loaded into it; a missing file leaves that invalid font stored, and later calls return it
    // without trying again.
    const QRawFont& rawFont(float size, bool bold) {
        auto [it, inserted] = raw.try_emplace({size, bold});
        if (inserted) {
            const x11::FontFile& file = x11::segoeUiFile(bold);
            if (file.found) it->second = QRawFont(QString::fromStdString(file.path), size);
        }
        return it->second;
    }

    // The pixel size is rounded to a whole number and kept at least 1: 12.6 gives 13, and 0.3
    // gives 1.
    QFont font(float size, bool bold) const {
        QFont f(family[bold ? 1 : 0]);
        f.setPixelSize(std::max(1, qRound(size)));
        f.setBold(bold);
        return f;
    }
};

enum class ItemKind { Fill, Border, Line, Polygon, Text };

// One drawing step of the frame, in stream order; only the fields used by its kind mean anything,
// and the others keep their defaults.
struct Item {
    ItemKind kind;
    QColor colour;
    QRectF rect;                // Fill, Border
    QLineF line;                // Line
    qreal lineWidth = 1;        // Border, Line
    std::vector<QPointF> points;  // Polygon
    std::size_t run = 0;        // Text
    bool antialiased = false;   // drawn with Qt's antialiasing hint
};

// True when the value has no fractional part: 3.0 counts, 3.5 does not.
bool whole(qreal v) { return v == std::floor(v); }

// Whether an item covers only whole pixels (a rectangle on pixel edges, an
// axis-aligned line whose stroke does): Qt then draws it without the
// antialiasing hint, which gives the same pixels far faster (with the hint,
// even a pixel-aligned fill goes through Qt's coverage rasteriser); anything
// else is antialiased, as cairo draws it.
bool needsAntialiasing(const Item& item) {
    switch (item.kind) {
        case ItemKind::Fill:
            return !(whole(item.rect.x()) && whole(item.rect.y()) && whole(item.rect.width()) &&
                     whole(item.rect.height()));
        // The stroke is centred on the rectangle, so its outer edge is the corner minus half the
        // width; a corner at x 10.5 with width 1 gives 10.5 - 0.5 = 10, a whole value, so no hint
        // is needed when the sizes are whole too.
        case ItemKind::Border: {
            const qreal half = item.lineWidth / 2;
            return !(whole(item.rect.x() - half) && whole(item.rect.y() - half) && whole(item.lineWidth) &&
                     whole(item.rect.width()) && whole(item.rect.height()));
        }
        // Only a vertical or horizontal line can cover whole pixels: for a vertical line the
        // stroke's left edge x1 - half, the width and both end y values must be whole; a slanted
        // line is always antialiased.
        case ItemKind::Line: {
            const QLineF& l = item.line;
            const qreal half = item.lineWidth / 2;
            if (l.x1() == l.x2()) return !(whole(l.x1() - half) && whole(item.lineWidth) && whole(l.y1()) && whole(l.y2()));
            if (l.y1() == l.y2()) return !(whole(l.y1() - half) && whole(item.lineWidth) && whole(l.x1()) && whole(l.x2()));
            return true;
        }
        // Polygons always take the hint; text never does, because Qt's text antialiasing is a
        // separate hint from this one.
        case ItemKind::Polygon: return true;
        case ItemKind::Text: return false;
    }
    return true;
}

// One text run prepared for the frame's mode; clip is used only when clipped is set.
struct Run {
    QColor colour;
    bool clipped = false;
    QRectF clip;
    QPointF origin;          // the first unit's pen position on the baseline
    std::size_t glyphs = 0;  // GlyphRuns: index of its prepared glyph run
    QString text;            // DrawText
    int font = 0;            // DrawText: index into State::fonts
};

using RunKey = std::tuple<float, bool, std::u16string>;

}  // namespace

// Everything draw needs, built by the constructor: items index into runs, and runs index into
// glyphRuns or fonts depending on the mode.
struct QtFrame::State {
    QtText mode = QtText::GlyphRuns;
    QImage image;
    QColor background;
    std::vector<Item> items;
    std::vector<Run> runs;
    std::vector<QGlyphRun> glyphRuns;  // one per distinct text and font
    std::vector<QFont> fonts;
};

QtFrame::QtFrame(QtText text, std::int32_t width, std::int32_t height, std::int32_t background,
                 const std::uint8_t* stream, std::uint64_t length, const std::vector<PlacedRun>& placed,
                 std::uint8_t* pixels, int stride)
    : state_(new State) {
    ensureApplication();
    // Kept to the end of the process, as the application is: Qt's fonts must
    // not be destroyed after Qt's own statics at exit.
    static Fonts& fonts = *new Fonts;
    State& s = *state_;
    s.mode = text;
    // When given caller memory, the QImage wraps it without copying, so draw writes straight into
    // the caller's pixels and that memory must outlive this frame; otherwise the image owns its
    // buffer.
    s.image = pixels ? QImage(pixels, width, height, stride, QImage::Format_RGB32)
                     : QImage(width, height, QImage::Format_RGB32);
    // A frame that has no background colour is cleared to white.
    s.background = hasColour(background) ? colourOf(unpackColour(background)) : QColor(Qt::white);

    // prepared removes duplicate glyph runs: the same text at the same size and weight reuses one
    // QGlyphRun, so a table with repeated cells prepares each text once; fontIndex does the same
    // for QFonts in DrawText mode.
    std::map<RunKey, std::size_t> prepared;
    std::map<std::pair<float, bool>, int> fontIndex;
    for (const PlacedRun& p : placed) {
        Run run;
        run.colour = colourOf(p.colour);
        run.clipped = p.clipped;
        run.clip = QRectF(p.clip[0], p.clip[1], p.clip[2], p.clip[3]);
        // Glyph positions are kept relative to the first unit's pen x, and the run is drawn at
        // that x; a run with no units starts at 0.
        const float x0 = p.units.empty() ? 0.0f : p.units.front().penX;
        run.origin = QPointF(x0, p.baselineY);
        std::u16string units;
        // Each placed unit becomes one UTF-16 code unit.
        for (const PlacedUnit& u : p.units) units += static_cast<char16_t>(u.unit);
        if (text == QtText::DrawText) {
            // QChar and char16_t are both 16-bit code units, so the buffer is read in place, and
            // the QString takes its own copy.
            run.text = QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
            auto [it, inserted] = fontIndex.try_emplace({p.fontSize, p.bold}, static_cast<int>(s.fonts.size()));
            if (inserted) s.fonts.push_back(fonts.font(p.fontSize, p.bold));
            run.font = it->second;
        } else {
            auto [it, inserted] = prepared.try_emplace(RunKey{p.fontSize, p.bold, units}, s.glyphRuns.size());
            if (inserted) {
                const QRawFont& raw = fonts.rawFont(p.fontSize, p.bold);
                QList<quint32> indices;
                QList<QPointF> positions;
                for (const PlacedUnit& u : p.units) {
                    const QChar c(u.unit);
                    quint32 glyph = 0;
                    int count = 1;
                    // One glyph per code unit: a surrogate, or a character the font cannot map,
                    // gets glyph 0.
                    if (!c.isSurrogate() && !raw.glyphIndexesForChars(&c, 1, &glyph, &count)) glyph = 0;
                    indices.push_back(glyph);
                    // x comes from the library's layout, not from Qt's advances, and y is 0 on the
                    // baseline.
                    positions.push_back(QPointF(u.penX - x0, 0));
                }
                QGlyphRun glyphRun;
                glyphRun.setRawFont(raw);
                glyphRun.setGlyphIndexes(indices);
                glyphRun.setPositions(positions);
                s.glyphRuns.push_back(glyphRun);
            }
            run.glyphs = it->second;
        }
        s.runs.push_back(std::move(run));
    }

    // Second pass: each record becomes Items in order, and text records are matched to placed runs
    // by count, so the nth text record takes the nth run.
    StreamReader reader(stream, length);
    Record record;
    std::size_t nextRun = 0;
    while (reader.next(record)) {
        Item item{ItemKind::Fill, QColor(), QRectF(), QLineF(), 1, {}, 0, false};
        switch (record.opcode) {
            case Opcode::Rectangle: {
                const RectangleRecord& r = record.rectangle;
                item.rect = QRectF(r.x, r.y, r.width, r.height);
                // A rectangle can give two items, a fill and then a border.
                if (hasColour(r.fillColour)) {
                    item.colour = colourOf(unpackColour(r.fillColour));
                    s.items.push_back(item);
                }
                if (hasColour(r.borderColour)) {
                    item.kind = ItemKind::Border;
                    item.colour = colourOf(unpackColour(r.borderColour));
                    // The border path is inset by half a pixel and is one pixel smaller, so a
                    // 1-pixel stroke covers the rectangle's outermost pixels: x 10 and width 20
                    // give a path from 10.5 to 29.5, which strokes pixels 10 through 29.
                    item.rect = QRectF(r.x + 0.5, r.y + 0.5, r.width - 1.0, r.height - 1.0);
                    item.lineWidth = r.borderWidth;
                    s.items.push_back(item);
                }
                break;
            }
            case Opcode::Line: {
                const LineRecord& l = record.line;
                item.kind = ItemKind::Line;
                item.colour = colourOf(unpackColour(l.colour));
                item.line = QLineF(l.x1, l.y1, l.x2, l.y2);
                item.lineWidth = l.lineWidth;
                s.items.push_back(item);
                break;
            }
            case Opcode::Polygon: {
                item.kind = ItemKind::Polygon;
                item.colour = colourOf(unpackColour(record.polygon.colour));
                for (std::uint32_t i = 0; i < record.polygon.count; ++i)
                    item.points.emplace_back(record.polygon.x(i), record.polygon.y(i));
                s.items.push_back(item);
                break;
            }
            case Opcode::TextBox:
            case Opcode::ClippedText:
                item.kind = ItemKind::Text;
                item.run = nextRun++;
                // A text record with no placed run left is dropped, so draw never indexes past the
                // runs.
                if (item.run < s.runs.size()) s.items.push_back(item);
                break;
            case Opcode::Flush: break;
        }
    }
    // Decided here once, so that draw only compares one flag per item.
    for (Item& item : s.items) item.antialiased = needsAntialiasing(item);
}

QtFrame::~QtFrame() = default;

void QtFrame::draw() {
    State& s = *state_;
    QPainter painter(&s.image);
    // The whole image is cleared first, so every draw is a full redraw whatever the previous frame
    // held.
    painter.fillRect(s.image.rect(), s.background);
    int currentFont = -1;
    // Matches the painter's default with the hint off; the hint changes only when an item differs
    // from the one before, so a stretch of aligned fills costs no state change.
    bool antialiased = false;
    for (const Item& item : s.items) {
        if (item.antialiased != antialiased) painter.setRenderHint(QPainter::Antialiasing, antialiased = item.antialiased);
        switch (item.kind) {
            case ItemKind::Fill: painter.fillRect(item.rect, item.colour); break;
            case ItemKind::Border:
                // Flat caps end the stroke exactly at the line's ends, and mitre joins give the
                // border square corners.
                painter.setPen(QPen(item.colour, item.lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(item.rect);
                break;
            case ItemKind::Line:
                painter.setPen(QPen(item.colour, item.lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
                painter.drawLine(item.line);
                break;
            case ItemKind::Polygon:
                // Fewer than three points enclose no area, so nothing is drawn.
                if (item.points.size() < 3) break;
                painter.setPen(Qt::NoPen);
                painter.setBrush(item.colour);
                // Even-odd fill: where a self-crossing outline encloses a region twice, that
                // region is left empty.
                painter.drawPolygon(item.points.data(), static_cast<int>(item.points.size()), Qt::OddEvenFill);
                break;
            case ItemKind::Text: {
                const Run& run = s.runs[item.run];
                // The clip is set only for clipped runs and is switched off straight afterwards,
                // so it never carries over to later items.
                if (run.clipped) painter.setClipRect(run.clip);
                painter.setPen(run.colour);
                if (s.mode == QtText::GlyphRuns) {
                    painter.drawGlyphRun(run.origin, s.glyphRuns[run.glyphs]);
                } else {
                    // currentFont starts at -1, so the first text item always sets its font; after
                    // that the font is set only when it changes.
                    if (run.font != currentFont) painter.setFont(s.fonts[static_cast<std::size_t>(run.font)]);
                    currentFont = run.font;
                    // Drawing text at a point puts the start of its baseline there, the same
                    // origin the glyph run gets.
                    painter.drawText(run.origin, run.text);
                }
                if (run.clipped) painter.setClipping(false);
                break;
            }
        }
    }
}

std::uint32_t QtFrame::pixel(std::int32_t x, std::int32_t y) const {
    // Format_RGB32 keeps 0xFF in the top byte, and masking it off leaves 0xRRGGBB.
    return static_cast<std::uint32_t>(state_->image.pixel(x, y)) & 0xFFFFFFu;
}

void QtFrame::writePng(const char* path) const { state_->image.save(QString::fromUtf8(path), "PNG"); }

std::size_t QtFrame::preparedRuns() const { return state_->glyphRuns.size(); }

// Worked out once and cached. Both modes draw the same five-letter word at 13 px with pen
// positions 2, 11, 20, 29 and 38 on baseline 20, and each image is scanned for a coloured pixel.
const char* qtTextAntialiasing() {
    static const char* answer = [] {
        ensureApplication();
        bool coloured[2] = {false, false};
        for (int way = 0; way < 2; ++way) {
            StreamWriter w;  // one text record for the one run below
            w.textBox(0.0f, 0.0f, 64.0f, 32.0f, 0x000000, 13.0f, 0, std::u16string_view(u"Hxgwe"));
            PlacedRun run;
            run.fontSize = 13, run.baselineY = 20;
            for (int i = 0; i < 5; ++i) run.units.push_back(PlacedUnit{u"Hxgwe"[i], 2.0f + 9.0f * static_cast<float>(i)});
            QtFrame probe(way == 0 ? QtText::GlyphRuns : QtText::DrawText, 64, 32, 0xFFFFFF, w.data(),
                          static_cast<std::uint64_t>(w.size()), {run});
            probe.draw();
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 64; ++x) {
                    const std::uint32_t p = probe.pixel(x, y);
                    // A pixel counts as coloured when its red byte differs from its green byte, or
                    // its green byte differs from its blue byte; greyscale coverage keeps all
                    // three equal.
                    if ((p >> 16) != ((p >> 8) & 0xFF) || ((p >> 8) & 0xFF) != (p & 0xFF)) coloured[way] = true;
                }
        }
        if (coloured[0] && coloured[1]) return "subpixel";
        if (!coloured[0] && !coloured[1]) return "greyscale";
        // In the mixed cases, the answer names which mode gave subpixel text.
        return coloured[0] ? "subpixel glyph runs, greyscale drawText" : "greyscale glyph runs, subpixel drawText";
    }();
    return answer;
}

const char* qtVersion() { return qVersion(); }

}  // namespace glsurface::bench
