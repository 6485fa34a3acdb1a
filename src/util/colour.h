// Colours as the stream and the render seam carry them: PackedColor values,
// 0x00RRGGBB in an int32, where any negative value means "none".
#pragma once

#include <cstdint>

namespace glsurface {

// Whether a PackedColor names a colour: negative is none (no fill or no
// border of a rectangle, the default white of a frame's background).
constexpr bool hasColour(std::int32_t colour) { return colour >= 0; }

}  // namespace glsurface
