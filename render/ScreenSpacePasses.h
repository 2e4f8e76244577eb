// render/ScreenSpacePasses.h
//
// The screen-space inputs of the HDR final pass: the early post-processing
// pass (depth-like data for depth of field and ambient occlusion), the
// half-resolution ambient-occlusion pass, and the heat-blur texture. Their
// device resources follow the engine's device lifecycle: SetupHeatBlur and the
// engine's LoadScreenSpaceShadows step (which loads the GPU-particle effect)
// run when the game is entered and after every reset; ReleaseHeatBlur,
// ReleaseScreenSpaceShadows and ReleasePostProcessResources run when device
// memory is released and before a reset.
//
// The heat-blur texture is a member of the engine object; the other textures
// are created lazily by their passes and dropped when their console variable
// is switched off.
//
// Threads: main thread only.
#pragma once

class CGameEngine;

void SetupHeatBlur(CGameEngine* engine);               // releases, then loads the heat-blur texture
void ReleaseHeatBlur(CGameEngine* engine);
void ReleaseScreenSpaceShadows(CGameEngine* engine);   // releases the GPU-particle effect
void ReleasePostProcessResources();                    // the post-processing textures and surfaces
