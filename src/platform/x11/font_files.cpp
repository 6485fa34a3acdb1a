// Resolving the face name through fontconfig's usual substitution rules.
#include "platform/x11/font_files.h"

#include <fontconfig/fontconfig.h>

namespace glsurface::x11 {

FcPattern* segoeUiPattern(bool bold) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("Segoe UI"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // Glyphs are drawn at any size, so outline fonts are preferred.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Fontconfig's configured substitution rules run first, and the defaults then fill in whatever
    // they left unset. This is the order a pattern needs before it is matched or sorted.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    return pattern;
}

FontFile fontFileOf(const FcPattern* font) {
    FontFile file;
    FcChar8* path = nullptr;
    // The path is owned by the pattern and is copied into the string, so it outlives the pattern.
    if (FcPatternGetString(font, FC_FILE, 0, &path) == FcResultMatch && path) {
        file.found = true;
        file.path = reinterpret_cast<const char*>(path);
        int index = 0;
        // A font without an index keeps face 0.
        if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) file.index = index;
    }
    return file;
}

namespace {

FontFile resolve(bool bold) {
    FcPattern* pattern = segoeUiPattern(bold);
    if (!pattern) return {};
    FcResult result = FcResultNoMatch;
    // The match may be a substitute face. A null match leaves `found` false.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return {};
    FontFile file = fontFileOf(match);
    FcPatternDestroy(match);
    return file;
}

}  // namespace

const FontFile& segoeUiFile(bool bold) {
    static FontFile files[2];
    static bool resolved[2] = {false, false};
    const int slot = bold ? 1 : 0;
    // The separate flag keeps a failed resolution from being tried again.
    if (!resolved[slot]) {
        files[slot] = resolve(bold);
        resolved[slot] = true;
    }
    return files[slot];
}

}  // namespace glsurface::x11
