/*
 * Measures a memory surface attached through the public API. It takes frame times per scenario,
 * interleaved with a headless software surface on the full-redraw scenario, and the worst
 * allocation counts over ten frames for the identical and full-redraw scenarios. It checks whether
 * the surface's pixels match gpu_render_image's for the same frame, and times gpu_render_image
 * itself. Frames alternate between a pair's two streams through a toggled index. A failed frame
 * call aborts the process; a failed attach or surface creation returns the figures with ok still
 * false.
 */
#include "memory_comparison.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "frame/frame.h"
#include "frame/surface.h"
#include "glsurface/glsurface.h"
#include "timing.h"

namespace glsurface::bench {

namespace {

// One frame as a host of a memory surface draws it: render, then ask for
// the pixels and what changed.
void memoryFrame(GlsSurfaceHandle s, const FramePair& pair, int which) {
    // The frame uses stream `which` with its own background, and its length is narrowed to 32 bits
    // for the C interface.
    gpu_render(s, pair.stream[which].data(), static_cast<std::int32_t>(pair.length(which)), pair.background[which], 0);
    std::int32_t stride = 0;
    GlsRect rect;
    // A null pixel pointer or a negative damage result aborts the whole run rather than being
    // counted.
    if (!gpu_frame_pixels(s, &stride) || gpu_frame_damage(s, &rect) < 0) std::abort();
}

// Each of the ten frames is counted on its own, and the larger of each count is kept, so a single
// allocating frame still shows in the result.
AllocationCounts worstOf10(const std::function<void()>& frame) {
    AllocationCounts worst;
    for (int i = 0; i < 10; ++i) {
        startCountingAllocations();
        frame();
        const AllocationCounts c = stopCountingAllocations();
        worst.operatorNew = std::max(worst.operatorNew, c.operatorNew);
        worst.mallocs = std::max(worst.mallocs, c.mallocs);
    }
    return worst;
}

}  // namespace

MemoryFigures compareMemorySurface(std::int32_t width, std::int32_t height, int rounds, int frames, int warmup) {
    MemoryFigures f;
    GlsSurfaceHandle s = gpu_attach_memory(width, height);
    if (!s) return f;
    const FramePair steady = makeScenario(Scenario::Identical, width, height);
    // RGBA at 4 bytes per pixel, with rows packed at width*4 as passed to gpu_render_image.
    std::vector<std::uint8_t> image(static_cast<std::size_t>(width) * height * 4);
    const auto renderImage = [&] {
        if (gpu_render_image(steady.stream[0].data(), static_cast<std::int32_t>(steady.length(0)), width, height,
                             steady.background[0], 0, image.data(), width * 4) != GLSURFACE_IMAGE_OK)
            std::abort();
    };
    // The headless software surface of the probe and gpu_render_image, kept
    // for the whole redraw, interleaved with the memory surface's.
    Surface headless;
    if (!createSurfaceWindow(headless, 0, width, height, false, SurfaceKind::Software)) {
        gpu_detach(s);
        return f;
    }
    for (Scenario scenario : kScenarios) {
        const FramePair pair = makeScenario(scenario, width, height);
        int turn = 0, headlessTurn = 0;
        // turn flips after every frame and is captured by reference, so successive calls alternate
        // streams 0 and 1, and worstOf10 continues from wherever timing left it.
        const std::function<void()> frame = [&] { memoryFrame(s, pair, turn), turn ^= 1; };
        std::vector<std::function<void()>> contenders{frame};
        // Only the full-redraw scenario also times the headless surface, which has its own toggle.
        if (scenario == Scenario::FullRedraw)
            contenders.push_back([&] {
                drawFrame(headless, pair.stream[headlessTurn].data(), pair.length(headlessTurn),
                          pair.background[headlessTurn]);
                headlessTurn ^= 1;
            });
        // Each contender draws 2*warmup+1 frames before timing: warmup 3 gives 7.
        for (const auto& contender : contenders)
            for (int i = 0; i <= 2 * warmup; ++i) contender();
        // ms[k] is the median for contenders[k], so index 1 exists only for full redraw.
        const std::vector<double> ms = interleavedMedians(rounds, frames, contenders);
        f.scenarioMs[static_cast<int>(scenario)] = ms[0];
        if (scenario == Scenario::FullRedraw) f.headlessMs = ms[1];
        if (scenario == Scenario::Identical) f.steady = worstOf10(frame);
        if (scenario == Scenario::FullRedraw) f.whole = worstOf10(frame);
    }
    // The same frame both ways, compared byte for byte.
    memoryFrame(s, steady, 0);
    renderImage();
    std::int32_t stride = 0;
    const std::uint8_t* pixels = gpu_frame_pixels(s, &stride);
    f.sameAsRenderImage = pixels != nullptr;
    // The memory surface's rows are stepped by its stride but compared only over their first
    // width*4 bytes against the packed image; a null pixel pointer counts as different.
    for (std::int32_t y = 0; pixels && y < height; ++y)
        if (std::memcmp(pixels + static_cast<std::size_t>(y) * stride, &image[static_cast<std::size_t>(y) * width * 4],
                        static_cast<std::size_t>(width) * 4) != 0)
            f.sameAsRenderImage = false;
    // The surface is detached before gpu_render_image is timed on its own.
    gpu_detach(s);

    // gpu_render_image makes and releases a surface per call: fewer frames do.
    renderImage();
    // Timed over a quarter of the frames, with at least one: 10 frames gives 2, and 3 gives 1.
    f.renderImageMs = interleavedMedians(rounds, std::max(1, frames / 4), {renderImage})[0];
    releaseSurfaceObjects(headless);
    // ok is set only after every measurement, so the earlier returns leave it false.
    f.ok = true;
    return f;
}

}  // namespace glsurface::bench
