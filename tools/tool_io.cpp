/*
 * Reads a whole input, standard input for "-" or an opened path, into a byte vector, and builds
 * the quoted names its error messages use. Regular files are sized up front; other sources grow
 * the buffer by doubling until read returns zero.
 */
#include "tool_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace glsurface::tools {

std::string describeInput(const std::string& path) { return path == "-" ? "standard input" : "'" + path + "'"; }

std::string describeOutput(const std::string& path) { return path == "-" ? "standard output" : "'" + path + "'"; }

bool readInput(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    const std::string name = describeInput(path);
    const bool standardInput = path == "-";
    // Descriptor 0 is standard input; it is never opened here, so it is never closed.
    const int fd = standardInput ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return error = "cannot open " + name + ": " + std::strerror(errno), false;
    // Every failure after a successful open goes through here so the file descriptor is released;
    // standard input stays open.
    auto fail = [&](const std::string& message) {
        error = message;
        if (!standardInput) ::close(fd);
        return false;
    };
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail("cannot read " + name + ": " + std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return fail(name + " is a folder, not a file");
    const std::string tooLarge = name + " holds more than the 2 GiB a stream can";
    std::size_t room = 64 * 1024;
    if (S_ISREG(info.st_mode)) {
        if (static_cast<std::uint64_t>(info.st_size) > kMaxInputBytes) return fail(tooLarge);
        room = static_cast<std::size_t>(info.st_size) + 1;  // the extra byte meets the end without growing
    }
    // Pipes, FIFOs and devices have no size: read to the end, growing the
    // buffer up to one byte past the limit so that an overflow shows.
    bytes.resize(room);
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            // The buffer only reaches kMaxInputBytes + 1 bytes through the cap below, so filling
            // it means the input is over the limit.
            if (got > kMaxInputBytes) return fail(tooLarge);
            // Doubles the buffer, for example 64 KiB to 128 KiB, capped one byte past the limit.
            bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(2 * std::uint64_t{got}, kMaxInputBytes + 1)));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("cannot read " + name + ": " + std::strerror(errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    if (!standardInput) ::close(fd);
    return true;
}

}  // namespace glsurface::tools
