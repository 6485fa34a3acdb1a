/* The C writer's side of test_c_stream_writer: every record kind with
 * awkward values, written by a file compiled as C99. */
#ifndef GLSURFACE_TESTS_C_WRITER_RECORDS_H
#define GLSURFACE_TESTS_C_WRITER_RECORDS_H

#include "glsurface/stream_writer.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Initialises `w`, writes case `index` into it and returns the case's name,
 * or returns NULL (leaving `w` empty) past the last case. */
const char* cWriterRecordCase(size_t index, GlsStreamWriter* w);

#ifdef __cplusplus
}
#endif

#endif
