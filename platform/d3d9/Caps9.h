// platform/d3d9/Caps9.h
//
// What a graphics backend really supports, and the Direct3D caps and format
// answers made from it. The game's device set-up logs the caps and takes its
// fall-backs from them and from the format checks (a texture format it may
// not create, the memory it may fill), so nothing here is a fixed promise:
//   - the gl backend asks the driver: through a short-lived hidden context,
//     once, for the Direct3D object (no device exists when the game reads
//     its caps), and through the device's own context for the device;
//   - the recording backend reports what a test set, by default a plain
//     GL 3.3 driver with block compression that does not say how much
//     memory it has.
//
// Fixed by the layer itself, the same on both backends: the fixed-function
// pipeline combines four texture stages and does no lighting and no vertex
// blending (0 lights, 0 blend matrices); samplers filter at most linearly
// (anisotropy 1); four render targets at once.
//
// Threads: main thread only (the probe makes a window).
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

struct BackendCapabilities
{
    uint32_t maxTextureSide = 8192;      // at most 8192 whatever the driver allows
    bool     blockCompression = true;    // DXT1, DXT3 and DXT5 textures
    uint32_t maxSamples = 4;             // multisampling, 1 to 8
    uint64_t textureMemoryBytes = 0;     // free texture memory; 0: the driver does not say
    uint32_t maxAnisotropy = 1;          // the anisotropic filter's limit; 1 without one
};

void FillCapsFrom(const BackendCapabilities& capabilities, D3DCAPS9* caps);
bool FormatSupportedBy(const BackendCapabilities& capabilities, D3DFORMAT format, uint32_t usage,
                       D3DRESOURCETYPE type);
// GetAvailableTextureMem's answer: the bytes, at most what 32 bits hold.
uint32_t AvailableTextureMemory(const BackendCapabilities& capabilities);

namespace gfx
{
    // The recording backend's answers; a test sets them before it makes the
    // Direct3D object or the device, and puts the defaults back after.
    const BackendCapabilities& RecordingCapabilities();
    void                       SetRecordingCapabilities(const BackendCapabilities& capabilities);
    void                       ResetRecordingCapabilities();
}

// The gl backend. Read asks the current context (false, with a line, below
// OpenGL 3.3); Probed makes a hidden context once and keeps its answers
// (when no context can be made: no block compression, the smallest side
// OpenGL 3.3 promises, a line in the log).
bool                       ReadGlCapabilities(BackendCapabilities* capabilities);
const BackendCapabilities& ProbedGlCapabilities();
