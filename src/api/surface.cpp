/*
 * Creates and releases a surface's platform objects and starts each frame. beginFrame resets
 * per-frame state (bound texture, statistics), then sets a top-down pixel projection and the
 * alpha-blend baseline that the batch flushes restore after they change it. Finally it clears the
 * colour buffer.
 */
#include "api/surface.h"

#include <vector>

#include "commands/draw_stats.h"
#include "platform/window.h"
#include "util/numeric.h"

namespace glsurface {

bool createSurfaceWindow(Surface& surface, std::uintptr_t parent, std::int32_t width, std::int32_t height,
                         bool child) {
    surface.platform = platform::createSurfaceWindow(parent, width, height, child);
    if (!surface.platform) return false;
    surface.width = width;
    surface.height = height;
    return true;
}

void releaseSurfaceObjects(Surface& surface) {
    // Fonts go in ascending key order, between the font context and the GL context.
    std::vector<PlatformFont*> fonts;
    // Collects the font pointers first so the platform layer can free them in its own fixed
    // sequence.
    fonts.reserve(surface.fontTable.size());
    for (auto& [key, entry] : surface.fontTable) fonts.push_back(entry.font);
    platform::releaseSurfaceObjects(surface.platform, fonts.data(), fonts.size());
    surface.platform = nullptr;
    // Clears every pointer after the platform call has freed them, so no entry keeps a pointer to
    // a released font.
    for (auto& [key, entry] : surface.fontTable) entry.font = nullptr;
}

void beginFrame(Surface& surface, std::int32_t background) {
    platform::makeCurrentIfNeeded(*surface.platform);
    // Whatever was bound last frame is forgotten, so the first glyph flush binds the atlas again.
    surface.boundTexture = 0;
    drawStats() = DrawStats{};

    glViewport(0, 0, surface.width, surface.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom = height and top = 0 flip the y axis: y = 0 is the top row and one unit is one pixel,
    // matching the stream's coordinates.
    glOrtho(0.0, static_cast<double>(surface.width), static_cast<double>(surface.height), 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // A negative packed colour means white.
    if (background < 0) {
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    } else {
        const Rgb c = unpackColor(background);
        glClearColor(c.r, c.g, c.b, 1.0f);
    }
    glClear(GL_COLOR_BUFFER_BIT);
}

}  // namespace glsurface
