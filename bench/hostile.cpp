// glsurface-hostile: time and memory of streams written to make the library
// work hard, each drawn frame after frame on one offscreen surface.
//
//   glsurface-hostile [--frames N] [--only NAME] [--max-seconds S]
//
// Prints one row per stream: its size, the frames drawn, the first and the
// mean frame time, atlas wipes per frame, fonts in the table, the process's
// peak resident memory while drawing it, and how much the resident memory
// grew from the second frame to the last. A stream stops early when its
// frames have taken more than --max-seconds in all (default 60).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "frame/surface.h"
#include "glsurface/stream_writer.hpp"
#include "render/batches.h"
#include "tools/cli_args.h"

namespace {

using glsurface::StreamWriter;

struct Options {
    int frames = 10;
    std::string only;
    double maxSeconds = 60;
};

// Resident memory now and at its peak, in bytes (/proc/self/status).
long long statusBytes(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long long kb = -1;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, field, n) == 0) kb = std::atoll(line + n + 1);
    }
    std::fclose(f);
    return kb * 1024;
}

// Starts a new peak: the kernel sets the peak back to the current size.
void resetPeak() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

struct Scenario {
    const char* name;
    // The stream of frame `frame` (a stream may change from frame to frame).
    std::function<StreamWriter(int frame)> write;
};

std::u16string repeated(const std::u16string& unit, std::size_t times) {
    std::u16string s;
    for (std::size_t i = 0; i < times; ++i) s += unit;
    return s;
}

// `length` units of words in Arabic, Hebrew, Devanagari, Latin with
// combining accents, digits and characters beyond 16 bits (as surrogate
// pairs, never cut in half), different for every seed.
std::u16string mixedScripts(std::uint32_t seed, std::size_t length) {
    static const char16_t* const kPieces[] = {u"\u0645\u0631\u062D\u0628\u0627", u"\u05E9\u05DC\u05D5\u05DD",
                                              u"\u0915\u094D\u0937\u093F", u"e\u0301a\u0300", u"123",
                                              u"\U0001D400\U0001D401", u"Wa", u"\u0644\u0627"};
    std::u16string text;
    std::uint32_t state = seed * 2654435761u + 1u;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    text += static_cast<char16_t>(0x4E00 + seed % 20000);  // makes every seed's text its own
    while (text.size() < length) {
        text += kPieces[(next() >> 24) % 8];
        text += u' ';
    }
    text.resize(length);
    if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.back() = u'x';
    return text;
}

