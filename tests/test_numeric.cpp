// The conversions that keep host floats defined, what a colour of "none" is,
// and the growable array the batches are made of.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "glsurface/stream_format.h"
#include "util/colour.h"
#include "util/float_array.h"
#include "util/numeric.h"

namespace {

using glsurface::FloatArray;

// Infinity and NaN are the inputs the conversions below must still map to a defined result.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// kMin and kMax are the limits every int32 conversion and saturating operation below is expected
// to stop at when a result falls outside int32.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(Numeric, FloorFloatEqualsStdFloor) {
    // The cases cross float's whole-number threshold: 8388607.5 still has a fraction, 8388608 and
    // above are all whole, and 3e9 and 1e30 lie beyond int32. 0.49999997f, the float just below
    // 0.5, must floor to 0.
    const float cases[] = {0.0f,        0.5f,         0.49999997f,  1.0f,        -0.5f,        -1.0f,
                           -1.5f,       2.5f,         -2.5f,        8388607.5f,  -8388607.5f,  8388608.0f,
                           -8388609.0f, 16777217.0f,  2147483520.0f, -2147483648.0f, 3e9f,     -3e9f,
                           1e30f,       -1e30f,       1e-30f,       -1e-30f,     kInf,         -kInf,
                           123.456f,    -123.456f};
    for (float v : cases) {
        // EXPECT_EQ compares floats exactly, so the results must match bit for bit, for example
        // -0.5 gives -1.
        EXPECT_EQ(glsurface::floorFloat(v), std::floor(v)) << v;
    }
    // NaN never equals itself, so it is checked with isnan rather than against std::floor.
    EXPECT_TRUE(std::isnan(glsurface::floorFloat(kNaN)));
    // Every value near the pixel grid, where the snapping of glyph quads works.
    for (int i = -4000; i <= 4000; ++i) {
        // The loop runs from -499.5 to 500.5 in steps of 0.125. ASSERT stops at the first mismatch
        // so one fault does not print thousands of failures.
        const float v = static_cast<float>(i) * 0.125f + 0.5f;
        ASSERT_EQ(glsurface::floorFloat(v), std::floor(v)) << v;
    }
}

