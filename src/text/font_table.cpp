#include "text/font_table.h"

#include <cmath>
#include <cstring>

#include "platform/fonts.h"
#include "text/text_context.h"
#include "util/numeric.h"

namespace glsurface {

namespace {

// 4, 8, 16, 32, 64 or 128: the power of two nearest the size on a log scale.
// NaN and anything at or below 1 give 4, +infinity gives 128. The logarithm is
// clamped as a float before rounding, which gives the same result as rounding
// first and then clamping (the bounds are whole numbers) and keeps lroundf
// away from values it cannot represent.
std::int32_t powerOfTwoRasterSize(float fontSize) {
    if (std::isnan(fontSize)) return 4;
    const float m = fontSize > 1.0f ? fontSize : 1.0f;
    float e = std::log2f(m);
    if (e < 2.0f) e = 2.0f;
    if (e > 7.0f) e = 7.0f;
    return std::int32_t{1} << std::lroundf(e);
}

// The size rounded half up, at least 1. Sums of 2^31 and more, and NaN, give 1.
std::int32_t roundedRasterSize(float fontSize) {
    const float v = fontSize + 0.5f;
    if (!(v < 2147483648.0f)) return 1;
    const std::int32_t r = truncToInt32(v, 1);
    return r < 1 ? 1 : r;
}

}  // namespace

std::int32_t fontRasterSize(const TextContext& text, float fontSize) {
    return text.powerOfTwoText ? powerOfTwoRasterSize(fontSize) : roundedRasterSize(fontSize);
}

namespace {

// Drops the least recently used entry other than the ones named, with its
// font and glyphs.
void evictOne(TextContext& text, const FontEntry* a, const FontEntry* b, const FontEntry* c) {
    FontTable& table = text.fonts.table;
    auto victim = table.end();
    for (auto it = table.begin(); it != table.end(); ++it) {
        const FontEntry* e = &it->second;
        if (e == a || e == b || e == c) continue;
        if (victim == table.end() || e->lastUse < victim->second.lastUse) victim = it;
    }
    if (victim == table.end()) return;
    platform::releaseFont(*text.platform, victim->second.font);
    table.erase(victim);
    ++text.fonts.evictions;
}

}  // namespace

FontEntry& findOrCreateFont(TextContext& text, std::int32_t rasterSize, bool bold, const FontEntry* keep) {
    FontCache& fonts = text.fonts;
    const FontKey key = fontKey(rasterSize, bold);
    auto it = fonts.table.find(key);
    if (it != fonts.table.end()) {
        it->second.lastUse = ++fonts.clock;
        return it->second;
    }
    // The entry stays whatever the font renderer says; a null font keeps zero metrics.
    FontMetrics metrics;
    PlatformFont* font = platform::createFont(*text.platform, rasterSize, bold, metrics);
    FontEntry* entry = nullptr;
    try {
        entry = &fonts.table.try_emplace(key).first->second;
    } catch (...) {
        platform::releaseFont(*text.platform, font);
        throw;
    }
    entry->font = font;
    entry->ascent = metrics.ascent;
    entry->descent = metrics.descent;
    entry->rasterSize = rasterSize;
    entry->bold = bold;
    entry->lastUse = ++fonts.clock;
    while (fonts.table.size() > kMaxFonts) evictOne(text, entry, fonts.recent, keep);
    return *entry;
}

FontEntry& resolveTextFont(TextContext& text, float fontSize, bool bold, std::int32_t& rasterSize) {
    std::uint32_t bits;
    std::memcpy(&bits, &fontSize, sizeof bits);
    if (text.fonts.recent && bits == text.fonts.recentSizeBits && bold == text.fonts.recentBold &&
        text.powerOfTwoText == text.fonts.recentPowerOfTwo) {
        rasterSize = text.fonts.recentRasterSize;
        return *text.fonts.recent;
    }
    rasterSize = fontRasterSize(text, fontSize);
    FontEntry& entry = findOrCreateFont(text, rasterSize, bold);
    text.fonts.recent = &entry;
    text.fonts.recentSizeBits = bits;
    text.fonts.recentRasterSize = rasterSize;
    text.fonts.recentBold = bold;
    text.fonts.recentPowerOfTwo = text.powerOfTwoText;
    return entry;
}

}  // namespace glsurface
