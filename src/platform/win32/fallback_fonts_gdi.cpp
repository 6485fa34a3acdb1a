// The fallback candidates and their character ranges (GetFontUnicodeRanges),
// read on a device context of the scan's own. The decisions live in one flat
// table, two bytes per UTF-16 code unit (128 KiB); those for code points
// beyond U+FFFF in a small direct-mapped table (recomputed when pushed out).
#include "platform/win32/fallback_fonts_gdi.h"

#include "platform/win32/font_cmap_gdi.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

namespace glsurface::win32 {

namespace {

constexpr std::uint32_t kCodeUnits = 0x10000;
// Table values: not decided yet, no font has it, else the candidate index + 2.
constexpr std::uint16_t kUndecided = 0;
constexpr std::uint16_t kNone = 1;
constexpr std::size_t kMaxCandidates = 0xFFFF - 2;

struct Range {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

struct Candidate {
    std::wstring face;
    std::vector<Range> ranges;  // ascending, as GDI reports them
    bool supplementaryRead = false;
    std::vector<CodePointRange> supplementary;  // beyond U+FFFF, read on first need
};

// Decisions for code points beyond U+FFFF, direct-mapped by the code point.
constexpr std::size_t kSupplementarySlots = 1024;

struct SupplementaryChoice {
    std::uint32_t codePoint = 0;  // 0: slot empty
    std::uint16_t choice = kUndecided;
};

struct FallbackFonts {
    bool made = false;
    double scanSeconds = 0.0;
    std::vector<Candidate> candidates;
    std::unique_ptr<std::uint16_t[]> choice;  // per code unit; null when the scan could not be made
    SupplementaryChoice supplementaryChoice[kSupplementarySlots];
};

bool sameName(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(x) == std::towlower(y);
           });
}

void addName(std::vector<std::wstring>& names, const std::wstring& name) {
    if (name.empty() || name[0] == L'@') return;  // '@': the vertical-writing twin of a family
    for (const std::wstring& n : names) {
        if (sameName(n, name)) return;
    }
    names.push_back(name);
}

// The face names of the registry's links for "Segoe UI": each entry is
// "FILE.TTF,Face Name[,scaling]"; an entry without a face name is skipped.
void addLinkedFaces(std::vector<std::wstring>& names) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink", 0,
                      KEY_READ, &key) != ERROR_SUCCESS) {
        return;
    }
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(key, L"Segoe UI", nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
        type == REG_MULTI_SZ && bytes > 0) {
        std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 2, L'\0');
        if (RegQueryValueExW(key, L"Segoe UI", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &bytes) ==
            ERROR_SUCCESS) {
            for (const wchar_t* entry = data.data(); *entry; entry += std::wcslen(entry) + 1) {
                const std::wstring line(entry);
                const std::size_t comma = line.find(L',');
                if (comma == std::wstring::npos) continue;
                addName(names, line.substr(comma + 1, line.find(L',', comma + 1) - comma - 1));
            }
        }
    }
    RegCloseKey(key);
}

int CALLBACK addFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM names) {
    if (!(type & RASTER_FONTTYPE)) addName(*reinterpret_cast<std::vector<std::wstring>*>(names), font->lfFaceName);
    return 1;
}

