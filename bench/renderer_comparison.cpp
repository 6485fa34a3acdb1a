/*
 * Times the table frame headless across the frame scenarios: the software renderer against each
 * peer that was built, with the OpenGL renderer joining only the full redraw. All of them run
 * interleaved, so drift falls on each alike. Every contender alternates between the pair's two
 * frames, so no frame repeats the one before. The full redraw also records the glyph count, the
 * worst allocation counts of ten software frames, and how many pixels the two renderers disagree
 * on.
 */
#include "renderer_comparison.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "frame/frame.h"
#include "frame/surface.h"
#include "platform/gl.h"

#include "timing.h"

namespace glsurface::bench {

namespace {

// A headless surface of either kind (a Software one has no GL context).
struct TableSurface {
    Surface surface;
    bool ok = false;
    TableSurface(std::int32_t width, std::int32_t height, SurfaceKind kind) {
        // ok records whether creation succeeded, and the destructor releases the surface's objects
        // only in that case.
        ok = createSurfaceWindow(surface, 0, width, height, false, kind);
    }
    ~TableSurface() {
        if (ok) releaseSurfaceObjects(surface);
    }
    void frame(const FramePair& pair, int which, bool finish) {
        drawFrame(surface, pair.stream[which].data(), pair.length(which), pair.background[which]);
        // glFinish makes the time include the GPU work; the software surface is drawn without it.
        if (finish) glFinish();
    }
    std::vector<std::uint8_t> pixels() {
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(surface.width) * surface.height * 4u);
        surface.renderer->readPixels(0, 0, surface.width, surface.height, rgba.data(),
                                     static_cast<std::size_t>(surface.width) * 4, PixelOrder::Rgba);
        return rgba;
    }
};

}  // namespace

RendererFigures compareRenderers(std::int32_t width, std::int32_t height, int rounds, int frames, int warmup) {
    RendererFigures f;
    f.width = width;
    f.height = height;
    TableSurface gl(width, height, SurfaceKind::OpenGl), soft(width, height, SurfaceKind::Software);
    if (!gl.ok || !soft.ok) return f;

    for (Scenario scenario : kScenarios) {
        const FramePair pair = makeScenario(scenario, width, height);
        int turn = 0;  // which frame of the pair the software renderer draws next
        // turn goes 0, 1, 0, ... after each call, so frames alternate.
        std::vector<std::function<void()>> contenders{[&] { soft.frame(pair, turn, false), turn ^= 1; }};
        std::vector<std::unique_ptr<PeerFrames>> peers;
        int peerTurn[kPeerCount] = {};
        for (int p = 0; p < kPeerCount; ++p) {
            // Peers lay their text out with the software surface. They are kept in the list even
            // when not built, so indices match kPeers and peerTurn.
            peers.push_back(std::make_unique<PeerFrames>(kPeers[p], soft.surface, pair, width, height));
            if (peers.back()->built())
                contenders.push_back([&, p] { peers[static_cast<std::size_t>(p)]->draw(peerTurn[p]), peerTurn[p] ^= 1; });
        }
        // The OpenGL renderer redraws frame 0 every time, and only in the full redraw.
        if (scenario == Scenario::FullRedraw) contenders.push_back([&] { gl.frame(pair, 0, true); });
        for (const auto& contender : contenders)
            for (int i = 0; i <= 2 * warmup; ++i) contender();
        // Read from the software surface once its warm-up frames are drawn.
        if (scenario == Scenario::FullRedraw) f.glyphs = soft.surface.stats.glyphQuads;

        const std::vector<double> ms = interleavedMedians(rounds, frames, contenders);
        ScenarioFigures& s = f.scenarios[static_cast<int>(scenario)];
        // ms comes back in contender order: software, then each built peer, then OpenGL. next
        // walks it in the same order.
        std::size_t next = 0;
        s.softwareMs = ms[next++];
        for (int p = 0; p < kPeerCount; ++p)
            if (peers[static_cast<std::size_t>(p)]->built()) s.peerMs[p] = ms[next++];
        if (scenario == Scenario::FullRedraw) {
            f.openGlMs = ms[next++];
            // Keeps the largest count of each kind over ten frames, not a sum.
            for (int i = 0; i < 10; ++i) {
                startCountingAllocations();
                contenders[0]();
                const AllocationCounts c = stopCountingAllocations();
                f.softwareAllocations.operatorNew = std::max(f.softwareAllocations.operatorNew, c.operatorNew);
                f.softwareAllocations.mallocs = std::max(f.softwareAllocations.mallocs, c.mallocs);
            }
            // Both renderers draw frame 0 before reading back, so the same frame is compared; only
            // red, green and blue are compared, and alpha is ignored.
            gl.frame(pair, 0, true);
            soft.frame(pair, 0, false);
            const std::vector<std::uint8_t> a = gl.pixels();
            const std::vector<std::uint8_t> b = soft.pixels();
            for (std::size_t i = 0; i + 3 < a.size(); i += 4)
                if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++f.differingPixels;
        }
    }
    f.ok = true;
    return f;
}

double softwareFullRedraw(std::int32_t width, std::int32_t height, int rounds, int frames, int warmup) {
    TableSurface soft(width, height, SurfaceKind::Software);
    if (!soft.ok) return 0;
    const FramePair pair = makeScenario(Scenario::FullRedraw, width, height);
    int turn = 0;
    // The same warm-up and alternation as above, with the software renderer as the only contender.
    const std::function<void()> frame = [&] { soft.frame(pair, turn, false), turn ^= 1; };
    for (int i = 0; i <= 2 * warmup; ++i) frame();
    return interleavedMedians(rounds, frames, {frame})[0];
}

}  // namespace glsurface::bench
