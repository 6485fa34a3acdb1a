// A scrolling table of many rows drawn by glsurface inside a Qt widget, in
// one of two ways:
//   Native  a child surface of the viewport's own X11 window (winId()); the
//           library presents each frame and Qt paints nothing there.
//   Memory  a memory surface; each frame's changed rows are painted with
//           QPainter::drawImage straight from the library's pixels, so it
//           works on any Qt platform plugin (Wayland and offscreen too).
// The scroll bar, the wheel and the keys move the first row; a click on a
// header sorts by that column (again: the other way round).
#pragma once

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <cstdint>
#include <vector>

#include "glsurface/glsurface.h"
#include "glsurface/stream_writer.hpp"

enum class SurfaceWay { Native, Memory };

class TableView : public QAbstractScrollArea {
public:
    TableView(SurfaceWay way, long long rowCount);
    ~TableView() override;
    TableView(const TableView&) = delete;
    TableView& operator=(const TableView&) = delete;

    // False once making the surface failed (gpu_last_error says why).
    bool surfaceFailed() const { return failed_; }
    long long firstRow() const { return verticalScrollBar()->value(); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void attach();
    void updateScrollRange();
    // Builds and renders the frame of the current first row, sort and size.
    void drawFrame();
    void sortBy(int column);
    int visibleRows() const;

    SurfaceWay way_;
    long long rowCount_;
    std::vector<std::int32_t> order_;  // data row at each position
    int sortColumn_ = -1;
    bool descending_ = false;
    GlsSurfaceHandle surface_ = nullptr;
    bool failed_ = false;
    glsurface::StreamWriter writer_;
    QSize surfaceSize_;
};
