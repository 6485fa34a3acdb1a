/*
 * Builds a whole PNG in memory with no compression library: a signature, an IHDR for 8-bit RGBA,
 * one IDAT holding a zlib stream of stored deflate blocks, and an empty IEND. chunk() frames each
 * part with a big-endian length and a CRC-32 over type and data. writeStoredPng encodes the image
 * before opening the file, then writes the bytes in one fwrite.
 */
#include "stored_png.h"

#include <algorithm>
#include <cstdio>

namespace glsurface {

namespace {

// Bitwise CRC-32 without a lookup table. The expression 0u - (crc & 1) is all ones when the low
// bit is set, so the polynomial is XORed in only for those bits.
std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG and zlib store multi-byte integers most significant byte first, hence shifts of 24, 16, 8,
// 0.
void put32be(std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<std::uint8_t>(x >> s));
}

// The length counts only the data. start is taken after the length, so the CRC covers the four
// type bytes plus the data. For example, IEND has length 0 and a CRC over its type alone.
void chunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
    put32be(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put32be(png, crc32(png.data() + start, png.size() - start));
}

// zlib stream of stored blocks (at most 65535 bytes each) with its Adler-32.
std::vector<std::uint8_t> storedZlib(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> z = {0x78, 0x01};
    std::uint32_t a = 1, b = 0;
    // Adler-32 over the uncompressed bytes. Both sums are reduced modulo 65521 at each step, so
    // they stay within 32 bits.
    for (std::uint8_t c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
    std::size_t pos = 0;
    // A do-while is used so that empty input still yields one final zero-length block. Input of
    // 70000 bytes gives blocks of 65535 and 4465, and only the second is flagged final.
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        z.push_back(pos + n == raw.size() ? 1 : 0);
        z.push_back(static_cast<std::uint8_t>(n)), z.push_back(static_cast<std::uint8_t>(n >> 8));
        // LEN followed by its one's complement NLEN, both little-endian as deflate requires,
        // unlike the big-endian PNG fields.
        z.push_back(static_cast<std::uint8_t>(~n)), z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos), raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < raw.size());
    put32be(z, (b << 16) | a);
    return z;
}

}  // namespace

std::vector<std::uint8_t> encodeStoredPng(std::int32_t width, std::int32_t height, const std::uint8_t* rgba) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> ihdr;
    put32be(ihdr, static_cast<std::uint32_t>(width));
    put32be(ihdr, static_cast<std::uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
    chunk(png, "IHDR", ihdr);

    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> raw;
    raw.reserve((stride + 1) * static_cast<std::size_t>(height));
    for (std::int32_t y = 0; y < height; ++y) {
        // Each scanline is prefixed with a filter byte, so raw holds (width*4+1)*height bytes. For
        // example, a 2 by 2 image gives 18 bytes.
        raw.push_back(0);  // filter: none
        const std::uint8_t* row = rgba + static_cast<std::size_t>(y) * stride;
        raw.insert(raw.end(), row, row + stride);
    }
    chunk(png, "IDAT", storedZlib(raw));
    chunk(png, "IEND", {});
    return png;
}

bool writeStoredPng(const std::string& path, std::int32_t width, std::int32_t height, const std::uint8_t* rgba) {
    const std::vector<std::uint8_t> png = encodeStoredPng(width, height, rgba);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && written;
}

}  // namespace glsurface
