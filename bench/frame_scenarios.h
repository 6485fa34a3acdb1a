// The frames the benchmark draws one after the other, as a host would send
// them: a scenario is two streams (and backgrounds) drawn in turn, so that
// what changes from one frame to the next is what the scenario says.
//   FullRedraw  the table frame with the background switched between two
//               whites each frame: the table covers every pixel, so no pixel
//               changes, but the drawing state does and everything is drawn
//   Identical   the same table frame again and again
//   OneCell     one cell's text (an order number's last digit) changes
//   Scroll      the table scrolled by one row and back: every row changes
#pragma once

#include <cstdint>
#include <vector>

namespace glsurface::bench {

enum class Scenario { FullRedraw, Identical, OneCell, Scroll };
constexpr Scenario kScenarios[] = {Scenario::FullRedraw, Scenario::Identical, Scenario::OneCell, Scenario::Scroll};
constexpr int kScenarioCount = 4;

const char* scenarioName(Scenario scenario);

struct FramePair {
    std::vector<std::uint8_t> stream[2];
    std::int32_t background[2] = {0xFFFFFF, 0xFFFFFF};
    std::uint64_t length(int i) const { return static_cast<std::uint64_t>(stream[i].size()); }
};

FramePair makeScenario(Scenario scenario, std::int32_t width, std::int32_t height);

}  // namespace glsurface::bench
