#include "frame/frame_damage.h"

#include <cmath>
#include <cstring>

namespace glsurface {

std::uint64_t hashBytes(const std::uint8_t* bytes, std::size_t count) {
    std::uint64_t h = mixBits(count ^ 0x9E3779B97F4A7C15ull);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        h = mixBits(h ^ word);
    }
    if (i < count) {
        // The last eight bytes (overlapping some already mixed; the count
        // is in the hash), or the few there are: no variable-length copy.
        std::uint64_t word = 0;
        if (count >= 8) {
            std::memcpy(&word, bytes + count - 8, 8);
        } else {
            for (std::size_t k = 0; k < count; ++k) word |= static_cast<std::uint64_t>(bytes[k]) << (8 * k);
        }
        h = mixBits(h ^ word ^ 0xA5A5A5A5A5A5A5A5ull);
    }
    return h;
}

void startBandSignatures(FrameDamage& damage, std::int32_t height) {
    const std::size_t bands = static_cast<std::size_t>((height + kDamageBandRows - 1) / kDamageBandRows);
    // Allocates only when the height changes.
    damage.next.assign(bands, 0u);
    damage.lastInterval.assign(bands, 0u);
    damage.interval = 0;
    damage.recordBands.clear();  // keeps its storage
}

void addRecordToBands(FrameDamage& damage, std::uint64_t recordHash, bool flushes, bool touches, float top,
                      float bottom) {
    if (flushes) ++damage.interval;
    const std::int64_t bands = static_cast<std::int64_t>(damage.next.size());
    std::int64_t first = 0, last = bands - 1;
    if (!std::isnan(top) && !std::isnan(bottom)) {
        // Rows from the top of band 0 to the bottom of the last band; a row
        // inside them truncates to its band's rows (no library floor).
        const double low = top < bottom ? top : bottom, high = top < bottom ? bottom : top;
        const double end = static_cast<double>(bands) * kDamageBandRows;
        if (high < 0.0 || low >= end) touches = false;  // outside the frame: no pixel
        if (low > 0.0 && low < end) first = static_cast<std::int64_t>(low) / kDamageBandRows;
        if (high >= 0.0 && high < end) last = static_cast<std::int64_t>(high) / kDamageBandRows;
    }
    if (!touches || bands == 0) {
        first = 1;
        last = 0;
    }
    damage.recordBands.push_back(static_cast<std::int32_t>(first));
    damage.recordBands.push_back(static_cast<std::int32_t>(last));
    const std::uint32_t mark = damage.interval + 1;
    for (std::int64_t b = first; b <= last; ++b) {
        const std::size_t i = static_cast<std::size_t>(b);
        // Whether a flush came between this record and the band's one before.
        const std::uint64_t afterFlush = damage.lastInterval[i] != mark ? 0xD6E8FEB86659FD93ull : 0u;
        damage.lastInterval[i] = mark;
        damage.next[i] = mixBits(damage.next[i] ^ (recordHash + afterFlush));
    }
}

RowRuns damagedRows(FrameDamage& damage, std::int32_t width, std::int32_t height, std::uint64_t state, bool all) {
    const std::size_t bands = damage.next.size();
    if (!damage.valid || damage.keptState != state || damage.kept.size() != bands) all = true;
    RowRuns runs;
    for (std::size_t b = 0; b < bands; ++b) {
        if (!all && damage.next[b] == damage.kept[b]) continue;
        const std::int64_t top = static_cast<std::int64_t>(b) * kDamageBandRows;
        const std::int64_t bottom = top + kDamageBandRows;
        runs.add(width, static_cast<std::int32_t>(top), bottom < height ? bottom : height);
    }
    damage.kept.swap(damage.next);
    damage.keptState = state;
    return runs;
}

void noteDrawnRows(FrameDamage& damage, const RowRuns& rows, std::int32_t height) {
    damage.lastRuns = rows;
    damage.lastRows = rows.span();
    const std::size_t bands = static_cast<std::size_t>((height + kDamageBandRows - 1) / kDamageBandRows);
    damage.drawnBefore.assign(bands + 1, 0);  // allocates only when the height changes
    for (std::size_t b = 0; b < bands; ++b) {
        const std::int32_t top = static_cast<std::int32_t>(b) * kDamageBandRows;
        bool drawn = false;
        for (int i = 0; i < rows.count && !drawn; ++i)
            drawn = rows.runs[i].top < top + kDamageBandRows && rows.runs[i].bottom() > top;
        damage.drawnBefore[b + 1] = damage.drawnBefore[b] + (drawn ? 1 : 0);
    }
}

}  // namespace glsurface
