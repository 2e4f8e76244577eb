// terrain/TerrainFrame.h
//
// The terrain's console services: the level-of-detail distance (`terrain_lod`)
// and wireframe drawing (`terrain_wireframe`), which the road and rock
// renderers follow as well. Main thread only.
#pragma once

// Sets the terrain's level-of-detail distance and prints it; the console
// accepts 100 <= distance < 20000.
void SetTerrainLOD(float distance);

// Toggles wireframe drawing of the terrain and prints the new mode.
void ToggleTerrainWireframe();
