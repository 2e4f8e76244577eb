// program/GameEngineLandscape.h
//
// The program's side of the landscape's instanced passes: the record of the
// world's state they read (terrain/LandscapeRenderInputs.h), filled before
// every frame, and the HDR frame's slots for the buildings' refresh, the
// roads, the fence walls, the foliage and the buildings.
#pragma once

class CGameEngine;

void FillLandscapeRenderInputs(CGameEngine& engine);
void InstallLandscapeFramePasses();
