// Choices made here:
// - The server has read a frame once it has answered a round trip sent after
//   the put (the XErrorTrap's closing XSync, which every present pays for
//   anyway): servers copy a ShmPutImage's pixels while processing the request,
//   and send its completion event, if asked, from that same step. Waiting for
//   a completion event instead would add event handling on a connection that
//   reads none, and would wait forever for a put that failed (a window the
//   host destroyed gets an error and no event). XPutImage copies the pixels
//   into the request as it is made, so that path needs no wait at all.
// - A segment is marked for removal as soon as the server has attached it, so
//   the system takes it back once both sides let go, even if we never do.
#include "platform/x11/software_frame.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <cstddef>
#include <cstring>

#include "platform/x11/platform_surface.h"
#include "platform/x11/x_connection.h"

namespace glsurface::x11 {

namespace {

std::atomic<bool> sharedMemoryAllowed{true};

// The byte order of our pixel words in memory.
int hostByteOrder() {
    const std::uint32_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1 ? LSBFirst : MSBFirst;
}

// A server on this machine: reached through a local socket.
bool isLocal(::Display* display) {
    const char* name = DisplayString(display);
    return name && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

PixelTarget targetOf(const XImage& image) {
    return PixelTarget{reinterpret_cast<std::uint32_t*>(image.data), image.width, image.height,
                       image.bytes_per_line / 4};
}

// The image record without its pixels, which are never Xlib's to free.
void destroyImageRecord(SoftwareFrame& frame) {
    if (!frame.image) return;
    frame.image->data = nullptr;
    XDestroyImage(frame.image);
    frame.image = nullptr;
}

// Our side of the segment; the server's attachment must be gone or going.
void unmapSegment(SoftwareFrame& frame) {
    if (frame.shm.shmaddr) shmdt(frame.shm.shmaddr);
    frame.shm = XShmSegmentInfo{};
    frame.sharedMemory = false;
}

// Everything of the current frame; on a display, call under an XErrorTrap.
void freeFrame(PlatformSurface& surface) {
    SoftwareFrame& frame = surface.frame;
    if (frame.sharedMemory) XShmDetach(surface.display, &frame.shm);
    destroyImageRecord(frame);
    unmapSegment(frame);
    frame.memory.release();
}

bool validFrameImage(const XImage& image) { return image.bits_per_pixel == 32 && image.bytes_per_line % 4 == 0; }

// An image in a new segment that the server has attached. False, with
// nothing left behind, when any step fails; when the server refuses the
// segment, the surface stops offering shared memory.
bool makeSharedImage(PlatformSurface& surface, std::int32_t width, std::int32_t height) {
    SoftwareFrame& frame = surface.frame;
    ::Display* x = surface.display;
    frame.shm = XShmSegmentInfo{};
    frame.image = XShmCreateImage(x, surface.visual, 24, ZPixmap, nullptr, &frame.shm, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height));
    if (!frame.image) return false;
    if (!validFrameImage(*frame.image)) {
        destroyImageRecord(frame);
        return false;
    }
    const std::size_t bytes =
        static_cast<std::size_t>(frame.image->bytes_per_line) * static_cast<std::size_t>(height);
    frame.shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (frame.shm.shmid < 0) {
        destroyImageRecord(frame);
        return false;
    }
    void* address = shmat(frame.shm.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
        shmctl(frame.shm.shmid, IPC_RMID, nullptr);
        destroyImageRecord(frame);
        frame.shm = XShmSegmentInfo{};
        return false;
    }
    frame.shm.shmaddr = static_cast<char*>(address);
    frame.image->data = frame.shm.shmaddr;
    frame.shm.readOnly = True;  // the server only ever reads our frames
    bool attached = false;
    {
        XErrorTrap trap(x);
        attached = XShmAttach(x, &frame.shm) && !trap.failed();
    }
    shmctl(frame.shm.shmid, IPC_RMID, nullptr);
    if (!attached) {
        surface.offerSharedMemory = false;
        destroyImageRecord(frame);
        unmapSegment(frame);
        return false;
    }
    frame.sharedMemory = true;
    return true;
}

// An image over memory of our own, sent with XPutImage (which converts to
// the server's byte order when it differs).
bool makePlainImage(PlatformSurface& surface, std::int32_t width, std::int32_t height) {
    SoftwareFrame& frame = surface.frame;
    const PixelTarget memory = frame.memory.resize(width, height);
    if (!memory.pixels) return false;
    frame.image = XCreateImage(surface.display, surface.visual, 24, ZPixmap, 0, reinterpret_cast<char*>(memory.pixels),
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
    if (!frame.image || !validFrameImage(*frame.image)) {
        destroyImageRecord(frame);
        frame.memory.release();
        return false;
    }
    frame.image->byte_order = hostByteOrder();
    return true;
}

}  // namespace

bool serverCanShareMemory(::Display* display) {
    return sharedMemoryAllowed.load() && isLocal(display) && XShmQueryExtension(display) &&
           ImageByteOrder(display) == hostByteOrder();
}

void setSharedMemoryAllowed(bool allowed) { sharedMemoryAllowed.store(allowed); }

PixelTarget beginSoftwareFrameX11(PlatformSurface& surface, std::int32_t width, std::int32_t height) {
    SoftwareFrame& frame = surface.frame;
    if (!surface.display) return frame.memory.resize(width, height);  // the probe: nothing to present to
    // The previous frame was read before its present returned (see above).
    if (frame.image && frame.image->width == width && frame.image->height == height) return targetOf(*frame.image);
    {
        XErrorTrap trap(surface.display);
        freeFrame(surface);
    }
    if (surface.offerSharedMemory && makeSharedImage(surface, width, height)) return targetOf(*frame.image);
    if (makePlainImage(surface, width, height)) return targetOf(*frame.image);
    return {};
}

bool putSoftwareFrame(PlatformSurface& surface, bool show, const platform::FrameRows& changed) {
    SoftwareFrame& frame = surface.frame;
    ::Display* x = surface.display;
    // The window has no background and no backing store: when the server
    // loses its pixels it says so with an expose, and the next present puts
    // the whole kept frame back. Asked without a round trip.
    XEvent event;
    bool exposed = false;
    while (XCheckWindowEvent(x, surface.window, ExposureMask, &event)) exposed = true;
    const platform::FrameRows rows = exposed ? platform::FrameRows{} : changed;
    const std::int32_t height = frame.image ? frame.image->height : 0;
    auto from = [&](int i) { return rows.runs[i].top < 0 ? 0 : rows.runs[i].top; };
    auto to = [&](int i) {
        const std::int64_t bottom = std::int64_t{rows.runs[i].top} + rows.runs[i].height;
        return bottom > height ? height : static_cast<std::int32_t>(bottom);
    };
    const int count = rows.count < platform::kMostFrameRuns ? rows.count : platform::kMostFrameRuns;
    bool any = false;
    for (int i = 0; i < count; ++i) any = any || to(i) > from(i);
    if (!show && (!frame.image || !any)) return false;  // nothing changed: nothing to send or wait for
    XErrorTrap trap(x);
    // Mapped first: an unmapped window keeps nothing put into it, and having
    // no background it shows the parent's pixels until the put lands. Its
    // exposes are asked for from then on.
    if (show) {
        XSelectInput(x, surface.window, ExposureMask);
        XMapWindow(x, surface.window);
    }
    if (!frame.image || !any) return false;
    const unsigned width = static_cast<unsigned>(frame.image->width);
    for (int i = 0; i < count; ++i) {
        const std::int32_t top = from(i);
        if (to(i) <= top) continue;
        const unsigned n = static_cast<unsigned>(to(i) - top);
        if (frame.sharedMemory) {
            XShmPutImage(x, surface.window, surface.gc, frame.image, 0, top, 0, top, width, n, False);
        } else {
            XPutImage(x, surface.window, surface.gc, frame.image, 0, top, 0, top, width, n);
        }
    }
    XFlush(x);
    return true;  // leaving the trap waits for the server: the rows have been read
}

void releaseSoftwareFrame(PlatformSurface& surface) { freeFrame(surface); }

}  // namespace glsurface::x11
