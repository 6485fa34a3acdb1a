// Fallback fonts from fontconfig's sorted list. The decisions live in one
// flat table per weight, two bytes per UTF-16 code unit (128 KiB), made at
// the first code unit the face lacks; code points beyond 16 bits (shaped
// text only) in a small bounded map per weight.
#include "platform/x11/fallback_fonts.h"

#include <chrono>
#include <memory>
#include <unordered_map>
#include <vector>

namespace glsurface::x11 {

namespace {

constexpr std::uint32_t kCodeUnits = 0x10000;
// Table values: not decided yet, no font has it, else the list index + 2.
constexpr std::uint16_t kUndecided = 0;
constexpr std::uint16_t kNone = 1;
constexpr std::size_t kMaxListed = 0xFFFF - 2;
// Decisions kept for code points beyond 16 bits; past this many the map is
// emptied and decisions are made again as they come.
constexpr std::size_t kMaxWideDecisions = 4096;
constexpr std::uint32_t kLastCodePoint = 0x10FFFF;

struct FallbackList {
    bool made = false;
    double sortSeconds = 0.0;
    FcFontSet* set = nullptr;          // fontconfig's answer, kept for the character sets
    std::vector<FontFile> files;       // outline fonts of the answer, in its order
    std::vector<FcCharSet*> charsets;  // files[i]'s characters (owned by `set`)
    std::unique_ptr<std::uint16_t[]> choice;  // per code unit; null when the list could not be made
    std::unordered_map<std::uint32_t, std::uint16_t> wide;  // beyond 16 bits, same values
};

bool isOutline(const FcPattern* font) {
    FcBool outline = FcFalse;
    return FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && outline;
}

// Sorts the fonts against the face's pattern, trimmed to those that add
// characters to the ones before them (the others could never be chosen).
// Made whole or not at all. A failed sort is kept (the installed fonts do
// not change while we run); memory running out leaves it to the next call.
void makeList(FallbackList& list, bool bold) {
    list.made = true;
    FallbackList made;
    made.made = true;
    FcPattern* pattern = segoeUiPattern(bold);
    if (!pattern) return;
    const auto start = std::chrono::steady_clock::now();
    FcResult result = FcResultNoMatch;
    made.set = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    made.sortSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    FcPatternDestroy(pattern);
    if (!made.set) return;
    try {
        for (int i = 0; i < made.set->nfont && made.files.size() < kMaxListed; ++i) {
            const FcPattern* font = made.set->fonts[i];
            FcCharSet* charset = nullptr;
            if (!isOutline(font) || FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch) continue;
            FontFile file = fontFileOf(font);
            if (!file.found) continue;
            made.files.push_back(std::move(file));
            made.charsets.push_back(charset);
        }
        made.choice.reset(new std::uint16_t[kCodeUnits]());
    } catch (...) {
        FcFontSetDestroy(made.set);
        list.made = false;
        throw;
    }
    list = std::move(made);
}

FallbackList& storedList(bool bold) {
    static FallbackList lists[2];
    return lists[bold ? 1 : 0];
}

FallbackList& listOf(bool bold) {
    FallbackList& list = storedList(bold);
    if (!list.made) makeList(list, bold);
    return list;
}

std::uint16_t decide(const FallbackList& list, std::uint32_t codeUnit) {
    for (std::size_t i = 0; i < list.charsets.size(); ++i) {
        if (FcCharSetHasChar(list.charsets[i], codeUnit)) return static_cast<std::uint16_t>(i + 2);
    }
    return kNone;
}

}  // namespace

std::int32_t fallbackIndex(bool bold, std::uint32_t codePoint) {
    if (codePoint > kLastCodePoint || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return -1;
    FallbackList& list = listOf(bold);
    if (!list.choice) return -1;
    std::uint16_t choice = kUndecided;
    if (codePoint < kCodeUnits) {
        std::uint16_t& slot = list.choice[codePoint];
        if (slot == kUndecided) slot = decide(list, codePoint);
        choice = slot;
    } else {
        const auto found = list.wide.find(codePoint);
        if (found != list.wide.end()) {
            choice = found->second;
        } else {
            choice = decide(list, codePoint);
            if (list.wide.size() >= kMaxWideDecisions) list.wide.clear();
            list.wide.emplace(codePoint, choice);
        }
    }
    return choice == kNone ? -1 : static_cast<std::int32_t>(choice - 2u);
}

const FontFile* fallbackFileAt(bool bold, std::int32_t index) {
    const FallbackList& list = storedList(bold);
    if (index < 0 || static_cast<std::size_t>(index) >= list.files.size()) return nullptr;
    return &list.files[static_cast<std::size_t>(index)];
}

const FontFile* fallbackFile(bool bold, std::uint32_t codeUnit) {
    if (codeUnit >= kCodeUnits) return nullptr;
    return fallbackFileAt(bold, fallbackIndex(bold, codeUnit));
}

double fallbackSortSeconds(bool bold) { return storedList(bold).sortSeconds; }

}  // namespace glsurface::x11
