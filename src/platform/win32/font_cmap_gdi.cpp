// Reads the 32-bit character map subtable (format 12: groups of consecutive
// code points mapped to consecutive glyphs) of the selected font. Every read
// of the table is bounds-checked: the bytes come from whatever font file is
// installed.
#include "platform/win32/font_cmap_gdi.h"

#include <algorithm>
#include <iterator>

namespace glsurface::win32 {

namespace {

// "cmap" as GDI's table tag: the four bytes in file order, read little-endian.
constexpr DWORD kCmapTag = 0x70616D63;

struct Bytes {
    const std::uint8_t* data;
    std::size_t size;

    bool u16(std::size_t at, std::uint32_t& value) const {
        if (at > size || size - at < 2) return false;
        value = (std::uint32_t{data[at]} << 8) | data[at + 1];
        return true;
    }
    bool u32(std::size_t at, std::uint32_t& value) const {
        if (at > size || size - at < 4) return false;
        value = (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
                (std::uint32_t{data[at + 2]} << 8) | data[at + 3];
        return true;
    }
};

// The offset of the format 12 subtable for Unicode's full repertoire
// (Windows platform, encoding 10, or Unicode platform, encodings 4 and 6), or 0.
std::size_t fullRepertoireSubtable(const Bytes& cmap) {
    std::uint32_t tables = 0;
    if (!cmap.u16(2, tables)) return 0;
    for (std::uint32_t t = 0; t < tables; ++t) {
        const std::size_t record = 4 + std::size_t{8} * t;
        std::uint32_t platformId = 0, encodingId = 0, offset = 0, format = 0;
        if (!cmap.u16(record, platformId) || !cmap.u16(record + 2, encodingId) || !cmap.u32(record + 4, offset)) {
            return 0;
        }
        const bool full = (platformId == 3 && encodingId == 10) || (platformId == 0 && (encodingId == 4 || encodingId == 6));
        if (full && cmap.u16(offset, format) && format == 12) return offset;
    }
    return 0;
}

}  // namespace

std::vector<CodePointRange> supplementaryRanges(HDC dc) {
    const DWORD size = GetFontData(dc, kCmapTag, 0, nullptr, 0);
    if (size == GDI_ERROR || size < 4) return {};
    std::vector<std::uint8_t> table(size);
    if (GetFontData(dc, kCmapTag, 0, table.data(), size) != size) return {};
    return supplementaryRangesOfTable(table.data(), table.size());
}

std::vector<CodePointRange> supplementaryRangesOfTable(const std::uint8_t* data, std::size_t size) {
    std::vector<CodePointRange> ranges;
    if (!data) return ranges;
    const Bytes cmap{data, size};
    const std::size_t subtable = fullRepertoireSubtable(cmap);
    std::uint32_t groups = 0;
    if (subtable == 0 || !cmap.u32(subtable + 12, groups)) return ranges;
    for (std::uint32_t g = 0; g < groups; ++g) {
        const std::size_t at = subtable + 16 + std::size_t{12} * g;
        std::uint32_t first = 0, last = 0, glyph = 0;
        if (!cmap.u32(at, first) || !cmap.u32(at + 4, last) || !cmap.u32(at + 8, glyph)) break;
        if (last < 0x10000 || last < first || first > 0x10FFFF) continue;
        last = std::min<std::uint32_t>(last, 0x10FFFF);
        if (glyph == 0) ++first;  // its first code point maps to the missing glyph
        first = std::max<std::uint32_t>(first, 0x10000);
        if (first > last) continue;
        ranges.push_back({first, last - first + 1});
    }
    // Groups should come sorted and apart; those of a careless font are sorted
    // and merged, so that a lookup needs to look at one range.
    std::sort(ranges.begin(), ranges.end(),
              [](const CodePointRange& a, const CodePointRange& b) { return a.first < b.first; });
    std::size_t kept = 0;
    for (const CodePointRange& r : ranges) {
        if (kept > 0 && r.first <= ranges[kept - 1].first + ranges[kept - 1].count) {
            CodePointRange& last = ranges[kept - 1];
            last.count = std::max(last.count, r.first + r.count - last.first);
        } else {
            ranges[kept++] = r;
        }
    }
    ranges.resize(kept);
    return ranges;
}

bool inRanges(const std::vector<CodePointRange>& ranges, std::uint32_t codePoint) {
    const auto after = std::upper_bound(ranges.begin(), ranges.end(), codePoint,
                                        [](std::uint32_t c, const CodePointRange& r) { return c < r.first; });
    return after != ranges.begin() && codePoint - std::prev(after)->first < std::prev(after)->count;
}

}  // namespace glsurface::win32
