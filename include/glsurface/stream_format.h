/* glsurface: the flag bits of the two text records and the "none" colour,
 * shared by the stream writers and the library. C and C++. */
#ifndef GLSURFACE_STREAM_FORMAT_H
#define GLSURFACE_STREAM_FORMAT_H

#define GLSURFACE_TEXT_BOLD 0x01    /* bold weight */
#define GLSURFACE_TEXT_CENTRED 0x02 /* centred in its box (text box only) */
#define GLSURFACE_NO_COLOUR (-1)    /* no fill or no border (rectangles) */

#ifdef __cplusplus
#include <cstdint>
namespace glsurface {
constexpr std::uint8_t kTextBold = GLSURFACE_TEXT_BOLD;
constexpr std::uint8_t kTextCentred = GLSURFACE_TEXT_CENTRED;
constexpr std::int32_t kNoColour = GLSURFACE_NO_COLOUR;
}  // namespace glsurface
#endif

#endif
