/*
 * Hands out the row fill for this processor. Where GNU built-ins on x86-64 report AVX2, it is the
 * 32-byte-store fill; otherwise it is the portable fillPixels of pixel_format.h.
 */
#include "render/software/pixel_fill_wide.h"

#include "render/software/pixel_format.h"

namespace glsurface {

namespace {

void fillPixelsPortable(std::uint32_t* dst, std::size_t n, std::uint32_t pixel) { fillPixels(dst, n, pixel); }

}  // namespace

#if defined(__GNUC__) && defined(__x86_64__)

}  // namespace glsurface

#include <immintrin.h>

namespace glsurface {

// target("avx2") lets this one function use AVX2 while the file is built without it. It writes 32
// pixels per turn with four unaligned stores, then eight at a time.
__attribute__((target("avx2"))) void fillPixelsWide(std::uint32_t* dst, std::size_t n, std::uint32_t pixel) {
    const __m256i v = _mm256_set1_epi32(static_cast<int>(pixel));
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 8), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 16), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 24), v);
    }
    for (; i + 8 <= n; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), v);
    if (i == n) return;
    // Lane k is set when k < n - i. For example, 3 left sets lanes 0 to 2, so nothing past dst + n
    // is written.
    const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(n - i)),
                                            _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + i), mask, v);
}

PixelFill pixelFill() {
    // A function-local static, so the processor is probed only on the first call.
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return wide ? fillPixelsWide : fillPixelsPortable;
}

#else

void fillPixelsWide(std::uint32_t* dst, std::size_t n, std::uint32_t pixel) { fillPixels(dst, n, pixel); }

PixelFill pixelFill() { return fillPixelsPortable; }

#endif

}  // namespace glsurface
