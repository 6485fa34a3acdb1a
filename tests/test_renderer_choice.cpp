// Choosing the renderer: the GLSURFACE_RENDERER values, when the automatic
// choice asks about the OpenGL, and what this process's OpenGL turns out to be.
#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

#include "frame/renderer_choice.h"
#include "platform/gl.h"
#include "platform/software_gl.h"
#include "platform/window.h"

namespace {

using glsurface::SurfaceKind;

// Counts the calls chooseRenderer makes to the question function it was given; each case resets it
// to 0.
int questionsAsked = 0;
// Answers that the OpenGL is a software rasteriser; hardwareGl answers that it is not.
bool softwareGl() {
    ++questionsAsked;
    return true;
}
bool hardwareGl() {
    ++questionsAsked;
    return false;
}

// Used only to make failure messages readable.
const char* kindName(SurfaceKind k) { return k == SurfaceKind::OpenGl ? "OpenGl" : "Software"; }

TEST(ChooseRenderer, TableOfVariableValues) {
    struct Case {
        // A null value stands for the variable being unset.
        const char* value;
        // May be null, meaning there is no way to ask.
        bool (*isSoftwareGl)();
        SurfaceKind expected;
        bool asks;  // whether the OpenGL is asked about
    } cases[] = {
        {"opengl", softwareGl, SurfaceKind::OpenGl, false},
        {"OpenGL", softwareGl, SurfaceKind::OpenGl, false},
        {"software", hardwareGl, SurfaceKind::Software, false},
        {"SOFTWARE", hardwareGl, SurfaceKind::Software, false},
        // Automatic: unset, empty, "auto".
        {nullptr, softwareGl, SurfaceKind::Software, true},
        {nullptr, hardwareGl, SurfaceKind::OpenGl, true},
        {"", softwareGl, SurfaceKind::Software, true},
        {"", hardwareGl, SurfaceKind::OpenGl, true},
        {"auto", softwareGl, SurfaceKind::Software, true},
        {"auto", hardwareGl, SurfaceKind::OpenGl, true},
        // Anything else is automatic too.
        {"gl", hardwareGl, SurfaceKind::OpenGl, true},
        {"soft", softwareGl, SurfaceKind::Software, true},
        {" software", hardwareGl, SurfaceKind::OpenGl, true},
        {"software ", hardwareGl, SurfaceKind::OpenGl, true},
        {"opengl2", softwareGl, SurfaceKind::Software, true},
        {"\xC3\xA9", softwareGl, SurfaceKind::Software, true},
        // No way to ask: OpenGL, as before the choice existed.
        {"auto", nullptr, SurfaceKind::OpenGl, false},
        {"software", nullptr, SurfaceKind::Software, false},
    };
    // By the table, "opengl" and "software" match in any letter case and are taken without asking.
    // Every other value asks exactly once, and a software answer gives Software. With no question
    // function, the automatic choice falls back to OpenGl.
    for (const Case& c : cases) {
        questionsAsked = 0;
        const SurfaceKind got = glsurface::chooseRenderer(c.value, c.isSoftwareGl);
        const std::string shown = c.value ? std::string("\"") + c.value + "\"" : "(unset)";
        EXPECT_EQ(got, c.expected) << shown << " gave " << kindName(got);
        // Checks the question is asked exactly once for an automatic choice and never otherwise.
        EXPECT_EQ(questionsAsked, c.asks ? 1 : 0) << shown;
    }
}

TEST(SoftwareGlNames, TableOfRendererStrings) {
    struct Case {
        const char* name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI swrast", true},
        {"Software Rasterizer", true},
        {"GDI Generic", true},
        {"D3D12 (Microsoft Basic Render Driver)", true},
        {"LLVMPIPE", true},
        {nullptr, true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
        {"", false},
        {"llvm", false},
    };
    // A null name counts as software while an empty one does not, "LLVMPIPE" matches in capitals,
    // and "llvm" alone does not match.
    for (const Case& c : cases) {
        EXPECT_EQ(glsurface::rendererNameIsSoftware(c.name), c.software) << (c.name ? c.name : "(null)");
    }
}

// Asked while a surface's context is current: the answer matches that
// context's renderer, and the context is still current and usable after.
TEST(OpenGlIsSoftware, MatchesTheRendererAndLeavesTheCurrentContext) {
    glsurface::PlatformSurface* s = glsurface::platform::createSurfaceWindow(0, 4, 4, false);
    ASSERT_NE(s, nullptr) << "no OpenGL surface on this machine";
    // The query works only because the new surface's context is current.
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ASSERT_NE(name, nullptr);
    const std::string renderer = name;

    const bool software = glsurface::platform::openGlIsSoftware();
    EXPECT_EQ(software, glsurface::rendererNameIsSoftware(renderer.c_str())) << renderer;
    std::printf("OpenGL here: %s (%s)\n", renderer.c_str(), software ? "a software rasteriser" : "hardware");
    EXPECT_EQ(glsurface::platform::openGlIsSoftware(), software) << "the answer is kept";

    // Reading GL_RENDERER again, and getting the same string, shows the surface's context is
    // current once more after openGlIsSoftware.
    const char* after = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    ASSERT_NE(after, nullptr) << "no context is current any more";
    EXPECT_EQ(std::string(after), renderer);
    // Clears the 4x4 frame to green and reads it back as 16 RGBA pixels, 64 bytes.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<unsigned char> px(4 * 4 * 4, 0);
    glReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // The far corner too: the throwaway context drew into one pixel only.
    EXPECT_EQ(px[15 * 4 + 0], 0);
    // Index 15 is the last of the 16 pixels, its red byte must be 0 and its green byte 255.
    EXPECT_EQ(px[15 * 4 + 1], 255);
    // Releases the surface with no other objects to free.
    glsurface::platform::releaseSurfaceObjects(s, nullptr, 0);
}

}  // namespace
