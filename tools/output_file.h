// Writing the output a tool was given (-o PATH), by what the path leads to:
//   "-"                      standard output;
//   a missing path           a new file (mode 0666 less the umask);
//   a regular file           replaced atomically: a temporary file beside it
//                            is written, synced and renamed over it, keeping
//                            its permission bits (and, where allowed, owner);
//   a symlink                followed to the file it names, which is created
//                            or replaced as above; the link stays as it is;
//   a FIFO, device or socket written in place, never replaced: /dev/null,
//                            /dev/stdout, a terminal;
//   a link into /proc        (/dev/stdout, /dev/fd/N: an open file, not a
//                            name) written in place, whatever it is;
//   a folder                 refused.
// On failure nothing is created or renamed, and a replaced file is untouched.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace glsurface::tools {

// Writes `path` through `write`, which gets an open stream and returns false
// when it could not produce the content. False with a one-line reason in
// `error`.
bool writeOutput(const std::string& path, const std::function<bool(std::FILE*)>& write, std::string& error);

}  // namespace glsurface::tools
