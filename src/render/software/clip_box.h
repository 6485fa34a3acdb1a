// The pixels a primitive may touch: the frame intersected with the scissor
// box, as half-open column and row ranges (rows from the top).
#pragma once

#include <cstdint>

#include "util/numeric.h"  // clampTo, for the users of clip boxes

namespace glsurface {

struct ClipBox {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // [left, right) x [top, bottom)

    bool empty() const { return left >= right || top >= bottom; }
};

inline ClipBox intersect(const ClipBox& a, const ClipBox& b) {
    ClipBox r;
    r.left = a.left > b.left ? a.left : b.left;
    r.top = a.top > b.top ? a.top : b.top;
    r.right = a.right < b.right ? a.right : b.right;
    r.bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
    return r;
}

}  // namespace glsurface
