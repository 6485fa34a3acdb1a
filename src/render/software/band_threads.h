// The bands of rows of a large flush, drawn by two threads: the caller and
// one worker made once per process, on first need, taking bands from a
// shared counter (no lock per band; one wake and one wait per flush). Each
// band is drawn by one thread from the same inputs, so the pixels do not
// depend on which thread draws it or how many there are.
// GLSURFACE_THREADS=1 in the environment keeps every flush on the caller.
#pragma once

#include <cstddef>
#include <cstdint>

namespace glsurface {

using BandFunction = void (*)(void* context, std::size_t band, int worker);

// Threads for a flush over a frame of `framePixels` pixels in `bands` bands
// doing work of about `work` pixels: 1, or 2 where a second thread pays.
int bandThreadCount(std::int64_t framePixels, std::size_t bands, std::int64_t work);

// Calls fn(context, band, worker) once for every band in [0, bands), on
// `threads` threads (worker 0 is the caller, 1 the pool's thread), and
// returns when every band is drawn.
void runBands(std::size_t bands, int threads, BandFunction fn, void* context);

// For tests: 0 decides by size (the default); 1 keeps every flush on one
// thread; 2 draws every flush of two or more bands on two threads.
void setBandThreads(int threads);

}  // namespace glsurface
