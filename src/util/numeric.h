// Defined conversions of host floats to integers. Host data may hold NaN,
// infinities and values far outside int32; a plain cast of those is undefined
// behaviour, so every conversion of host data goes through these.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>


namespace glsurface {

// Truncates toward zero, saturating at the int32 range; NaN gives `nanValue`.
inline std::int32_t truncToInt32(float v, std::int32_t nanValue = 0) {
    if (std::isnan(v)) return nanValue;
    if (v >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Same for doubles.
inline std::int32_t truncToInt32(double v, std::int32_t nanValue = 0) {
    if (std::isnan(v)) return nanValue;
    if (v >= 2147483648.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// floor / ceil as a float, then truncated with saturation; NaN gives `nanValue`.
inline std::int32_t floorToInt32(float v, std::int32_t nanValue = 0) { return truncToInt32(std::floor(v), nanValue); }
inline std::int32_t ceilToInt32(float v, std::int32_t nanValue = 0) { return truncToInt32(std::ceil(v), nanValue); }
inline std::int32_t ceilToInt32(double v, std::int32_t nanValue = 0) { return truncToInt32(std::ceil(v), nanValue); }

// Rounded half up to a whole number, saturating at the int16 range; NaN gives 0.
inline std::int16_t roundToInt16(double v) {
    const std::int32_t i = truncToInt32(std::floor(v + 0.5));
    return static_cast<std::int16_t>(i < -32768 ? -32768 : i > 32767 ? 32767 : i);
}

// Truncated toward zero into [0, UINT32_MAX]; NaN and negatives give 0.
inline std::uint32_t saturateToUint32(double v) {
    if (!(v > 0.0)) return 0;  // NaN too
    if (v >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(v);
}

// A non-negative 64-bit count or size into int32, saturating at INT32_MAX.
inline std::int32_t saturateToInt32(std::int64_t v) {
    return v > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                        : static_cast<std::int32_t>(v);
}

// Clamps a 64-bit value (a pixel coordinate) into [lo, hi].
inline std::int32_t clampTo(std::int64_t v, std::int32_t lo, std::int32_t hi) {
    return v < lo ? lo : v > hi ? hi : static_cast<std::int32_t>(v);
}

// Saturating int32 arithmetic for sums of converted values (scissor boxes).
inline std::int32_t saturatingAdd(std::int32_t a, std::int32_t b) {
    std::int64_t s = static_cast<std::int64_t>(a) + b;
    if (s > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (s < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(s);
}

inline std::int32_t saturatingSub(std::int32_t a, std::int32_t b) {
    std::int64_t s = static_cast<std::int64_t>(a) - b;
    if (s > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (s < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(s);
}

// std::floor for floats, shorter than what baseline x86-64 gets for it (the
// glyph quads of a frame need two per glyph). Equal to std::floor for every
// input but the sign of a zero result: values of 2^23 and beyond are already
// whole, NaN and infinities pass through.
inline float floorFloat(float v) {
    if (!(v > -8388608.0f && v < 8388608.0f)) return v;
    const float t = static_cast<float>(static_cast<std::int32_t>(v));
    return t > v ? t - 1.0f : t;
}

// PackedColor channel to float: bits 16-23 red, 8-15 green, 0-7 blue.
struct Rgb {
    float r, g, b;
};

inline Rgb unpackColour(std::int32_t c) {
    const std::uint32_t u = static_cast<std::uint32_t>(c);
    return Rgb{static_cast<float>((u >> 16) & 0xFFu) / 255.0f, static_cast<float>((u >> 8) & 0xFFu) / 255.0f,
               static_cast<float>(u & 0xFFu) / 255.0f};
}

}  // namespace glsurface
