/*
 * Draws a table whose first visible position is the vertical scroll bar's value, while order_ maps
 * each position to a data row. Showing, resizing, scrolling and sorting all end in drawFrame,
 * which rebuilds the whole frame into writer_ and renders it into the surface. The surface is
 * created once on the first show, resized when the viewport's size changes, and released in the
 * destructor. In Memory mode, drawFrame asks Qt to repaint only the damaged rectangle, and
 * paintEvent draws it straight from the surface's pixels. In Native mode, paintEvent draws
 * nothing.
 */
#include "table_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string_view>

#include "table_frame.h"

namespace ex = glsurface::examples;

namespace {

constexpr int kRowHeight = static_cast<int>(ex::kTableRowHeight);

// A number's value for sorting: its digits, a decimal point and a sign.
double numberOf(std::u16string_view text) {
    // Ignores every character other than digits, '.' and '-', and a '-' anywhere makes the value
    // negative. For example, "-1,234.56" skips the comma to give 1234, then the '.' sets scale to
    // 1, and 5 and 6 add 0.5 and 0.06, returning -1234.56.
    double value = 0, scale = 0;
    bool negative = false;
    for (char16_t c : text) {
        if (c == u'-') negative = true;
        if (c == u'.') scale = 1;
        if (c < u'0' || c > u'9') continue;
        if (scale > 0) {
            scale /= 10;
            value += (c - u'0') * scale;
        } else {
            value = value * 10 + (c - u'0');
        }
    }
    return negative ? -value : value;
}

}  // namespace

TableView::TableView(SurfaceWay way, long long rowCount) : way_(way), rowCount_(rowCount) {
    // Position p starts out showing data row p. Sorting permutes this vector and leaves the rows
    // themselves untouched.
    order_.resize(static_cast<std::size_t>(rowCount_));
    std::iota(order_.begin(), order_.end(), 0);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One arrow step moves exactly one row.
    verticalScrollBar()->setSingleStep(1);
    if (way_ == SurfaceWay::Native) {
        // The surface is a child of the viewport's own window; Qt paints nothing under it.
        viewport()->setAttribute(Qt::WA_NativeWindow);
        // Only the viewport gets its own native window, and its ancestors stay non-native.
        viewport()->setAttribute(Qt::WA_DontCreateNativeAncestors);
        viewport()->setAutoFillBackground(false);
    }
    // Qt does not erase before paintEvent, which covers the requested area with the frame's
    // pixels.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

TableView::~TableView() { gpu_detach(surface_); }

// The header takes one row height. A viewport ten row heights tall therefore shows nine data rows,
// and a smaller one shows at least one.
int TableView::visibleRows() const { return std::max(1, viewport()->height() / kRowHeight - 1); }

void TableView::attach() {
    // Runs once: a surface that exists or a failure already recorded stops any retry on later
    // shows.
    if (surface_ || failed_) return;
    // Clamped to 1 by 1 so that an unlaid-out viewport still gives the surface a positive size.
    const QSize size = viewport()->size().expandedTo(QSize(1, 1));
    if (way_ == SurfaceWay::Native) {
        surface_ = gpu_attach(static_cast<GlsNativeWindow>(viewport()->winId()), size.width(), size.height());
    } else {
        surface_ = gpu_attach_memory(size.width(), size.height());
    }
    if (!surface_) {
        failed_ = true;
        std::fprintf(stderr, "glsurface-qt-table: no surface: %s\n", gpu_last_error());
        return;
    }
    // Remembered so that resizeEvent resizes only on a real change and paintEvent knows the
    // frame's dimensions.
    surfaceSize_ = size;
    QWidget* top = window();
    const QPoint origin = viewport()->mapToGlobal(QPoint(0, 0));
    std::printf("ready surface=%s window=0x%llx viewport=%d,%d,%dx%d\n",
                way_ == SurfaceWay::Native ? "native" : "memory", static_cast<unsigned long long>(top->winId()),
                origin.x(), origin.y(), size.width(), size.height());
    std::fflush(stdout);
}

void TableView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    attach();
    // The range is set before the first frame so that firstRow() is already within bounds.
    updateScrollRange();
    drawFrame();
}

void TableView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    // The scroll range above is updated even while there is no surface yet.
    if (!surface_) return;
    const QSize size = viewport()->size().expandedTo(QSize(1, 1));
    if (size != surfaceSize_) {
        gpu_resize(surface_, size.width(), size.height());
        surfaceSize_ = size;
    }
    drawFrame();
}

void TableView::updateScrollRange() {
    // The last first row leaves a full page: with 100000 rows and 20 visible rows the maximum is
    // 99980. QScrollBar takes an int, so the range is capped at INT32_MAX.
    const long long last = std::max<long long>(0, rowCount_ - visibleRows());
    verticalScrollBar()->setRange(0, static_cast<int>(std::min<long long>(last, INT32_MAX)));
    verticalScrollBar()->setPageStep(visibleRows());
}

// Each change of the scroll bar value arrives here, whether from a key, the wheel or a drag. The
// frame is rebuilt from firstRow(), so the deltas go unused.
void TableView::scrollContentsBy(int, int) { drawFrame(); }

