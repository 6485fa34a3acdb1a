// Which font file stands for the face "Segoe UI" on this machine: fontconfig
// picks it, or its substitute when the face is not installed.
#pragma once

#include <string>

#include <fontconfig/fontconfig.h>

namespace glsurface::x11 {

struct FontFile {
    bool found = false;
    std::string path;  // file to open
    int index = 0;     // face within the file (collections, named instances)
};

// The file for the regular or bold weight, resolved on the first call for
// that weight and kept for the life of the process (a failed resolution is
// kept too: the font set does not change while we run).
const FontFile& segoeUiFile(bool bold);

// The pattern fontconfig matches for the face of a weight, its usual
// substitutions applied; the caller destroys it. Null when memory runs out.
FcPattern* segoeUiPattern(bool bold);

// The file a font of fontconfig's answer lies in (found false without one).
FontFile fontFileOf(const FcPattern* font);

}  // namespace glsurface::x11
