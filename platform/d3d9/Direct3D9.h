// platform/d3d9/Direct3D9.h
//
// The entry of the graphics layer: Direct3DCreate9 makes the Direct3D object
// on the chosen backend, and the object creates devices on it.
//
// The backend is `gl` (OpenGL 3.3 core through SDL2 and libepoxy) unless the
// environment variable SKARNHOLD_GRAPHICS says `recording`, or a program
// chose one with SetGraphicsBackend before creating the object. The gl
// backend needs its window made with OpenGL (sys::SetWindowsUseOpenGL).
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

enum class EGraphicsBackend { kGl, kRecording };

namespace gfx
{
    // The backend the next Direct3DCreate9 uses; the environment's choice until set.
    EGraphicsBackend GetGraphicsBackend();
    void             SetGraphicsBackend(EGraphicsBackend backend);
    void             ClearGraphicsBackendChoice();       // back to the environment's choice
}

IDirect3D9* Direct3DCreate9(uint32_t sdkVersion);
IDirect3D9* Direct3DCreate9On(EGraphicsBackend backend);
