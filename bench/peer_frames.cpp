/*
 * Builds, for one peer, a prepared drawing of each of the two frames of a scenario pair, then
 * replays either one on demand. The constructor lays each frame's text out with the library's own
 * layout and passes the records, the placed runs and one shared pixel buffer to a cairo or Qt
 * frame, whichever the build includes. draw picks the prepared frame by index. A peer that is not
 * in the build leaves built_ false and both slots empty, so draw does nothing.
 */
#include "peer_frames.h"

#include "library_layout.h"
#if GLSURFACE_BENCH_CAIRO
#include "cairo_frame.h"
#endif
#if GLSURFACE_BENCH_QT
#include "qt_frame.h"
#endif

namespace glsurface::bench {

// Two slots per peer kind, one for each frame of the pair; only the kinds compiled in exist, and
// only the kind matching the constructor's peer gets filled.
struct PeerFrames::Frames {
#if GLSURFACE_BENCH_CAIRO
    std::unique_ptr<CairoFrame> cairo[2];
#endif
#if GLSURFACE_BENCH_QT
    std::unique_ptr<QtFrame> qt[2];
#endif
};

// Both Qt peers share one build switch, so when Qt is built any peer other than Cairo counts as
// built.
bool peerBuilt(Peer peer) {
#if GLSURFACE_BENCH_CAIRO
    if (peer == Peer::Cairo) return true;
#endif
#if GLSURFACE_BENCH_QT
    if (peer != Peer::Cairo) return true;
#endif
    (void)peer;
    return false;
}

PeerFrames::PeerFrames(Peer peer, Surface& layout, const FramePair& pair, std::int32_t width, std::int32_t height,
                       std::uint8_t* pixels, int stride)
    : frames_(new Frames) {
    if (!peerBuilt(peer)) return;
    // Without caller memory both frames draw into own_, zeroed, width*height*4 bytes at width*4 a
    // row; a 1280x800 frame takes 4,096,000 bytes, and each draw overwrites the other frame's
    // pixels.
    if (!pixels) {
        own_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u, 0);
        pixels = own_.data();
        stride = width * 4;
    }
    for (int i = 0; i < 2; ++i) {
        const std::vector<PlacedRun> runs = layoutTextRuns(layout, pair.stream[i].data(), pair.length(i));
#if GLSURFACE_BENCH_CAIRO
        if (peer == Peer::Cairo)
            frames_->cairo[i] = std::make_unique<CairoFrame>(width, height, pair.background[i], pair.stream[i].data(),
                                                             pair.length(i), runs, pixels, stride);
#endif
#if GLSURFACE_BENCH_QT
        if (peer != Peer::Cairo)
            frames_->qt[i] = std::make_unique<QtFrame>(peer == Peer::QtGlyphRuns ? QtText::GlyphRuns : QtText::DrawText,
                                                       width, height, pair.background[i], pair.stream[i].data(),
                                                       pair.length(i), runs, pixels, stride);
#endif
        (void)runs;
    }
    built_ = true;
}

PeerFrames::~PeerFrames() = default;

void PeerFrames::draw(int which) {
#if GLSURFACE_BENCH_CAIRO
    if (frames_->cairo[which]) frames_->cairo[which]->draw();
#endif
#if GLSURFACE_BENCH_QT
    if (frames_->qt[which]) frames_->qt[which]->draw();
#endif
    (void)which;
}

}  // namespace glsurface::bench
