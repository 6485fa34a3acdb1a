// Why the last failing export on this thread failed, as a short fixed text.
// Only static strings are stored, so recording a failure cannot fail itself.
#pragma once

namespace glsurface {

// Records `message` (a string literal) as this thread's last error.
void setLastError(const char* message);

// The last error recorded on this thread; "" when none.
const char* lastError();

}  // namespace glsurface