void TableView::drawFrame() {
    if (!surface_) return;
    const QSize size = surfaceSize_;
    // Cleared and reused so that its buffer's capacity carries over from frame to frame.
    writer_.clear();
    ex::buildOrderedTableFrame(writer_, size.width(), size.height(), firstRow(), order_.data(), rowCount_);
    gpu_render(surface_, writer_.data(), static_cast<std::int32_t>(writer_.size()), 0xFFFFFF, 0);
    // Starts as the whole surface, so the Native mode's printed line always reports a full-size
    // change.
    GlsRect changed{0, 0, size.width(), size.height()};
    if (way_ == SurfaceWay::Memory) {
        // Only the rows the frame changed are painted again.
        const int damage = gpu_frame_damage(surface_, &changed);
        // A changed rectangle repaints just that area, no damage repaints nothing and prints an
        // empty rectangle, and any other answer repaints the whole viewport.
        if (damage == GLSURFACE_DAMAGE_CHANGED)
            viewport()->update(QRect(changed.x, changed.y, changed.width, changed.height));
        else if (damage == GLSURFACE_DAMAGE_NONE)
            changed = GlsRect{0, 0, 0, 0};
        else
            viewport()->update();
    }
    std::printf("frame first=%lld sort=%d %s size=%dx%d changed=%d,%d,%dx%d\n", firstRow(), sortColumn_,
                sortColumn_ < 0 ? "none" : descending_ ? "desc" : "asc", size.width(), size.height(), changed.x,
                changed.y, changed.width, changed.height);
    std::fflush(stdout);
}

void TableView::paintEvent(QPaintEvent* event) {
    if (way_ != SurfaceWay::Memory || !surface_) return;  // the native surface presents itself
    std::int32_t stride = 0;
    const std::uint8_t* pixels = gpu_frame_pixels(surface_, &stride);
    if (!pixels) return;
    // B, G, R, 255 per pixel: QImage's RGB32 on these little-endian machines. No copy.
    const QImage frame(pixels, surfaceSize_.width(), surfaceSize_.height(), stride, QImage::Format_RGB32);
    QPainter painter(viewport());
    // Limited to the requested area and to the frame's own bounds, since the viewport may briefly
    // be larger than the surface.
    const QRect area = event->rect() & frame.rect();
    painter.drawImage(area, frame, area);
}

void TableView::keyPressEvent(QKeyEvent* event) {
    QScrollBar* bar = verticalScrollBar();
    // Keys become scroll bar actions, so they reach the frame through scrollContentsBy. Unlisted
    // keys go to the base class.
    switch (event->key()) {
        case Qt::Key_Home: bar->setValue(bar->minimum()); break;
        case Qt::Key_End: bar->setValue(bar->maximum()); break;
        case Qt::Key_PageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
        case Qt::Key_PageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
        case Qt::Key_Down: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
        case Qt::Key_Up: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
        default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

void TableView::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // Only left presses in the header row sort. All other presses go to the base class.
    if (event->button() != Qt::LeftButton || at.y() >= kRowHeight) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // The edges come from the same tableShape the frame builder uses, so the hit test matches the
    // drawn columns.
    const ex::TableShape shape = ex::tableShape(surfaceSize_.width(), surfaceSize_.height());
    for (int c = 0; c < shape.columns; ++c) {
        if (at.x() >= shape.edges[c] && at.x() < shape.edges[c + 1]) {
            sortBy(c);
            break;
        }
    }
    event->accept();
}

void TableView::sortBy(int column) {
    // A second click on the same column flips the direction, and a new column always starts
    // ascending.
    descending_ = column == sortColumn_ ? !descending_ : false;
    sortColumn_ = column;
    // Right-aligned columns compare by numberOf's value, and the rest compare their UTF-16 code
    // units.
    const bool numeric = ex::tableColumn(column).align == ex::CellAlign::Right;
    const bool down = descending_;
    // The sort is stable, so rows with equal keys keep the order the previous sort left them in.
    std::stable_sort(order_.begin(), order_.end(), [column, numeric, down](std::int32_t a, std::int32_t b) {
        const std::u16string_view ta = ex::cellText(a, column), tb = ex::cellText(b, column);
        if (numeric) {
            const double va = numberOf(ta), vb = numberOf(tb);
            return down ? vb < va : va < vb;
        }
        return down ? tb < ta : ta < tb;
    });
    // The scroll position is kept, so the same positions now show the newly ordered rows.
    drawFrame();
    // The first rows' values of the column, for tests and the curious.
    QString shown;
    // Collects at most eight values, fewer near the end of the table.
    for (long long p = firstRow(); p < std::min<long long>(rowCount_, firstRow() + 8); ++p) {
        const std::u16string_view text = ex::cellText(order_[static_cast<std::size_t>(p)], column);
        shown += (shown.isEmpty() ? "" : " | ") + QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
    }
    std::printf("sorted column=%d %s: %s\n", column, down ? "desc" : "asc", shown.toUtf8().constData());
    std::fflush(stdout);
}
