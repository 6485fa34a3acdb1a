// Small, strict parsers for command-line values shared by the tools and
// examples: whole-string matches only, no silent wrap-around.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace glsurface::cli {

constexpr std::int32_t kMaxFrameSide = 16384;

// A decimal integer, optionally signed, that fills the whole string and lies
// in [minimum, maximum].
inline bool parseInt(const std::string& text, long long minimum, long long maximum, long long& out) {
    if (text.empty() || text.size() > 20) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || text[0] == ' ' || text[0] == '+') return false;
    if (v < minimum || v > maximum) return false;
    out = v;
    return true;
}

// "A<sep>B" of two integers of any size; each must be a well-formed number.
inline bool parsePair(const std::string& text, char separator, long long& a, long long& b) {
    const std::size_t at = text.find(separator);
    if (at == std::string::npos) return false;
    const long long lo = -9223372036854775807LL, hi = 9223372036854775807LL;
    return parseInt(text.substr(0, at), lo, hi, a) && parseInt(text.substr(at + 1), lo, hi, b);
}

// --help (or -h) and --version win over every other argument, wherever they
// stand: the first of them prints `help`, or "`program` `version`", to
// standard output and true comes back (the caller exits with success).
inline bool printHelpOrVersion(int argc, char** argv, const char* program, const char* version, const char* help) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return std::fputs(help, stdout), true;
        if (arg == "--version") return std::printf("%s %s\n", program, version), true;
    }
    return false;
}

enum class SizeResult { Ok, Malformed, OutOfRange };

// "WxH" with each side in 1..16384.
inline SizeResult parseSize(const std::string& text, std::int32_t& width, std::int32_t& height) {
    long long w = 0, h = 0;
    if (!parsePair(text, 'x', w, h)) return SizeResult::Malformed;
    if (w < 1 || h < 1 || w > kMaxFrameSide || h > kMaxFrameSide) return SizeResult::OutOfRange;
    width = static_cast<std::int32_t>(w);
    height = static_cast<std::int32_t>(h);
    return SizeResult::Ok;
}

// --renderer opengl|software|auto: sets GLSURFACE_RENDERER for this process
// ("auto" removes it), before the library's first surface or probe decides.
// False for any other value.
inline bool applyRendererOption(const std::string& value) {
    if (value != "opengl" && value != "software" && value != "auto") return false;
#if defined(_WIN32)
    _putenv_s("GLSURFACE_RENDERER", value == "auto" ? "" : value.c_str());
#else
    if (value == "auto") {
        unsetenv("GLSURFACE_RENDERER");
    } else {
        setenv("GLSURFACE_RENDERER", value.c_str(), 1);
    }
#endif
    return true;
}

}  // namespace glsurface::cli
