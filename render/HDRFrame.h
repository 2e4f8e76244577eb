// render/HDRFrame.h
//
// The HDR frame is the scene half of every rendered frame. The engine's render
// step calls UpdateHDRFrameParams once, then RenderHDRFrame once (eye -1), or
// once per eye (0, then 1) while a headset drives the picture, each time with
// that eye's view and projection already in the engine's global matrices and
// half the screen width. RenderHDRFrame fixes the order of everything the
// player sees: the sky, the world pass, the particle and overlay targets, the
// down-scale, adaptation, bright pass and bloom chain (render/HDRFormats.h),
// and one full-screen final pass into the back buffer or the headset's eye
// texture. InitWorldRenderDefaults runs once at start-up, before the device
// exists.
//
// The game's state and the passes of the game folders reach the frame through
// render/HDRFrameHooks.h.
//
// Threads: main thread only, between BeginScene and the GUI pass. Between two
// calls the device has render target 0 on the back buffer with the depth
// surface it had on entry.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

void InitWorldRenderDefaults();
void UpdateHDRFrameParams();                           // shader time, eye point, main-menu orbit camera
void RenderHDRFrame(IDirect3DDevice9* device, int eye);   // eye -1 without a headset, 0 left, 1 right
void RenderWorldPass();
void RenderParticleTargets();
void RenderOverlayTarget(int eye);

// The frame's choices, as pure functions of what they read.
const char* ChooseFinalTechnique(bool mainMenu, bool underwater, bool depthOfField, bool backgroundBlur);
float       ComputeDepthOfFieldScale(float orbitDistance, bool seatedInVehicle, bool aiming);
// The main-menu orbit camera's blend after one frame: grows by the frame time
// (clamped to 10 ms, so fast frames still move it) x 0.0005 while a window is
// open, and starts again at 0 once it reaches 1.
float       AdvanceOrbitBlend(float blend, double frameMs, bool windowOpen);

// Set by the final pass while the eye is under water, cleared at the start of
// every HDR frame; the sound engine reads it between frames to muffle sound.
extern uint8_t g_bCameraUnderwater;
extern uint8_t g_bDOFEnabled;     // from gv_dof, every frame
extern uint8_t g_bSSAOEnabled;    // from gv_ssao, every frame
extern float   g_fOrbitBlend;     // the main-menu orbit camera's blend value
