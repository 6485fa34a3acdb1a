#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/vfs.h>
#endif

#include <cerrno>
#include <cstring>
#include <vector>

namespace glsurface::tools {

namespace {

constexpr int kMaxLinks = 40;  // links followed before giving up, as the kernel does

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

std::string withReason(const std::string& what) { return what + ": " + std::strerror(errno); }

// A link inside /proc (where /dev/stdout and /dev/fd/N lead) stands for a file
// a process holds open, not for a name: it is written through, never replaced.
bool isProcLink(const std::string& link) {
#if defined(__linux__)
    struct statfs fs {};
    return ::statfs(folderOf(link).c_str(), &fs) == 0 && fs.f_type == 0x9FA0;  // PROC_SUPER_MAGIC
#else
    return link.rfind("/proc/", 0) == 0 || link.rfind("/dev/fd/", 0) == 0;
#endif
}

bool readLink(const std::string& link, std::string& target) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(n));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

enum class Kind {
    StandardOutput,
    InPlace,  // opened and written: a device, FIFO or socket, or what a /proc link stands for
    Replace,  // an existing regular file
    Create,   // nothing there yet
};

struct Target {
    Kind kind = Kind::Create;
    std::string path;  // the file to write, links followed (InPlace through a /proc link: as given)
    struct stat info {};
    bool truncate = false;  // InPlace: a regular file behind a /proc link
};

// Follows `path` through its links to what gets written.
bool resolve(const std::string& path, Target& target, std::string& error) {
    if (path == "-") return target.kind = Kind::StandardOutput, true;
    if (path.empty()) return error = "the output path is empty", false;
    std::string current = path;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT) return error = withReason("cannot use " + quoted(current)), false;
            target.kind = Kind::Create;
            target.path = current;
            return true;
        }
        if (S_ISLNK(info.st_mode) && isProcLink(current)) {
            if (::stat(path.c_str(), &info) != 0) return error = withReason("cannot use " + quoted(path)), false;
            if (S_ISDIR(info.st_mode)) return error = quoted(path) + " leads to a folder, not a file", false;
            target.kind = Kind::InPlace;
            target.path = path;
            target.info = info;
            target.truncate = S_ISREG(info.st_mode);
            return true;
        }
        if (S_ISLNK(info.st_mode)) {
            std::string next;
            if (!readLink(current, next)) return error = withReason("cannot read the link " + quoted(current)), false;
            current = !next.empty() && next[0] == '/' ? next : join(folderOf(current), next);
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            error = current == path ? quoted(path) + " is a folder: the output must be a file"
                                    : quoted(path) + " leads to the folder " + quoted(current) +
                                          ": the output must be a file";
            return false;
        }
        target.kind = S_ISREG(info.st_mode) ? Kind::Replace : Kind::InPlace;
        target.path = current;
        target.info = info;
        return true;
    }
    error = quoted(path) + ": more than 40 symbolic links in a row (a loop?)";
    return false;
}

// Writes through an open descriptor, which it closes; `name` is for messages.
bool writeDescriptor(int fd, const std::string& name, const std::function<bool(std::FILE*)>& write,
                     std::string& error) {
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        error = withReason("cannot write " + name);
        ::close(fd);
        return false;
    }
    errno = 0;
    bool ok = write(f) && std::fflush(f) == 0;
    if (!ok) error = errno != 0 ? withReason("cannot write " + name) : "cannot write " + name;
    if (std::fclose(f) != 0 && ok) ok = false, error = withReason("cannot write " + name);
    return ok;
}

bool writeStandardOutput(const std::function<bool(std::FILE*)>& write, std::string& error) {
    std::fflush(stdout);
    const int fd = ::dup(1);
    if (fd < 0) return error = withReason("cannot write standard output"), false;
    return writeDescriptor(fd, "standard output", write, error);
}

bool writeInPlace(const Target& target, const std::function<bool(std::FILE*)>& write, std::string& error) {
    // No O_CREAT: what was found is written, or nothing.
    const int fd = ::open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (target.truncate ? O_TRUNC : 0));
    if (fd < 0) return error = withReason("cannot open " + quoted(target.path)), false;
    return writeDescriptor(fd, quoted(target.path), write, error);
}

// The mode a new file gets from open(..., 0666).
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAtomically(const Target& target, const std::function<bool(std::FILE*)>& write, std::string& error) {
    const std::string folder = folderOf(target.path);
    // Beside the file it replaces, so that the rename stays on one file system.
    std::string temp = join(folder, nameOf(target.path).substr(0, 200) + ".tmp-XXXXXX");
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return error = withReason("cannot create a file in " + quoted(folder)), false;
    mode_t mode = newFileMode();
    if (target.kind == Kind::Replace) {
        mode = target.info.st_mode & 07777;
        // Owner first (it clears set-id bits); where giving the file away is
        // not allowed it stays with whoever runs the tool.
        if (target.info.st_uid != ::geteuid() || target.info.st_gid != ::getegid())
            (void)::fchown(fd, target.info.st_uid, target.info.st_gid);
    }
    const std::string name = quoted(target.path);
    bool ok = ::fchmod(fd, mode) == 0;
    if (!ok) error = withReason("cannot set the permissions of " + quoted(temp));
    std::FILE* f = ok ? ::fdopen(fd, "wb") : nullptr;
    if (ok && !f) ok = false, error = withReason("cannot write " + name);
    if (!f) ::close(fd);
    if (ok) {
        errno = 0;
        ok = write(f) && std::fflush(f) == 0 && ::fsync(fd) == 0;
        if (!ok) error = errno != 0 ? withReason("cannot write " + name) : "cannot write " + name;
        if (std::fclose(f) != 0 && ok) ok = false, error = withReason("cannot write " + name);
    }
    if (ok && ::rename(temp.c_str(), target.path.c_str()) != 0)
        ok = false, error = withReason("cannot replace " + name);
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) ::fsync(dir), ::close(dir);
    return true;
}

}  // namespace

bool writeOutput(const std::string& path, const std::function<bool(std::FILE*)>& write, std::string& error) {
    Target target;
    if (!resolve(path, target, error)) return false;
    switch (target.kind) {
        case Kind::StandardOutput: return writeStandardOutput(write, error);
        case Kind::InPlace: return writeInPlace(target, write, error);
        case Kind::Replace:
        case Kind::Create: return writeAtomically(target, write, error);
    }
    return false;
}

}  // namespace glsurface::tools
