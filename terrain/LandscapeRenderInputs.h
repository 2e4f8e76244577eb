// terrain/LandscapeRenderInputs.h
//
// What the landscape's instanced passes (roads, fence walls, buildings and
// foliage) read of the world each frame that lives above the terrain: the
// night flag, the pause, the dynamic weather's rain, snow and puddle
// strength, and the editor's wireframe view. The program fills the record
// before the frame (program/GameEngineFrame.cpp); tests set it directly.
//
// Threads: main thread only.
#pragma once

struct LandscapeRenderInputs
{
    bool  night = false;              // the world's night flag
    bool  paused = false;
    bool  editorWireframe = false;    // the editor's wireframe view
    bool  worldLoaded = false;        // a world is loaded (foliage refreshes only then)
    bool  indoorLevel = false;
    float rainAmount = 0.0f;          // 0..1
    float snowAmount = 0.0f;          // 0..1
    float puddleStrength = 0.0f;      // the ground's wetness
    float worldSpeed = 1.0f;
};
extern LandscapeRenderInputs g_LandscapeRenderInputs;