std::vector<Scenario> scenarios() {
    std::vector<Scenario> list;
    list.push_back({"sizes-X: 31,000 clipped texts, new sizes every frame", [](int frame) {
                        StreamWriter w;
                        for (int i = 0; i < 31000; ++i) {
                            const float size = 300000.0f + static_cast<float>(frame) * 31000.0f + static_cast<float>(i);
                            w.clippedText(0, 0, 100, 20, 0, 0xFFFFFF, size, 0, u"");
                        }
                        return w;
                    }});
    list.push_back({"sizes-T: 35,000 box texts, new sizes every frame", [](int frame) {
                        StreamWriter w;
                        for (int i = 0; i < 35000; ++i) {
                            const float size = 300000.0f + static_cast<float>(frame) * 35000.0f + static_cast<float>(i);
                            w.textBox(0, 0, 100, 20, 0xFFFFFF, size, 0, u"");
                        }
                        return w;
                    }});
    list.push_back({"thrash-T: \"WM\" x500 at 900 px", [](int) {
                        StreamWriter w;
                        w.textBox(0, 0, 1000, 700, 0xFFFFFF, 900.0f, 0, repeated(u"WM", 500));
                        return w;
                    }});
    list.push_back({"thrash-X: \"WM\" x500 at 900 px", [](int) {
                        StreamWriter w;
                        w.clippedText(0, 0, 1000, 700, 0, 0xFFFFFF, 900.0f, 0, repeated(u"WM", 500));
                        return w;
                    }});
    list.push_back({"huge-T: \"WM\" x500 at 5000 px", [](int) {
                        StreamWriter w;
                        w.textBox(0, 0, 1000, 700, 0xFFFFFF, 5000.0f, 0, repeated(u"WM", 500));
                        return w;
                    }});
    list.push_back({"long-T: \"WM\" x32767 at 900 px (65,534 units)", [](int) {
                        StreamWriter w;
                        w.textBox(0, 0, 1000, 700, 0xFFFFFF, 900.0f, 0, repeated(u"WM", 32767));
                        return w;
                    }});
    list.push_back({"big-40: 40 distinct glyphs at 300 px, 10 rows", [](int) {
                        StreamWriter w;
                        const std::u16string letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
                        for (int row = 0; row < 10; ++row) {
                            for (int i = 0; i < 40; ++i) {
                                w.rectangle(static_cast<float>(i * 48), static_cast<float>(row * 100), 48, 100,
                                            0x202020 + i);
                                w.textBox(static_cast<float>(i * 48), static_cast<float>(row * 100), 48, 100, 0xFFFFFF,
                                          300.0f, glsurface::kTextCentred, letters.substr(static_cast<std::size_t>(i), 1));
                            }
                        }
                        return w;
                    }});
    list.push_back({"distinct-1MB: 8 box texts of 65,535 distinct units", [](int) {
                        std::u16string units(65535, u'\0');
                        for (std::size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(i + 1);
                        StreamWriter w;
                        for (int i = 0; i < 8; ++i) {
                            w.textBox(0, static_cast<float>(i * 20), 2000, 20, 0xFFFFFF, 13.0f + static_cast<float>(i), 0,
                                      units);
                        }
                        return w;
                    }});
    list.push_back({"cjk-500: 500 distinct Han characters at 16 px", [](int) {
                        // From the fallback font on a face without Han: the first
                        // frame opens it and renders them, later frames hit the caches.
                        StreamWriter w;
                        for (int row = 0; row < 10; ++row) {
                            std::u16string units(50, u'\0');
                            for (int i = 0; i < 50; ++i) {
                                units[static_cast<std::size_t>(i)] = static_cast<char16_t>(0x4E00 + row * 50 + i);
                            }
                            w.textBox(0, static_cast<float>(row * 24), 1000, 24, 0xFFFFFF, 16.0f, 0, units);
                        }
                        return w;
                    }});
    list.push_back({"fallback-60k: 60,000 distinct units from U+0400 at 16 px", [](int) {
                        // Most of them in no font or in fallback fonts of many
                        // scripts: every unit is a fallback decision, a glyph and
                        // atlas room; the decisions and faces stay bounded.
                        StreamWriter w;
                        std::u16string row;
                        std::uint32_t unit = 0x0400;
                        for (int n = 0; n < 60000; ++n, ++unit) {
                            if (unit == 0xD800) unit = 0xE000;  // no lone surrogate halves
                            row += static_cast<char16_t>(unit);
                            if (row.size() == 300) {
                                const float y = static_cast<float>((n / 300) % 54 * 20);
                                w.textBox(0, y, 1920, 20, 0xFFFFFF, 16.0f, 0, row);
                                row.clear();
                            }
                        }
                        return w;
                    }});
    list.push_back({"shaped-new: 3,000 new shaped texts every frame", [](int frame) {
                        // Every text differs from every earlier one: each is shaped
                        // on the frame it appears, the shaping cache evicts the
                        // oldest, and its size stays bounded.
                        StreamWriter w;
                        for (int i = 0; i < 3000; ++i) {
                            const std::uint32_t seed = static_cast<std::uint32_t>(frame * 3000 + i);
                            const float y = static_cast<float>((i % 54) * 20);
                            w.textBox(static_cast<float>((i / 54) * 35), y, 200, 20, 0xFFFFFF, 14.0f,
                                      glsurface::kTextShaped, mixedScripts(seed, 24));
                        }
                        return w;
                    }});
    list.push_back({"shaped-long: 8 shaped box texts of 65,535 units", [](int frame) {
                        StreamWriter w;
                        for (int i = 0; i < 8; ++i) {
                            w.textBox(0, static_cast<float>(i * 20), 1900, 20, 0xFFFFFF, 14.0f, glsurface::kTextShaped,
                                      mixedScripts(static_cast<std::uint32_t>(frame * 8 + i), 65535));
                        }
                        return w;
                    }});
    list.push_back({"mixed-1MB: texts, rectangles, lines at 25 sizes", [](int) {
                        StreamWriter w;
                        int i = 0;
                        while (w.size() < 1000000) {
                            const float x = static_cast<float>((i * 37) % 1800);
                            const float y = static_cast<float>((i * 53) % 1000);
                            w.rectangle(x, y, 80, 20, 0x303030 + (i % 200));
                            w.textBox(x, y, 80, 20, 0xFFFFFF, 8.0f + static_cast<float>(i % 25), 0, u"Cell \u00e9\u4e2d");
                            if (i % 7 == 0) w.line(x, y, x + 80, y + 20, 0xFF0000, 1.0f);
                            if (i % 11 == 0) w.clippedText(x, y, 60, 20, x, 0x00FF00, 40.0f, 1, u"Clipped WWW");
                            ++i;
                        }
                        return w;
                    }});
    return list;
}

void run(const Scenario& scenario, const Options& options) {
    glsurface::Surface surface;
    if (!glsurface::createSurfaceWindow(surface, 0, 1920, 1080, false)) {
        std::printf("%-52s no offscreen surface\n", scenario.name);
        return;
    }
    resetPeak();
    double first = 0, total = 0;
    long long wipes = 0;
    long long afterSecond = 0;
    std::size_t bytes = 0;
    int frames = 0;
    for (; frames < options.frames; ++frames) {
        const StreamWriter w = scenario.write(frames);
        bytes = w.size();
        const auto t0 = std::chrono::steady_clock::now();
        glsurface::drawFrame(surface, w.data(), w.size(), 0);
        glsurface::flushBatches(*surface.renderer, surface.stats);
        std::uint8_t pixel[4];
        surface.renderer->readPixels(0, 0, 1, 1, pixel, 4, glsurface::PixelOrder::Rgba);  // waits for the frame
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (frames == 0) first = seconds;
        total += seconds;
        wipes += surface.stats.atlasResets;
        if (frames == 1) afterSecond = statusBytes("VmRSS:");
        if (total > options.maxSeconds) {
            ++frames;
            break;
        }
    }
    const long long peak = statusBytes("VmHWM:");
    const long long growth = frames > 2 ? statusBytes("VmRSS:") - afterSecond : 0;
    std::printf("%-52s %8.1f %6d %10.3f %10.3f %8.1f %6zu %9.1f %9.1f\n", scenario.name, bytes / 1024.0, frames, first,
                total / frames, static_cast<double>(wipes) / frames, surface.fonts.table.size(), peak / 1048576.0,
                growth / 1048576.0);
    std::fflush(stdout);
    glsurface::releaseSurfaceObjects(surface);
}

}  // namespace

