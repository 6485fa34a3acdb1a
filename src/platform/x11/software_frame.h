// The memory a Software surface's frames are drawn into on X11, and putting
// a frame into the window: an MIT-SHM image the server reads in place when it
// can, else a plain image sent with XPutImage; plain memory for the probe.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>

#include "platform/memory_frame.h"
#include "platform/pixel_target.h"
#include "platform/window.h"

namespace glsurface {

struct PlatformSurface;

namespace x11 {

struct SoftwareFrame {
    XImage* image = nullptr;           // describes the frame to the server (child windows only)
    XShmSegmentInfo shm{};             // the shared segment while sharedMemory is true
    bool sharedMemory = false;         // `image` lives in a segment the server has attached
    MemoryFrame memory;                // the frame otherwise: the probe's, or the XPutImage fallback's
};

// Whether a child window's frame should be offered to the server as shared
// memory: the server has MIT-SHM, is on this machine and takes our byte order.
// Asked once per surface, at creation.
bool serverCanShareMemory(::Display* display);

// The frame to draw into next, width by height within softwareFrameSide.
PixelTarget beginSoftwareFrameX11(PlatformSurface& surface, std::int32_t width, std::int32_t height);

// Maps the child window when `show` is true, then sends it rows [top,
// bottom) of the frame (if one was begun; every row after an expose) and
// waits until the server has read them. Returns whether anything was put.
bool putSoftwareFrame(PlatformSurface& surface, bool show, const platform::FrameRows& rows);

// Gives back the image, the segment (the server's attachment first) and the
// memory. With a display, call under an XErrorTrap.
void releaseSoftwareFrame(PlatformSurface& surface);

// Tests switch shared memory off to run the XPutImage path on a server that
// has MIT-SHM. Applies to surfaces created afterwards.
void setSharedMemoryAllowed(bool allowed);

}  // namespace x11
}  // namespace glsurface
