// render/ViewState.h
//
// The engine keeps one view state as members of the engine object: the view
// position (the negated eye), the view angles, the ground height under the
// eye, a culling triangle in the ground plane and two heading planes.
// Whoever controls the view in a frame (an entity's input step, the strategy
// view, the spectator camera, the world editor) writes the position and
// angles and then calls SetupViewFrustum with the heading (view yaw + 90
// degrees), which clamps the pitch and derives the culling shapes.
// ResetDefaultView puts the view back at its start; UpdateFreeLookCamera is
// the engine's own free-look movement, run by the input step while free look
// is in use.
//
// Threads: main thread only.
#pragma once

void SetupViewFrustum(float headingDegrees);
void ResetDefaultView();         // position (1000, -1750, 1500), angles 0, then SetupViewFrustum(90)
void UpdateFreeLookCamera();     // one frame of free-look movement

extern float g_fFreeLookSpeed;   // eased towards the target speed, starts at 0
