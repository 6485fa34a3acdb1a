#include "tool_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace glsurface::tools {

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string reason(const std::string& what, const std::string& path) {
    return what + " '" + path + "': " + std::strerror(errno);
}

}  // namespace

bool readStreamFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return error = reason("cannot open", path), false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? "'" + path + "' is a folder, not a stream file" : reason("cannot read", path);
        ::close(fd);
        return false;
    }
    if (static_cast<std::uint64_t>(info.st_size) > kMaxStreamBytes) {
        error = "'" + path + "' is larger than the 2 GiB a stream can hold";
        ::close(fd);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? reason("cannot read", path) : "'" + path + "' shrank while it was read";
            ::close(fd);
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return true;
}

bool writeFileAtomically(const std::string& path, const std::function<bool(std::FILE*)>& write, std::string& error) {
    const std::string folder = folderOf(path);
    std::string temp = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return error = reason("cannot create a file in", folder), false;
    ::fchmod(fd, 0644);
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        error = reason("cannot write", temp);
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }
    bool ok = write(f);
    if (!ok) error = "cannot write '" + path + "'";
    if (ok && (std::fflush(f) != 0 || ::fsync(fd) != 0)) ok = false, error = reason("cannot write", path);
    if (std::fclose(f) != 0 && ok) ok = false, error = reason("cannot write", path);
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false, error = reason("cannot replace", path);
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) ::fsync(dir), ::close(dir);
    return true;
}

}  // namespace glsurface::tools
