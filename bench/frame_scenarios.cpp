/*
 * Builds the two frames of each benchmark scenario from the example table frame. The first stream
 * is always the unscrolled table. The second is a copy, a copy with one byte edited, or a table
 * rebuilt with one row scrolled. For the full-redraw case only the second background differs.
 */
#include "frame_scenarios.h"

#include "examples/table_frame.h"
#include "glsurface/stream_writer.hpp"
#include "stream/stream_reader.h"

namespace glsurface::bench {

namespace {

std::vector<std::uint8_t> tableFrame(std::int32_t width, std::int32_t height, int scrollRow) {
    StreamWriter w;
    examples::buildTableFrame(w, width, height, scrollRow);
    return std::vector<std::uint8_t>(w.data(), w.data() + w.size());
}

// The frame with the last digit of one order number (first column of the
// middle data row) changed: a digit has the width of any other, so the cell
// keeps its layout and only its text differs.
std::vector<std::uint8_t> withOneCellChanged(std::vector<std::uint8_t> stream, std::int32_t width,
                                             std::int32_t height) {
    // The target is the TextBox at index row * columns in stream order. With shape.rows 21 and 6
    // columns, row is 10 and wanted is 60.
    const examples::TableShape shape = examples::tableShape(width, height);
    const int row = shape.rows / 2;  // 0 is the header
    const std::size_t wanted = static_cast<std::size_t>(row) * static_cast<std::size_t>(shape.columns);
    StreamReader reader(stream.data(), stream.size());
    Record record;
    std::size_t textBoxes = 0;
    while (reader.next(record)) {
        // Skips to the wanted record. Empty text, or a last unit that is not a digit, leaves the
        // stream unchanged.
        if (record.opcode != Opcode::TextBox || textBoxes++ != wanted || record.textBox.text.count == 0) continue;
        const TextRun& text = record.textBox.text;
        // text.bytes points into stream, so its distance from the start plus the unit size times
        // (count - 1) gives the offset of the last unit.
        const std::size_t at = static_cast<std::size_t>(text.bytes - stream.data()) +
                               std::size_t{GLSURFACE_UNIT_SIZE} * (text.count - 1u);
        const std::uint16_t unit = text.at(text.count - 1u);
        // Digits roll over, so '7' becomes '8' and '9' becomes '0'. The text's length never
        // changes, and only the byte at at is written.
        if (unit >= u'0' && unit <= u'9') stream[at] = static_cast<std::uint8_t>(unit == u'9' ? u'0' : unit + 1);
        break;
    }
    return stream;
}

}  // namespace

const char* scenarioName(Scenario scenario) {
    switch (scenario) {
        case Scenario::FullRedraw: return "full redraw";
        case Scenario::Identical: return "identical frame";
        case Scenario::OneCell: return "one changed cell";
        case Scenario::Scroll: return "scroll by one row";
    }
    // Returned for a value outside the enum.
    return "";
}

FramePair makeScenario(Scenario scenario, std::int32_t width, std::int32_t height) {
    FramePair pair;
    pair.stream[0] = tableFrame(width, height, 0);
    switch (scenario) {
        case Scenario::FullRedraw:
            pair.stream[1] = pair.stream[0];
            // The stream stays the same and only the background differs from background[0].
            pair.background[1] = 0xFEFEFE;
            break;
        case Scenario::Identical: pair.stream[1] = pair.stream[0]; break;
        case Scenario::OneCell: pair.stream[1] = withOneCellChanged(pair.stream[0], width, height); break;
        case Scenario::Scroll: pair.stream[1] = tableFrame(width, height, 1); break;
    }
    return pair;
}

}  // namespace glsurface::bench
