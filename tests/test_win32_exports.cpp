// The shipped glsurface.dll as a host loads it: by name at run time, its
// functions found with GetProcAddress under their plain names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "glsurface/glsurface.h"
#include "glsurface/stream_writer.hpp"
#include "support/win32_host.h"

namespace {

using glsurface::StreamWriter;

// Loads glsurface.dll from the test executable's own folder and resolves each export by its plain
// name. A pointer stays null if the load or its lookup fails, so tests call complete() before
// using any of them. If the path has no separator, find_last_of returns npos, npos + 1 wraps to 0,
// and the bare name "glsurface.dll" is loaded.
struct Library {
    Library() {
        wchar_t exe[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, exe, MAX_PATH);
        std::wstring path(exe);
        path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"glsurface.dll";
        module = LoadLibraryW(path.c_str());
        if (!module) return;
        attach = reinterpret_cast<decltype(&gpu_attach)>(find("gpu_attach"));
        detach = reinterpret_cast<decltype(&gpu_detach)>(find("gpu_detach"));
        resize = reinterpret_cast<decltype(&gpu_resize)>(find("gpu_resize"));
        render = reinterpret_cast<decltype(&gpu_render)>(find("gpu_render"));
        probe = reinterpret_cast<decltype(&gpu_probe_pixel)>(find("gpu_probe_pixel"));
        renderImage = reinterpret_cast<decltype(&gpu_render_image)>(find("gpu_render_image"));
        measureText = reinterpret_cast<decltype(&gpu_measure_text)>(find("gpu_measure_text"));
        version = reinterpret_cast<decltype(&gpu_version)>(find("gpu_version"));
        lastError = reinterpret_cast<decltype(&gpu_last_error)>(find("gpu_last_error"));
        attachMemory = reinterpret_cast<decltype(&gpu_attach_memory)>(find("gpu_attach_memory"));
        framePixels = reinterpret_cast<decltype(&gpu_frame_pixels)>(find("gpu_frame_pixels"));
        frameDamage = reinterpret_cast<decltype(&gpu_frame_damage)>(find("gpu_frame_damage"));
    }
    ~Library() {
        if (module) FreeLibrary(module);
    }
    // The destructor frees the module, so a copy would call FreeLibrary twice on one load.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Returns GetProcAddress's result as a generic function pointer, or null when the name is not
    // exported. The constructor then casts it to the exact signature taken with decltype from the
    // header's declaration.
    void (*find(const char* name))() { return reinterpret_cast<void (*)()>(GetProcAddress(module, name)); }
    bool complete() const {
        return module && attach && detach && resize && render && probe && renderImage && measureText && version &&
               lastError && attachMemory && framePixels && frameDamage;
    }

