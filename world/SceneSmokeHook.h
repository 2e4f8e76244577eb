// world/SceneSmokeHook.h
//
// The scene smoke: a test hook for the whole program that pictures the
// scene's parts one step at a time. When SKARNHOLD_TEST_SCENE holds a number
// of seconds (1 to 1200) and the round hook (SKARNHOLD_TEST_ROUND) has started
// its round, the round's play is left out and this hook holds the view
// instead. For each step of the table it sets the step's camera, empties the
// step's slot of the HDR frame (the pass that the step is about; the render
// fills the slots every frame and then asks EmptySceneSmokePass) and, for the
// water's step, skips the water's draw; a step on wet ground sets the "Wet"
// weather, as the setup screen's weather choice does (the others the
// "Clear" one); it waits for
// the picture to settle and writes "data\screenshots\SceneSmoke_<step>_without"
// (a BMP); then it leaves the pass in, waits again and writes
// "..._with". It logs where the step's marks fall on the screen
// ("Scene smoke: <step>: changed at pixel (x, y), sky at pixel (x, y)"), the
// mean frame time of each picture's frames ("Scene smoke: <step> without: N
// frames, T ms a frame", the measure of what the pass costs) and,
// after the last step, "Scene smoke: done; exiting", and exits the program
// the way the console's `exit` does. When the seconds run out first it says
// so and exits.
//
// A step's pass may be HDR_PASS_COUNT (no slot: the step's switches alone
// make its first picture), and it may empty further slots with it. A night
// step holds the clock at 02:00 while it runs. A step in the bank places its
// eye and marks in the demo bank's own frame (x across, y up from its floor,
// z towards its door, in world units; yaw 0 looks towards the door) wherever
// the city put the bank. An explosion step sets off an explosion for show
// (no damage) at its changed mark every half second through both pictures,
// so that the same fire and smoke stand in each. The switches for the near
// shadow map and the tile update (gv_virtual_texture_update_limit 0 for the
// first picture) serve the frame measures (scripts/bench-city-frame); steps
// marked for the measures only run when kTestSceneBenchVariable is set, so
// the smoke test does not spend its time on them; that variable also has
// every picture wait for 40 frames, not 12, so that the means hold steadier.
//
// Each part of the scene adds its step to kSceneSmokeSteps; the test that
// runs the program (tests/world/SceneSmokeTest.cpp) reads the pictures.
//
// Threads: main thread only, from the world update.
#pragma once

#include "platform/d3d9/D3DXMath.h"
#include "render/HDRFrameHooks.h"

#include <cstdint>

const char kTestSceneVariable[] = "SKARNHOLD_TEST_SCENE";
// Set (to anything) to run the steps that only the frame measures need too.
const char kTestSceneBenchVariable[] = "SKARNHOLD_TEST_SCENE_BENCH";

struct SceneSmokeStep
{
    const char*   name;
    D3DXVECTOR3   eye;              // world position of the camera
    D3DXVECTOR3   angles;           // pitch, yaw, roll in degrees (0, 0, 0 looks along +z)
    HDRFramePass  pass;             // emptied for the first picture
    bool          skipWater;        // the first picture is drawn without the water, too
    bool          wetGround;        // the step plays in the "Wet" weather (dry ground otherwise)
    D3DXVECTOR3   changed;          // a world point whose pixel the pass must change
    D3DXVECTOR3   sky;              // a world point on the sky, for comparison

    // What a step may add; a row that leaves these out gets the defaults.
    uint64_t      alsoEmptied = 0;         // more slots emptied with `pass`, one bit each (1 << slot)
    bool          night = false;           // the step plays at 02:00 (the round's own clock otherwise)
    bool          inBank = false;          // eye, yaw and marks in the demo bank's frame (see below)
    bool          explosion = false;       // an explosion for show at `changed` every half second
    bool          skipNearShadow = false;  // the first picture is drawn without the near shadow map, too
    bool          skipTileUpdate = false;  // ... and without the virtual texture's tile update
    bool          benchOnly = false;       // run only when kTestSceneBenchVariable is set
};

extern const SceneSmokeStep kSceneSmokeSteps[];
extern const int            kSceneSmokeStepCount;

// Whether the variable asks for the scene smoke (read once).
bool SceneSmokeRequested();
// Runs the scene smoke once a frame from the round hook, after its round has
// started.
void RunSceneSmokeHook();
// Empties the current step's slot of the HDR frame while its first picture
// is due; the render calls it after it has filled the slots for the frame.
void EmptySceneSmokePass();
