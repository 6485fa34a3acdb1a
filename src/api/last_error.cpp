/*
 * Keeps one error text per thread, storing only the pointer it is given.
 */
#include "api/last_error.h"

namespace glsurface {

namespace {
thread_local const char* lastMessage = "";
}

void setLastError(const char* message) { lastMessage = message ? message : ""; }

const char* lastError() { return lastMessage; }

}  // namespace glsurface
