// engine/gl/gl_api.h: the OpenGL declarations the GL backend draws with. On the desktop libepoxy loads
// the entry points of whatever context the window made; in the browser emscripten binds the OpenGL ES 3
// functions to WebGL2 itself, so its own GLES3 header is the whole API.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