const char kUsage[] =
    "usage: glsurface-hostile [--frames N] [--only NAME] [--max-seconds S]\n"
    "       glsurface-hostile --help | --version\n"
    "Draws streams written to make the library work hard, frame after frame on one\n"
    "offscreen surface, and prints time and memory per stream.\n"
    "  --frames N          frames per stream\n"
    "  --only NAME         only the streams whose names start with NAME\n"
    "  --max-seconds S     stop a stream once its frames took S seconds (default 60)\n"
    "exit codes:\n"
    "  0 done (a stream without an offscreen surface says so on its row)   2 bad arguments\n";

int main(int argc, char** argv) {
    if (glsurface::cli::printHelpOrVersion(argc, argv, "glsurface-hostile", GLSURFACE_VERSION, kUsage)) return 0;
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--frames" && i + 1 < argc) {
            options.frames = std::atoi(argv[++i]);
        } else if (arg == "--only" && i + 1 < argc) {
            options.only = argv[++i];
        } else if (arg == "--max-seconds" && i + 1 < argc) {
            options.maxSeconds = std::atof(argv[++i]);
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    std::printf("%-52s %8s %6s %10s %10s %8s %6s %9s %9s\n", "stream", "KB", "frames", "first s", "mean s",
                "wipes/f", "fonts", "peak MB", "grew MB");
    for (const Scenario& s : scenarios()) {
        if (!options.only.empty() && std::string(s.name).find(options.only) != 0) continue;
        run(s, options);
    }
    return 0;
}
