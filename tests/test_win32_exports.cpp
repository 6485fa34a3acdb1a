// The shipped glsurface.dll as a host loads it: by name at run time, its five
// functions found with GetProcAddress under their plain names.
#include <gtest/gtest.h>

#include <string>

#include "glsurface/glsurface.h"
#include "glsurface/stream_writer.hpp"
#include "support/win32_host.h"

namespace {

using glsurface::StreamWriter;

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
    }
    ~Library() {
        if (module) FreeLibrary(module);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    void (*find(const char* name))() { return reinterpret_cast<void (*)()>(GetProcAddress(module, name)); }
    bool complete() const { return module && attach && detach && resize && render && probe; }

    HMODULE module = nullptr;
    decltype(&gpu_attach) attach = nullptr;
    decltype(&gpu_detach) detach = nullptr;
    decltype(&gpu_resize) resize = nullptr;
    decltype(&gpu_render) render = nullptr;
    decltype(&gpu_probe_pixel) probe = nullptr;
};

TEST(Win32Dll, ProbeThroughTheLoadedLibrary) {
    Library lib;
    ASSERT_NE(lib.module, nullptr) << "glsurface.dll not found beside the test";
    ASSERT_TRUE(lib.complete());
    EXPECT_EQ(lib.probe(nullptr, 0, 8, 8, 0, 0), 0xFF000000u);

    // A bar on the bottom row only: y = height - 1 reads it, y = 0 does not.
    StreamWriter w;
    w.rectangle(0, 9, 10, 1, 0x00FF00);
    EXPECT_EQ(lib.probe(w.data(), static_cast<std::int32_t>(w.size()), 10, 10, 4, 9) & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(lib.probe(w.data(), static_cast<std::int32_t>(w.size()), 10, 10, 4, 0) & 0xFFFFFFu, 0u);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

TEST(Win32Dll, SurfaceLifeThroughTheLoadedLibrary) {
    Library lib;
    ASSERT_TRUE(lib.complete());
    glsurface::test::HostWindow& host = glsurface::test::sharedHost();

    GlsSurfaceHandle h = lib.attach(host.handle(), 30, 20);
    ASSERT_NE(h, nullptr);
    const HWND window = glsurface::test::newChild(host.hwnd(), {});
    ASSERT_NE(window, nullptr);
    lib.render(h, nullptr, 0, 0x203040, 0);
    EXPECT_TRUE(IsWindowVisible(window));
    lib.resize(h, 50, 10);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 50);
    EXPECT_EQ(client.bottom, 10);
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    lib.render(nullptr, nullptr, 0, 0, 0);
    lib.resize(nullptr, 1, 1);
    lib.detach(nullptr);
    lib.detach(h);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

TEST(Win32Dll, AttachWithoutAParentFailsAndLeavesNothing) {
    Library lib;
    ASSERT_TRUE(lib.complete());
    EXPECT_EQ(lib.attach(0, 10, 10), nullptr);
    EXPECT_EQ(FindWindowW(L"TesselGLSurface", nullptr), nullptr);
}

// Unloading and loading again in one process: the window class stays
// registered, and surfaces of the new load still work.
TEST(Win32Dll, ReloadedLibraryStillMakesSurfaces) {
    glsurface::test::HostWindow& host = glsurface::test::sharedHost();
    for (int load = 0; load < 2; ++load) {
        Library lib;
        ASSERT_TRUE(lib.complete()) << "load " << load;
        GlsSurfaceHandle h = lib.attach(host.handle(), 12, 12);
        ASSERT_NE(h, nullptr) << "load " << load;
        const HWND window = glsurface::test::newChild(host.hwnd(), {});
        EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, 0), HTTRANSPARENT) << "load " << load;
        lib.render(h, nullptr, 0, 0, 0);
        lib.detach(h);
        EXPECT_EQ(lib.probe(nullptr, 0, 2, 2, 1, 1), 0xFF000000u) << "load " << load;
    }
}

}  // namespace
