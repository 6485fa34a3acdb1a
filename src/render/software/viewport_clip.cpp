#include "render/software/viewport_clip.h"

#include <cmath>

namespace glsurface {

namespace {

constexpr int kSides = 4;

// Signed distance inside side k: right, left, top (y <= 1), bottom.
float sideDistance(const ClipVertex& v, int side) {
    switch (side) {
        case 0: return -v.cx + 1.0f;
        case 1: return v.cx + 1.0f;
        case 2: return -v.cy + 1.0f;
        default: return v.cy + 1.0f;
    }
}

// The point a fraction t of the way from `out` to `in`, and its window
// position by multiply and add.
ClipVertex between(const WindowTransform& tr, float t, const ClipVertex& out, const ClipVertex& in) {
    ClipVertex v;
    v.cx = out.cx + t * (in.cx - out.cx);
    v.cy = out.cy + t * (in.cy - out.cy);
    const float wx = v.cx * tr.halfWidth;
    const float wy = v.cy * -tr.halfHeight;
    v.wx = wx + tr.halfWidth;
    v.wy = wy + tr.halfHeight;
    return v;
}

bool differentSigns(float a, float b) { return a * b <= 0.0f && a - b != 0.0f; }

}  // namespace

unsigned outsideMask(const ClipVertex& v) {
    unsigned m = 0;
    if (v.cx > 1.0f) m |= 1u;
    if (v.cx < -1.0f) m |= 2u;
    if (v.cy > 1.0f) m |= 4u;
    if (v.cy < -1.0f) m |= 8u;
    return m;
}

bool clipLine(const WindowTransform& tr, ClipVertex& a, ClipVertex& b) {
    const unsigned ma = outsideMask(a), mb = outsideMask(b);
    const unsigned sides = ma | mb;
    if (sides == 0) return true;
    float t0 = 0.0f, t1 = 0.0f;
    for (int side = 0; side < kSides; ++side) {
        if ((sides & (1u << side)) == 0) continue;
        const float da = sideDistance(a, side), db = sideDistance(b, side);
        if (!std::isfinite(da) || !std::isfinite(db)) return false;
        if (da < 0.0f && db < 0.0f) return false;  // wholly outside this side
        if (db < 0.0f) {
            const float t = db / (db - da);
            if (t > t1) t1 = t;
        }
        if (da < 0.0f) {
            const float t = da / (da - db);
            if (t > t0) t0 = t;
        }
        if (t0 + t1 >= 1.0f) return false;
    }
    const ClipVertex oldA = a, oldB = b;
    if (ma != 0) a = between(tr, t0, oldA, oldB);
    if (mb != 0) b = between(tr, t1, oldB, oldA);
    // Float round-off can leave a cut end a little outside, never far.
    return std::fabs(a.cx) <= 2.0f && std::fabs(a.cy) <= 2.0f && std::fabs(b.cx) <= 2.0f && std::fabs(b.cy) <= 2.0f;
}

int clipTriangle(const WindowTransform& tr, const ClipVertex* in, ClipVertex* out) {
    unsigned sides = outsideMask(in[0]) | outsideMask(in[1]) | outsideMask(in[2]);
    ClipVertex bufferA[kMaxClippedVertices + 1], bufferB[kMaxClippedVertices + 1];
    ClipVertex* list = bufferA;
    ClipVertex* next = bufferB;
    int n = 3;
    for (int i = 0; i < 3; ++i) list[i] = in[i];
    for (int side = 0; side < kSides && n >= 3; ++side) {
        if ((sides & (1u << side)) == 0) continue;
        list[n] = list[0];
        ClipVertex prev = list[0];
        float dPrev = sideDistance(prev, side);
        int m = 0;
        for (int i = 1; i <= n; ++i) {
            const ClipVertex v = list[i];
            const float d = sideDistance(v, side);
            if (!std::isfinite(d)) return 0;
            // Every write is bounded: round-off at vertices lying exactly on a
            // side can add points beyond what the geometry allows.
            if (dPrev >= 0.0f && m < kMaxClippedVertices) next[m++] = prev;
            if (differentSigns(d, dPrev) && m < kMaxClippedVertices) {
                if (d < 0.0f) {
                    next[m++] = between(tr, d / (d - dPrev), v, prev);  // going out
                } else {
                    next[m++] = between(tr, dPrev / (dPrev - d), prev, v);  // coming back in
                }
            }
            prev = v;
            dPrev = d;
        }
        ClipVertex* swap = list;
        list = next;
        next = swap;
        n = m;
    }
    for (int i = 0; i < n; ++i) {
        // As for lines: a piece left far outside by round-off is dropped.
        if (!(std::fabs(list[i].cx) <= 2.0f && std::fabs(list[i].cy) <= 2.0f)) return 0;
        out[i] = list[i];
    }
    return n;
}

}  // namespace glsurface