HFONT scanFont(const std::wstring& face) {
    return CreateFontW(-32, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_TT_PRECIS,
                       CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

// Whether the font selected into `dc` is `face` itself (GDI gives another face
// for the name of one that is not installed).
bool isFace(HDC dc, const std::wstring& face) {
    wchar_t given[LF_FACESIZE] = {};
    return GetTextFaceW(dc, LF_FACESIZE, given) > 0 && sameName(given, face);
}

// The character ranges of `face`; empty when GDI gives another face for the
// name (the face is not installed) or cannot tell.
std::vector<Range> rangesOf(HDC dc, const std::wstring& face) {
    std::vector<Range> ranges;
    const HFONT font = scanFont(face);
    if (!font) return ranges;
    const HGDIOBJ previous = SelectObject(dc, font);
    const DWORD size = isFace(dc, face) ? GetFontUnicodeRanges(dc, nullptr) : 0;
    if (size >= sizeof(GLYPHSET)) {
        std::vector<std::uint8_t> storage(size);
        auto* set = reinterpret_cast<GLYPHSET*>(storage.data());
        if (GetFontUnicodeRanges(dc, set) == size) {
            for (DWORD i = 0; i < set->cRanges; ++i) ranges.push_back({set->ranges[i].wcLow, set->ranges[i].cGlyphs});
        }
    }
    SelectObject(dc, previous);
    DeleteObject(font);
    return ranges;
}

// Made whole or not at all. A failed scan is kept (the installed fonts are
// taken as fixed while we run); memory running out leaves it to the next call.
void scan(FallbackFonts& fonts) {
    fonts.made = true;
    const auto start = std::chrono::steady_clock::now();
    const HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return;
    FallbackFonts made;
    try {
        std::vector<std::wstring> names;
        addLinkedFaces(names);
        LOGFONTW all{};
        all.lfCharSet = DEFAULT_CHARSET;
        EnumFontFamiliesExW(dc, &all, addFamily, reinterpret_cast<LPARAM>(&names), 0);
        for (const std::wstring& name : names) {
            if (made.candidates.size() >= kMaxCandidates) break;
            std::vector<Range> ranges = rangesOf(dc, name);
            if (!ranges.empty()) made.candidates.push_back({name, std::move(ranges), false, {}});
        }
        made.choice.reset(new std::uint16_t[kCodeUnits]());
    } catch (...) {
        DeleteDC(dc);
        fonts.made = false;
        throw;
    }
    DeleteDC(dc);
    made.made = true;
    made.scanSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fonts = std::move(made);
}

FallbackFonts& stored() {
    static FallbackFonts fonts;
    return fonts;
}

bool has(const Candidate& candidate, std::uint32_t codeUnit) {
    const auto after = std::upper_bound(candidate.ranges.begin(), candidate.ranges.end(), codeUnit,
                                        [](std::uint32_t c, const Range& r) { return c < r.first; });
    return after != candidate.ranges.begin() && codeUnit - std::prev(after)->first < std::prev(after)->count;
}

// Reads the candidate's code points beyond U+FFFF on its first need; a
// candidate whose character map cannot be read has none.
bool hasSupplementary(Candidate& candidate, std::uint32_t codePoint) {
    if (!candidate.supplementaryRead) {
        candidate.supplementaryRead = true;
        const HDC dc = CreateCompatibleDC(nullptr);
        const HFONT font = dc ? scanFont(candidate.face) : nullptr;
        if (font) {
            const HGDIOBJ previous = SelectObject(dc, font);
            if (isFace(dc, candidate.face)) candidate.supplementary = supplementaryRanges(dc);
            SelectObject(dc, previous);
            DeleteObject(font);
        }
        if (dc) DeleteDC(dc);
    }
    return inRanges(candidate.supplementary, codePoint);
}

std::uint16_t decide(FallbackFonts& fonts, std::uint32_t codePoint) {
    for (std::size_t i = 0; i < fonts.candidates.size(); ++i) {
        Candidate& candidate = fonts.candidates[i];
        if (codePoint < kCodeUnits ? has(candidate, codePoint) : hasSupplementary(candidate, codePoint)) {
            return static_cast<std::uint16_t>(i + 2);
        }
    }
    return kNone;
}

// The table value for `codePoint`: kNone, or the candidate index + 2.
std::uint16_t choiceFor(std::uint32_t codePoint) {
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return kNone;
    FallbackFonts& fonts = stored();
    if (!fonts.made) scan(fonts);
    if (!fonts.choice) return kNone;
    if (codePoint < kCodeUnits) {
        std::uint16_t& choice = fonts.choice[codePoint];
        if (choice == kUndecided) choice = decide(fonts, codePoint);
        return choice;
    }
    SupplementaryChoice& slot = fonts.supplementaryChoice[codePoint % kSupplementarySlots];
    if (slot.codePoint != codePoint || slot.choice == kUndecided) slot = {codePoint, decide(fonts, codePoint)};
    return slot.choice;
}

}  // namespace

const wchar_t* fallbackFaceName(std::uint32_t codeUnit) {
    return codeUnit < kCodeUnits ? fallbackFaceNameOf(fallbackFaceNumber(codeUnit)) : nullptr;
}

std::uint16_t fallbackFaceNumber(std::uint32_t codePoint) {
    const std::uint16_t choice = choiceFor(codePoint);
    return choice == kNone ? 0 : static_cast<std::uint16_t>(choice - 1u);
}

const wchar_t* fallbackFaceNameOf(std::uint16_t number) {
    const FallbackFonts& fonts = stored();
    if (number == 0 || number > fonts.candidates.size()) return nullptr;
    return fonts.candidates[number - 1u].face.c_str();
}

double fallbackScanSeconds() { return stored().scanSeconds; }

}  // namespace glsurface::win32
