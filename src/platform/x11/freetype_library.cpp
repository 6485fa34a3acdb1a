// FT_Init_FreeType allocates its memory manager with the library and frees
// it in FT_Done_FreeType whatever the reference count; a library shared by a
// font context and its faces needs FT_Done_Library instead, so the memory
// manager here is a static record that is never freed.
#include "platform/x11/freetype_library.h"

#include <cstdlib>

#include FT_LCD_FILTER_H

namespace glsurface::x11 {

namespace {

void* allocate(FT_Memory, long size) { return std::malloc(static_cast<std::size_t>(size)); }

void release(FT_Memory, void* block) { std::free(block); }

void* reallocate(FT_Memory, long, long newSize, void* block) {
    return std::realloc(block, static_cast<std::size_t>(newSize));
}

FT_MemoryRec_ heapMemory = {nullptr, allocate, release, reallocate};

}  // namespace

FT_Library newFreeTypeLibrary() {
    FT_Library library = nullptr;
    if (FT_New_Library(&heapMemory, &library) != 0) return nullptr;
    FT_Add_Default_Modules(library);
    // Builds without the filtering LCD renderer refuse this and use their own
    // per-channel rendering instead, which serves as well.
    FT_Library_SetLcdFilter(library, FT_LCD_FILTER_DEFAULT);
    return library;
}

}  // namespace glsurface::x11
