#include "frame/surface.h"

#include <array>

#include "platform/window.h"
#include "render/opengl/opengl_renderer.h"
#include "render/software/software_renderer.h"

namespace glsurface {

namespace {

// The platform objects and the renderer; `tracking`: redraw only what changed.
bool createSurface(Surface& surface, std::uintptr_t parent, std::int32_t width, std::int32_t height, bool child,
                   SurfaceKind kind, bool tracking) {
    surface.platform = platform::createSurfaceWindow(parent, width, height, child, kind);
    if (!surface.platform) return false;
    try {
        if (kind == SurfaceKind::Software) {
            surface.renderer = std::make_unique<SoftwareRenderer>(*surface.platform);
        } else {
            surface.renderer = std::make_unique<OpenGlRenderer>(*surface.platform);
        }
    } catch (...) {
        platform::releaseSurfaceObjects(surface.platform, nullptr, 0);
        surface.platform = nullptr;
        throw;
    }
    surface.width = width;
    surface.height = height;
    surface.damage = FrameDamage{};
    surface.damage.tracking = tracking && surface.renderer->keepsFrames();
    return true;
}

}  // namespace

bool createSurfaceWindow(Surface& surface, std::uintptr_t parent, std::int32_t width, std::int32_t height,
                         bool child, SurfaceKind kind) {
    return createSurface(surface, parent, width, height, child, kind, child);
}

bool createMemorySurface(Surface& surface, std::int32_t width, std::int32_t height) {
    // The offscreen kind of Software surface: fonts and frame memory, no window.
    if (!createSurface(surface, 0, width, height, false, SurfaceKind::Software, true)) return false;
    surface.inMemory = true;
    surface.frameReady = false;
    if (!platform::beginSoftwareFrame(*surface.platform, width, height).pixels) {
        releaseSurfaceObjects(surface);
        return false;
    }
    return true;
}

PixelTarget memoryFramePixels(Surface& surface) {
    if (!surface.inMemory || !surface.frameReady || !surface.renderer) return {};
    // A memory surface's renderer is always the software renderer (createMemorySurface).
    return static_cast<SoftwareRenderer&>(*surface.renderer).target();
}

static_assert(kMostRowRuns <= platform::kMostFrameRuns, "a present takes every run a kept frame draws");

void presentDrawnFrame(Surface& surface) {
    const RowRuns& drawn = surface.damage.lastRuns;
    platform::FrameRows rows;
    rows.count = 0;
    for (int i = 0; i < drawn.count; ++i)
        if (!drawn.runs[i].empty()) rows.runs[rows.count++] = {drawn.runs[i].top, drawn.runs[i].height};
    platform::presentFrame(*surface.platform, !surface.shown, rows);
    surface.shown = true;
}

// Allocates nothing, so that it also works after an allocation failed.
void releaseSurfaceObjects(Surface& surface) {
    // Fonts go in ascending key order, between the font context and the GL context.
    std::array<PlatformFont*, kMaxFonts + 1> fonts{};
    std::size_t count = 0;
    for (auto& [key, entry] : surface.fonts.table) {
        if (count < fonts.size()) fonts[count++] = entry.font;
    }
    platform::releaseSurfaceObjects(surface.platform, fonts.data(), count);
    surface.platform = nullptr;
    for (auto& [key, entry] : surface.fonts.table) entry.font = nullptr;
    // The atlas went with the GL context; the renderer holds nothing more.
    surface.renderer.reset();
}

}  // namespace glsurface
