/*
 * Keeps shaped texts across calls in a fixed array of slots, found through a map from a hash of
 * the text, with a memo by address in front so that a repeated lookup of the same bytes skips
 * hashing. lookup tries the memo, then the map (confirmed by sameKey), and only on a miss copies
 * the units, shapes them with fill and stores them in a free or least recently used slot.
 * cache.bytes tracks the capacities the kept entries hold. Texts estimated above a quarter of the
 * budget go into the single oversized entry. Every drop raises the eviction count, which
 * invalidates all memo records at once.
 */
#include "text/shaped_text.h"

#include <cstring>

#include "text/text_context.h"

namespace glsurface {

namespace {

template <typename T>
std::size_t heldBytes(const std::vector<T>& v) {
    // Capacity, not size, because that is the storage actually held; release brings it to zero.
    return v.capacity() * sizeof(T);
}

std::size_t entryBytes(const ShapedText& e) {
    return heldBytes(e.glyphs) + heldBytes(e.prefix) + heldBytes(e.cut) + heldBytes(e.units) + heldBytes(e.resolved);
}

template <typename T>
void release(std::vector<T>& v) {
    // Swapping with an empty vector frees the storage, which clear would keep.
    std::vector<T>().swap(v);
}

// A multiplicative hash of the units' bytes as the stream holds them
// (little-endian), eight at a time, and of the weight and length.
std::uint64_t hashUnits(const std::uint8_t* bytes, std::size_t size, bool bold) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    // The seed mixes in the length and the weight, so the same bytes in bold and regular hash
    // apart.
    std::uint64_t h = (static_cast<std::uint64_t>(size) << 1) | (bold ? 1u : 0u);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        h = (h ^ word) * kMultiplier;
        h ^= h >> 29;
    }
    std::uint64_t tail = 0;
    // The last 1 to 7 bytes are zero-padded; for 3 units (6 bytes) the loop is skipped and only
    // this tail is mixed.
    if (i < size) std::memcpy(&tail, bytes + i, size - i);
    h = (h ^ tail) * kMultiplier;
    return h ^ (h >> 32);
}

bool sameKey(const ShapedText& e, const std::uint8_t* bytes, std::uint32_t count, bool bold) {
    // The count of 0 check keeps memcmp away from a possibly null data pointer.
    return e.used && e.bold == bold && e.units.size() == count &&
           (count == 0 || std::memcmp(e.units.data(), bytes, std::size_t{count} * 2) == 0);
}

void dropEntry(ShapedTextCache& cache, std::uint32_t slot) {
    ShapedText& e = cache.entries[slot];
    auto found = cache.slotOf.find(e.hash);
    // The map may already hold this hash for another slot, so it is erased only when it points
    // here.
    if (found != cache.slotOf.end() && found->second == slot) cache.slotOf.erase(found);
    // Subtracted before the releases, since entryBytes reads the capacities they zero.
    cache.bytes -= entryBytes(e);
    release(e.glyphs);
    release(e.prefix);
    release(e.cut);
    release(e.units);
    release(e.resolved);
    e.resolvedFont = nullptr;
    e.used = false;
    // Any change here makes every memo record stale (see lookup).
    ++cache.evictions;
}

// A free slot, else the least recently used one.
std::uint32_t freeOrOldest(const ShapedTextCache& cache) {
    std::uint32_t victim = 0;
    for (std::uint32_t i = 0; i < cache.entries.size(); ++i) {
        const ShapedText& e = cache.entries[i];
        if (!e.used) return i;
        if (e.lastUse < cache.entries[victim].lastUse) victim = i;
    }
    return victim;
}

// The least recently used kept text other than `keep`; -1 when none.
std::int64_t oldestOther(const ShapedTextCache& cache, std::uint32_t keep) {
    std::int64_t victim = -1;
    for (std::uint32_t i = 0; i < cache.entries.size(); ++i) {
        const ShapedText& e = cache.entries[i];
        // Skipping `keep` stops the budget loop from dropping the entry it is about to return.
        if (!e.used || i == keep) continue;
        if (victim < 0 || e.lastUse < cache.entries[static_cast<std::size_t>(victim)].lastUse) victim = i;
    }
    return victim;
}

// Shapes into `e` and derives what the layout needs.
void fill(TextContext& text, ShapedText& e, bool bold, const std::uint16_t* units, std::uint32_t count) {
    ShapedTextCache& cache = text.shaping;
    ++cache.shapedCount;
    e.bold = bold;
    e.units.assign(units, units + count);
    e.resolved.clear();
    e.resolvedFont = nullptr;
    e.shaped = platform::shapeText(*text.platform, bold, units, count, cache.line);
    e.rightToLeft = e.shaped && cache.line.rightToLeft;
    e.glyphs.clear();
    // Sized count + 1 even when the text is unshaped, so the layout can always index [0, count].
    e.prefix.assign(std::size_t{count} + 1, 0.0f);
    e.cut.assign(std::size_t{count} + 1, 0);
    if (!e.shaped) return;
    e.glyphs.assign(cache.line.glyphs.begin(), cache.line.glyphs.end());
    e.resolved.reserve(e.glyphs.size());
    cache.unitAdvance.assign(count, 0.0f);
    for (ShapedGlyph& g : e.glyphs) {
        // For example, count 3 and cluster 7 become cluster 2.
        if (g.cluster >= count) g.cluster = count > 0 ? count - 1 : 0;  // an engine fault stays inside the text
        if (count == 0) continue;
        // All glyphs of a cluster add to its first unit; two glyphs of 0.3 and 0.2 at cluster 2
        // give unitAdvance[2] = 0.5.
        cache.unitAdvance[g.cluster] = cache.unitAdvance[g.cluster] + g.advance;
        e.cut[g.cluster] = 1;
    }
    e.cut[0] = 1;
    e.cut[count] = 1;
    // Advances 0.5, 0, 0.4 give prefix 0, 0.5, 0.5, 0.9.
    for (std::uint32_t i = 0; i < count; ++i) e.prefix[i + 1] = e.prefix[i] + cache.unitAdvance[i];
}

