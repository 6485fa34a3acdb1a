// The swap interval chosen by the TESSELKIT_VSYNC environment variable: only
// its first character counts, "1" waits for one vertical retrace per swap,
// anything else (unset, empty, "0", "yes", " 1") does not wait.
#pragma once

namespace glsurface {

inline int swapIntervalFromEnv(const char* value) { return (value != nullptr && value[0] == '1') ? 1 : 0; }

}  // namespace glsurface
