/*
 * Holds the single process-wide DrawStats, created on first call.
 */
#include "commands/draw_stats.h"

namespace glsurface {

DrawStats& drawStats() {
    static DrawStats stats;
    return stats;
}

}  // namespace glsurface
