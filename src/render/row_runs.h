// The rows a kept frame draws (and presents): runs of whole rows, so that
// two changes far apart do not redraw everything between them. A small
// fixed list, nothing allocated; more runs than it holds are merged across
// their smallest gaps.
#pragma once

#include <cstdint>

#include "render/pixel_rect.h"

namespace glsurface {

constexpr int kMostRowRuns = 8;

struct RowRuns {
    int count = 0;                  // 0: no row
    PixelRect runs[kMostRowRuns];   // top to bottom, apart, each as wide as the frame

    // From the top of the first run to the bottom of the last (empty: none).
    PixelRect span() const {
        if (count <= 0) return PixelRect{};
        return rectFromEdges(runs[0].left, runs[0].top, runs[0].right(), runs[count - 1].bottom());
    }
    bool holdsRow(std::int32_t y) const {
        for (int i = 0; i < count; ++i)
            if (y >= runs[i].top && y < runs[i].bottom()) return true;
        return false;
    }
    // Appends rows [top, bottom) of a frame `width` wide, below every run so
    // far (joined to the last when they touch); when the list is full, the
    // two runs with the smallest gap between them become one.
    void add(std::int32_t width, std::int32_t top, std::int64_t bottom) {
        if (bottom <= top) return;
        if (count > 0 && runs[count - 1].bottom() >= top) {
            runs[count - 1] = rectFromEdges(0, runs[count - 1].top, width, bottom);
            return;
        }
        if (count == kMostRowRuns) {
            int at = 0;
            std::int64_t gap = top - runs[count - 1].bottom();
            for (int i = 0; i + 1 < count; ++i) {
                const std::int64_t g = runs[i + 1].top - runs[i].bottom();
                if (g < gap) {
                    gap = g;
                    at = i + 1;
                }
            }
            if (at == 0) {  // the new run's gap is the smallest: the last run reaches down to it
                runs[count - 1] = rectFromEdges(0, runs[count - 1].top, width, bottom);
                return;
            }
            runs[at - 1] = rectFromEdges(0, runs[at - 1].top, width, runs[at].bottom());
            for (int i = at; i + 1 < count; ++i) runs[i] = runs[i + 1];
            --count;
        }
        runs[count++] = rectFromEdges(0, top, width, bottom);
    }
    static RowRuns all(std::int32_t width, std::int32_t height) {
        RowRuns r;
        r.add(width, 0, height);
        return r;
    }
};

}  // namespace glsurface