    HMODULE module = nullptr;
    decltype(&gpu_attach) attach = nullptr;
    decltype(&gpu_detach) detach = nullptr;
    decltype(&gpu_resize) resize = nullptr;
    decltype(&gpu_render) render = nullptr;
    decltype(&gpu_probe_pixel) probe = nullptr;
    decltype(&gpu_render_image) renderImage = nullptr;
    decltype(&gpu_measure_text) measureText = nullptr;
    decltype(&gpu_version) version = nullptr;
    decltype(&gpu_last_error) lastError = nullptr;
    decltype(&gpu_attach_memory) attachMemory = nullptr;
    decltype(&gpu_frame_pixels) framePixels = nullptr;
    decltype(&gpu_frame_damage) frameDamage = nullptr;
};

TEST(Win32Dll, ImageMeasureVersionAndErrorThroughTheLoadedLibrary) {
    Library lib;
    ASSERT_TRUE(lib.complete());
    StreamWriter w;
    w.rectangle(0, 0, 6, 3, 0x123456).textBox(0, 3, 40, 17, 0, 13.0f, 0, u"Wine");
    const auto n = static_cast<std::int32_t>(w.size());
    std::vector<std::uint8_t> pixels(40 * 20 * 4);
    // The stride is 160, which is 40 pixels times 4 bytes. A nonzero return streams the library's
    // last error into the failure message.
    ASSERT_EQ(lib.renderImage(w.data(), n, 40, 20, 0x000000, 0, pixels.data(), 160), 0) << lib.lastError();
    // Samples every second row and every third column, 10 by 14 points, instead of all 800 pixels.
    for (int y = 0; y < 20; y += 2) {
        for (int x = 0; x < 40; x += 3) {
            const std::uint8_t* p = &pixels[(y * 40 + x) * 4];
            // The image holds B, G, R, A bytes per pixel. Packing p[2], p[1], p[0] gives the
            // 0xRRGGBB form whose low 24 bits probe returns.
            const std::uint32_t fromImage = (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
            ASSERT_EQ(fromImage, lib.probe(w.data(), n, 40, 20, x, y) & 0xFFFFFFu) << x << ", " << y;
        }
    }
    // Checks the last pixel (39, 19): (19*40+39)*4+3 = 3199 is its alpha byte.
    EXPECT_EQ(pixels[(19 * 40 + 39) * 4 + 3], 0xFF) << "alpha";
    const std::u16string text = u"12,345";
    EXPECT_GT(lib.measureText(reinterpret_cast<const std::uint16_t*>(text.data()), 6, 13.0f, 0), 20.0f);
    // The test also links the library directly, so the loaded copy must report the same version
    // string.
    EXPECT_STREQ(lib.version(), gpu_version());
    // A zero width and height is rejected with BAD_SIZE, and the next line requires that failure
    // to leave a non-empty error.
    EXPECT_EQ(lib.renderImage(nullptr, 0, 0, 0, 0, 0, pixels.data(), 0), GLSURFACE_IMAGE_BAD_SIZE);
    EXPECT_STRNE(lib.lastError(), "");
}

TEST(Win32Dll, ProbeThroughTheLoadedLibrary) {
    Library lib;
    ASSERT_NE(lib.module, nullptr) << "glsurface.dll not found beside the test";
    ASSERT_TRUE(lib.complete());
    // An empty stream probes as opaque black, with alpha in the top byte.
    EXPECT_EQ(lib.probe(nullptr, 0, 8, 8, 0, 0), 0xFF000000u);

    // A bar on the bottom row only: y = height - 1 reads it, y = 0 does not.
    StreamWriter w;
    // The rectangle has y 9 and height 1, so it covers only row 9 of the 10-row surface.
    w.rectangle(0, 9, 10, 1, 0x00FF00);
    EXPECT_EQ(lib.probe(w.data(), static_cast<std::int32_t>(w.size()), 10, 10, 4, 9) & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(lib.probe(w.data(), static_cast<std::int32_t>(w.size()), 10, 10, 4, 0) & 0xFFFFFFu, 0u);
    // No GL context may stay current on the calling thread after probing.
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

TEST(Win32Dll, SurfaceLifeThroughTheLoadedLibrary) {
    Library lib;
    ASSERT_TRUE(lib.complete());
    glsurface::test::HostWindow& host = glsurface::test::sharedHost();

    GlsSurfaceHandle h = lib.attach(host.handle(), 30, 20);
    ASSERT_NE(h, nullptr);
    // The checks below treat this HWND as the surface's window: resize sets its client size, and
    // detach destroys it.
    const HWND window = glsurface::test::newChild(host.hwnd(), {});
    ASSERT_NE(window, nullptr);
    lib.render(h, nullptr, 0, 0x203040, 0);
    EXPECT_TRUE(IsWindowVisible(window));
    lib.resize(h, 50, 10);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 50);
    EXPECT_EQ(client.bottom, 10);
    // HTTRANSPARENT passes mouse hit-testing through the surface to whatever lies beneath.
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    // Null handles must be ignored by render, resize and detach without crashing, before the real
    // detach.
    lib.render(nullptr, nullptr, 0, 0, 0);
    lib.resize(nullptr, 1, 1);
    lib.detach(nullptr);
    lib.detach(h);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

// A memory surface makes no window: its frames are read in place.
TEST(Win32Dll, MemorySurfaceThroughTheLoadedLibrary) {
    Library lib;
    ASSERT_TRUE(lib.complete());
    GlsSurfaceHandle h = lib.attachMemory(12, 6);
    ASSERT_NE(h, nullptr) << lib.lastError();
    StreamWriter w;
    w.rectangle(0, 5, 12, 1, 0x00FF00);
    lib.render(h, w.data(), static_cast<std::int32_t>(w.size()), 0x102030, 0);
    std::int32_t stride = 0;
    const std::uint8_t* p = lib.framePixels(h, &stride);
    ASSERT_NE(p, nullptr) << lib.lastError();
    // Rows may be padded, so the stride is at least 12*4 = 48 bytes, not exactly 48.
    EXPECT_GE(stride, 12 * 4);
    // Row 0 shows the clear colour 0x102030 as B, G, R, A bytes. Row 5 holds the green bar.
    const std::uint8_t top[4] = {0x30, 0x20, 0x10, 0xFF}, bottom[4] = {0x00, 0xFF, 0x00, 0xFF};
    EXPECT_EQ(std::memcmp(p, top, 4), 0);
    // Reads the last pixel of row 5: row offset 5*stride plus column 11*4.
    EXPECT_EQ(std::memcmp(p + 5 * stride + 11 * 4, bottom, 4), 0);
    GlsRect rect{};
    EXPECT_EQ(lib.frameDamage(h, &rect), GLSURFACE_DAMAGE_CHANGED);
    // The first frame reports the whole 12 by 6 area, 72 pixels, as damaged.
    EXPECT_EQ(rect.width * rect.height, 12 * 6);
    lib.render(h, w.data(), static_cast<std::int32_t>(w.size()), 0x102030, 0);
    // Rendering the same stream with the same clear colour again yields no damage.
    EXPECT_EQ(lib.frameDamage(h, &rect), GLSURFACE_DAMAGE_NONE);
    EXPECT_EQ(FindWindowW(L"TesselGLSurface", nullptr), nullptr) << "a memory surface has no window";
    lib.detach(h);
    EXPECT_EQ(lib.attachMemory(0, 6), nullptr);
    // The error names the accepted size range, so a width of 0 is reported as out of range.
    EXPECT_NE(std::string(lib.lastError()).find("1 to 32767"), std::string::npos) << lib.lastError();
}

TEST(Win32Dll, AttachWithoutAParentFailsAndLeavesNothing) {
    Library lib;
    ASSERT_TRUE(lib.complete());
    // A null parent is refused before any window is made. The next line requires the exact error
    // text.
    EXPECT_EQ(lib.attach(0, 10, 10), nullptr);
    EXPECT_STREQ(lib.lastError(), "bad parent window");
    EXPECT_EQ(FindWindowW(L"TesselGLSurface", nullptr), nullptr);
}

// Unloading and loading again in one process: the window class stays
// registered, and surfaces of the new load still work.
TEST(Win32Dll, ReloadedLibraryStillMakesSurfaces) {
    glsurface::test::HostWindow& host = glsurface::test::sharedHost();
    // Each pass loads and frees the DLL. The second pass checks that attach, hit-testing and probe
    // still work after an unload in the same process.
    for (int load = 0; load < 2; ++load) {
        Library lib;
        ASSERT_TRUE(lib.complete()) << "load " << load;
        GlsSurfaceHandle h = lib.attach(host.handle(), 12, 12);
        ASSERT_NE(h, nullptr) << "load " << load;
        const HWND window = glsurface::test::newChild(host.hwnd(), {});
        EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, 0), HTTRANSPARENT) << "load " << load;
        lib.render(h, nullptr, 0, 0, 0);
        lib.detach(h);
        // Probing still works after its surface is detached, giving opaque black for an empty
        // stream.
        EXPECT_EQ(lib.probe(nullptr, 0, 2, 2, 1, 1), 0xFF000000u) << "load " << load;
    }
}

}  // namespace
