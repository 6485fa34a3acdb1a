// Which renderer draws a surface's frames: OpenGL, or software into memory.
#pragma once

namespace glsurface { enum class RendererKind { OpenGl, Software }; }
