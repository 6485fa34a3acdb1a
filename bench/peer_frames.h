// The peers the library is measured against, drawing the frames of a
// scenario in turn into one set of 32-bit pixels: cairo, and Qt's raster
// engine with prepared glyph runs and with drawText. A peer that was not
// found at build time is not built here (built() false) and draws nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frame_scenarios.h"

namespace glsurface {
struct Surface;
}

namespace glsurface::bench {

enum class Peer { Cairo, QtGlyphRuns, QtDrawText };
constexpr Peer kPeers[] = {Peer::Cairo, Peer::QtGlyphRuns, Peer::QtDrawText};
constexpr int kPeerCount = 3;

bool peerBuilt(Peer peer);

class PeerFrames {
public:
    // Lays both frames of `pair` out with `layout` (the library's own text
    // layout; its context current) and prepares the peer's drawing of each,
    // into `pixels` (`stride` bytes a row) or into memory of its own.
    PeerFrames(Peer peer, Surface& layout, const FramePair& pair, std::int32_t width, std::int32_t height,
               std::uint8_t* pixels = nullptr, int stride = 0);
    ~PeerFrames();
    PeerFrames(const PeerFrames&) = delete;
    PeerFrames& operator=(const PeerFrames&) = delete;

    bool built() const { return built_; }
    // Draws frame 0 or 1 of the pair, the whole frame.
    void draw(int which);

private:
    struct Frames;
    std::unique_ptr<Frames> frames_;
    std::vector<std::uint8_t> own_;
    bool built_ = false;
};

}  // namespace glsurface::bench