std::size_t memoIndex(const std::uint8_t* bytes) {
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(bytes));
    // Units are 2-byte aligned, so the lowest bit is dropped; the top 10 bits of the product pick
    // one of 1024 slots.
    return static_cast<std::size_t>(((address >> 1) * 0x9E3779B97F4A7C15ull) >> 54) % kShapedTextMemoSlots;
}

std::size_t expectedBytes(std::uint32_t count) {
    // An estimate per unit (a glyph, its cache pointer, prefix, cut and unit), plus a fixed 64.
    return std::size_t{count} * (sizeof(ShapedGlyph) + sizeof(const Glyph*) + sizeof(float) + 1 + 2) + 64;
}

const ShapedText& lookup(TextContext& text, bool bold, const std::uint8_t* bytes, std::uint32_t count) {
    ShapedTextCache& cache = text.shaping;
    if (cache.entries.empty()) {
        cache.entries.resize(kMaxShapedTexts);
        cache.slotOf.reserve(kMaxShapedTexts);
    }
    ShapedTextMemo& memo = cache.memo[memoIndex(bytes)];
    // The same address may hold other text now, so the key is still compared; any eviction since
    // the record invalidates it.
    if (memo.bytes == bytes && memo.evictions == cache.evictions && sameKey(cache.entries[memo.slot], bytes, count, bold)) {
        ShapedText& e = cache.entries[memo.slot];
        e.lastUse = ++cache.clock;
        return e;
    }
    const std::uint64_t hash = hashUnits(bytes, std::size_t{count} * 2, bold);
    auto found = cache.slotOf.find(hash);
    if (found != cache.slotOf.end() && sameKey(cache.entries[found->second], bytes, count, bold)) {
        ShapedText& e = cache.entries[found->second];
        e.lastUse = ++cache.clock;
        memo = ShapedTextMemo{bytes, found->second, cache.evictions};
        return e;
    }
    // A miss: the units in host order, for the engine.
    std::vector<std::uint16_t>& missUnits = cache.missUnits;
    // One spare unit keeps data() non-null for an empty text.
    if (missUnits.size() < std::size_t{count} + 1) missUnits.resize(std::size_t{count} + 1);
    if (count > 0) std::memcpy(missUnits.data(), bytes, std::size_t{count} * 2);
    const std::uint16_t* units = missUnits.data();
    if (expectedBytes(count) > kShapedTextBytes / 4) {
        // The next oversized text overwrites this one.
        fill(text, cache.oversized, bold, units, count);
        return cache.oversized;
    }
    // Same hash, different text: the old entry goes so that each hash maps to one slot.
    if (found != cache.slotOf.end()) dropEntry(cache, found->second);  // same hash, other text
    const std::uint32_t slot = freeOrOldest(cache);
    if (cache.entries[slot].used) dropEntry(cache, slot);
    ShapedText& e = cache.entries[slot];
    fill(text, e, bold, units, count);
    e.hash = hash;
    e.used = true;
    e.lastUse = ++cache.clock;
    // Counted after fill, once the vectors have their final capacities.
    cache.bytes += entryBytes(e);
    cache.slotOf[hash] = slot;
    while (cache.bytes > kShapedTextBytes) {
        const std::int64_t victim = oldestOther(cache, slot);
        if (victim < 0) break;
        dropEntry(cache, static_cast<std::uint32_t>(victim));
    }
    // Rewritten after the drops so that the record carries the current eviction count.
    cache.memo[memoIndex(bytes)] = ShapedTextMemo{bytes, slot, cache.evictions};
    return e;
}

}  // namespace

// Units are compared and hashed as the stream's little-endian bytes, which
// are the host's own units on the hosts we build for.
const ShapedText& shapeUnits(TextContext& text, bool bold, const std::uint16_t* units, std::uint32_t count) {
    return lookup(text, bold, reinterpret_cast<const std::uint8_t*>(units), count);
}

const ShapedText& shapeRun(TextContext& text, bool bold, const TextRun& run) {
    return lookup(text, bold, run.bytes, run.count);
}

std::size_t shapedTextBytes(const TextContext& text) {
    const ShapedTextCache& c = text.shaping;
    return c.bytes + entryBytes(c.oversized) + heldBytes(c.line.glyphs) + heldBytes(c.unitAdvance) + heldBytes(c.missUnits) +
           heldBytes(c.entries) + c.slotOf.size() * (sizeof(std::uint64_t) + sizeof(std::uint32_t) + 16);
}

}  // namespace glsurface
