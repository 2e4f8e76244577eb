// render/HDRFrameHooks.h
//
// What the HDR frame reads of the game and the passes it calls in the game's
// folders. The frame lives below the game subsystems (it may not include the
// world, terrain, entity or interface headers), so the program hands it, once
// per frame before the render step, a record of the game's state
// (g_HDRFrameInputs), and fills at start-up a table of the passes it runs
// (g_HDRFramePasses), one slot per step in the frame's order. An empty slot
// is skipped; tests install recording passes there.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"

#include <cstdint>

class CGameEngine;

struct HDRFrameInputs
{
    bool   mainMenu = false;              // the main menu shows (the GUI's menu-screen flag)
    bool   roundOver = false;             // the start-game or end-of-round screen shows
    bool   editor = false;                // world-editor mode
    bool   editorSingleView = true;       // the editor's one-viewport switch
    bool   skySwitch = true;              // the editor's sky switch (on outside the editor)
    bool   indoorLevel = false;
    bool   viewerInCell = false;          // the viewer stands in a visibility cell
    bool   warRoom = false;
    bool   armyBuilder = false;
    bool   paused = false;
    bool   aiming = false;                // the controlled soldier aims this frame
    bool   controlledEntity = false;      // an entity is controlled
    bool   controlledIsOccupant = false;  // ... and sits in a vehicle seat
    bool   controlledDead = false;
    bool   headset = false;               // a headset drives the picture
    bool   headsetDK2 = false;            // ... the second-generation one (built-in lens constants)
    int    guiOpenWindows = 0;            // open GUI windows
    double mainMenuStartTime = 0.0;       // ms, engine timer
    double controlledDeathTime = 0.0;     // ms, engine timer
    float  mainMenuFade = 0.0f;
    float  nightToneMapLerp = 0.0f;       // the sky clock's night tone-map blend
    D3DXVECTOR3 sunPosition = D3DXVECTOR3(0.0f, -125.0f, 0.0f);   // the sun lies in its negated direction
    bool   zoomed = false;                // the zoomed aim (the crosshair hides)
    D3DXVECTOR3 pickedPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);      // the world point under the cursor
    IDirect3DBaseTexture9* crosshairTexture = nullptr;            // the player's crosshair picture
};

// The robots' shared sprite effect and its vertex declaration, once they
// exist; the sprite passes of the frame draw with them.
struct HDRSpriteEffect
{
    ID3DXEffect*                 effect = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
};
extern HDRSpriteEffect g_HDRSpriteEffect;

// The passes of the frame, in the order it calls them.
enum HDRFramePass : int
{
    HDR_PASS_MAIN_MENU_SCENE,         // main-menu ambient and sky clock, then the robots
    HDR_PASS_GPU_BUILDING_INSTANCES,
    HDR_PASS_PROJECTIVE_TEXTURES,     // with the projected territory texture
    HDR_PASS_WATER_REFLECTION,
    HDR_PASS_IMPOSTER_UPDATE,
    HDR_PASS_EARLY_Z,
    HDR_PASS_SSAO,
    HDR_PASS_TERRAIN,                 // terrain constants and the terrain frame
    HDR_PASS_ROADS,                   // road parameters, alleys, grass, plazas, roads, intersections, corners, extras
    HDR_PASS_FENCES,
    HDR_PASS_ROCKS,
    HDR_PASS_FOLIAGE,                 // low foliage and imposters, 3D foliage
    HDR_PASS_BUILDINGS,               // high, then low buildings
    HDR_PASS_ROBOTS,
    HDR_PASS_NON_HUMAN_ENTITIES,
    HDR_PASS_HUMAN_ENTITIES,
    HDR_PASS_INTERIOR_LIGHTING,
    HDR_PASS_IMPOSTER_SPRITES,
    HDR_PASS_PARALLAX_DECALS,
    HDR_PASS_SPECTATOR_FLARES,
    HDR_PASS_TRAFFIC_LIGHT_SPRITES,
    HDR_PASS_UNIT_MARKERS,
    HDR_PASS_TIRE_TRACKS,
    HDR_PASS_CROSSHAIR,
    HDR_PASS_DEFERRED_PARTICLES,
    HDR_PASS_GPU_PARTICLES,
    HDR_PASS_CHARACTERS,              // the character pass drawn with the GPU particles
    HDR_PASS_LENS_FLARES,
    HDR_PASS_HEADSET_GUI_PLANE,
    HDR_PASS_WORLD_OVERLAY,
    HDR_PASS_COUNT,
};

typedef void (*HDRFramePassFunction)();

extern HDRFrameInputs       g_HDRFrameInputs;
extern HDRFramePassFunction g_HDRFramePasses[HDR_PASS_COUNT];

// The program's fill of g_HDRFrameInputs, the sky dome's inputs and
// g_HDRSpriteEffect from the game's state (program/GameEngineFrame.cpp); the
// render step runs it before every frame.
void FillHDRFrameInputs(CGameEngine& engine);

// Whether a point lies under water (the water of the landscape); null: never.
extern bool (*g_pIsPointUnderWater)(const D3DXVECTOR3& point);
// The textures the final pass samples besides the chain's own: the vignette,
// post-processing, SSAO and heat-blur textures, each may be null.
struct HDRFinalPassTextures
{
    IDirect3DBaseTexture9* vignette = nullptr;
    IDirect3DBaseTexture9* postProcessing = nullptr;
    IDirect3DBaseTexture9* ssaoBlurred = nullptr;
    IDirect3DBaseTexture9* heatBlur = nullptr;
};
extern HDRFinalPassTextures g_HDRFinalPassTextures;
