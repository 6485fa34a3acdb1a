// What an export does when the work inside it threw: the host is C and must
// never see an exception, so each export catches everything and records why
// it failed here.
#pragma once

#include <new>

#include "api/last_error.h"

namespace glsurface {

// Records the exception being handled as this thread's last error, naming
// `what` failed (a string literal) by its kind. Call only inside a catch.
inline void recordFailure(const char* outOfMemory, const char* otherwise) noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        setLastError(outOfMemory);
    } catch (...) {
        setLastError(otherwise);
    }
}

}  // namespace glsurface