// Truncation goes toward zero (1.9 gives 1, -1.9 gives -1). 2147483520 is the largest float below
// 2^31 and fits, 2147483648 does not and saturates to kMax. NaN gives 0, or the second argument
// (7) when one is passed.
TEST(Numeric, TruncationSaturatesAndMapsNaN) {
    struct Case {
        float value;
        std::int32_t expected;
    } cases[] = {{0.0f, 0},     {1.9f, 1},       {-1.9f, -1},   {2147483520.0f, 2147483520}, {2147483648.0f, kMax},
                 {1e20f, kMax}, {kInf, kMax},    {-1e20f, kMin}, {-kInf, kMin},               {-2147483648.0f, kMin},
                 {kNaN, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(glsurface::truncToInt32(c.value), c.expected) << c.value;
    }
    EXPECT_EQ(glsurface::truncToInt32(kNaN, 7), 7);
}

TEST(Numeric, SaturatingArithmetic) {
    // 100 - kMin would be 2147483748, past kMax, so the result stops at kMax.
    EXPECT_EQ(glsurface::saturatingSub(100, 31), 69);
    EXPECT_EQ(glsurface::saturatingSub(100, kMin), kMax);
    EXPECT_EQ(glsurface::saturatingSub(-100, kMax), kMin);
    EXPECT_EQ(glsurface::saturatingAdd(kMax, 1), kMax);
    EXPECT_EQ(glsurface::saturatingAdd(kMin, -1), kMin);
}

TEST(Numeric, NarrowingConversionsSaturate) {
    constexpr double kNaNd = std::numeric_limits<double>::quiet_NaN();
    // Any fraction rounds up: 2.000001 gives 3, and -2.5 gives -2.
    EXPECT_EQ(glsurface::ceilToInt32(2.000001), 3);
    EXPECT_EQ(glsurface::ceilToInt32(-2.5), -2);
    EXPECT_EQ(glsurface::ceilToInt32(1e12), kMax);
    EXPECT_EQ(glsurface::ceilToInt32(kNaNd), 0);
    // Halves round toward +infinity, not away from zero: 2.5 gives 3 but -2.5 gives -2, while -2.6
    // gives -3. Values past the int16 range saturate, and NaN gives 0.
    const struct {
        double value;
        std::int16_t expected;
    } rounded[] = {{2.5, 3}, {-2.5, -2}, {-2.6, -3}, {32767.4, 32767}, {40000.0, 32767}, {-1e9, -32768}, {kNaNd, 0}};
    for (const auto& c : rounded) EXPECT_EQ(glsurface::roundToInt16(c.value), c.expected) << c.value;
    // Negative values and NaN give 0, fractions are dropped (7.9 gives 7), and 1e10 stops at
    // 4294967295.
    const struct {
        double value;
        std::uint32_t expected;
    } unsignedCases[] = {{-1.0, 0u}, {kNaNd, 0u}, {7.9, 7u}, {4294967294.0, 4294967294u}, {1e10, 4294967295u}};
    for (const auto& c : unsignedCases) EXPECT_EQ(glsurface::saturateToUint32(c.value), c.expected) << c.value;
    EXPECT_EQ(glsurface::saturateToInt32(std::int64_t{1} << 40), kMax);
    EXPECT_EQ(glsurface::saturateToInt32(12345), 12345);
    // The int64 value is clamped into the int bounds -3..9 without wrapping first.
    EXPECT_EQ(glsurface::clampTo(-(std::int64_t{1} << 40), -3, 9), -3);
    EXPECT_EQ(glsurface::clampTo(std::int64_t{1} << 40, -3, 9), 9);
    EXPECT_EQ(glsurface::clampTo(4, -3, 9), 4);
}

// A negative colour is none (no fill, no border, a white background); every
// other value is a colour, whatever its top byte holds.
TEST(Colour, HasColourUnlessNegative) {
    // 0x80102030 read as int32 is negative, so it is none despite its channel bytes, while
    // 0x01000000 is positive and so a colour.
    const struct {
        std::int32_t colour;
        bool has;
    } cases[] = {{0, true},        {0x00FFFFFF, true},  {0x7FFFFFFF, true}, {-1, false},
                 {kMin, false},    {static_cast<std::int32_t>(0x80102030u), false}, {0x01000000, true}};
    for (const auto& c : cases) EXPECT_EQ(glsurface::hasColour(c.colour), c.has) << std::hex << c.colour;
    // The static_assert requires hasColour to be usable at compile time.
    static_assert(!glsurface::hasColour(GLSURFACE_NO_COLOUR), "the writers' none is none");
}

TEST(Numeric, ColourChannelsIgnoreTheTopByte) {
    // The two values differ only in the top byte, one making the int32 positive and the other
    // negative. The channels come from the low three bytes: 0x10, 0x20 and 0x30 are 16, 32 and 48.
    const glsurface::Rgb a = glsurface::unpackColour(0x7F102030);
    const glsurface::Rgb b = glsurface::unpackColour(static_cast<std::int32_t>(0x80102030u));
    for (const glsurface::Rgb& c : {a, b}) {
        EXPECT_EQ(c.r, 16.0f / 255.0f);
        EXPECT_EQ(c.g, 32.0f / 255.0f);
        EXPECT_EQ(c.b, 48.0f / 255.0f);
    }
}

TEST(FloatArray, ExtendKeepsWhatWasWrittenAcrossGrowth) {
    FloatArray a;
    for (int i = 0; i < 1000; ++i) {
        // Each returned pointer is written at once, before the next extend call, and the checks
        // after the loop show the values survive while the array grows.
        float* p = a.extend(3);
        p[0] = float(i), p[1] = float(-i), p[2] = 0.5f;
    }
    // 1000 calls of 3 floats each.
    ASSERT_EQ(a.size(), 3000u);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(a[3 * i], float(i));
        ASSERT_EQ(a[3 * i + 1], float(-i));
    }
}

TEST(FloatArray, ClearAndTruncateKeepTheStorage) {
    FloatArray a;
    a.append({1, 2, 3, 4, 5, 6, 7, 8});
    a.extend(100);
    // Storage and capacity are recorded once the array holds 108 floats, 8 appended plus 100
    // extended.
    const float* storage = a.data();
    const std::size_t capacity = a.capacity();
    a.truncate(5);
    EXPECT_EQ(a.size(), 5u);
    EXPECT_EQ(a[4], 5.0f);
    a.truncate(50);  // never grows
    EXPECT_EQ(a.size(), 5u);
    a.clear();
    EXPECT_TRUE(a.empty());
    // Extending back to the recorded capacity must reuse the same storage, showing truncate and
    // clear released none of it.
    a.extend(capacity);
    EXPECT_EQ(a.data(), storage);
    EXPECT_EQ(a.capacity(), capacity);
}

}  // namespace
