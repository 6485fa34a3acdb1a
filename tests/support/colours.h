// Colours the pixel tests draw with and compare, and how they print them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace glsurface::test {

// PackedColor values (0xRRGGBB); `using namespace glsurface::test::colours`.
namespace colours {
constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0xFF0000, kGreen = 0x00FF00,
                        kBlue = 0x0000FF, kYellow = 0xFFFF00;
}  // namespace colours

// One channel of 0xRRGGBB: 16 red, 8 green, 0 blue.
inline int channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFFu); }

// The largest difference of a channel between two colours.
inline int channelDistance(std::uint32_t a, std::uint32_t b) {
    int largest = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = channel(a, shift) - channel(b, shift);
        largest = d > largest ? d : -d > largest ? -d : largest;
    }
    return largest;
}

// "1A2B3C": a colour as the messages print it.
inline std::string hex6(std::uint32_t rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", rgb & 0xFFFFFFu);
    return text;
}

}  // namespace glsurface::test
