// A plain top-level Win32 window standing in for the host application's
// window, for the Windows-only tests. Header-only so that Linux builds never
// see it.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace glsurface::test {

class HostWindow {
public:
    HostWindow(int width = 320, int height = 240) {
        static bool registered = false;
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        if (!registered) {
            registered = true;
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = instance;
            wc.lpszClassName = L"GlsTestHost";
            RegisterClassW(&wc);
        }
        window_ = CreateWindowExW(0, L"GlsTestHost", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, width,
                                  height, nullptr, nullptr, instance, nullptr);
        pump();
    }
    ~HostWindow() {
        if (window_) DestroyWindow(window_);
        pump();
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND hwnd() const { return window_; }
    std::uintptr_t handle() const { return reinterpret_cast<std::uintptr_t>(window_); }

    // Lets the window system deliver what it has queued for this thread.
    static void pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

private:
    HWND window_ = nullptr;
};

// One visible host window for a whole test program. Destroying a visible
// top-level window can block for seconds under some window systems, so it is
// left for the process exit to clean up.
inline HostWindow& sharedHost() {
    static HostWindow* host = new HostWindow(400, 300);
    return *host;
}

// The direct child windows of `parent`.
inline std::vector<HWND> childrenOf(HWND parent) {
    std::vector<HWND> out;
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) out.push_back(w);
    return out;
}

// The child of `parent` that is not in `before`, or null.
inline HWND newChild(HWND parent, const std::vector<HWND>& before) {
    for (HWND w : childrenOf(parent)) {
        if (std::find(before.begin(), before.end(), w) == before.end()) return w;
    }
    return nullptr;
}

// A window's rectangle in its parent's client coordinates.
inline RECT rectInParent(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Windows of the surface class on this thread, top-level or child.
inline int surfaceWindowsOfThisThread() {
    struct Walk {
        static BOOL CALLBACK visit(HWND window, LPARAM counter) {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (std::wstring(name) == L"TesselGLSurface") ++*reinterpret_cast<int*>(counter);
            return TRUE;
        }
        static BOOL CALLBACK visitTop(HWND window, LPARAM counter) {
            visit(window, counter);
            EnumChildWindows(window, visit, counter);
            return TRUE;
        }
    };
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), Walk::visitTop, reinterpret_cast<LPARAM>(&count));
    return count;
}

}  // namespace glsurface::test
