// world/MainMenuScene.h
//
// The main-menu scene: behind the main menu the game draws the lit,
// self-shadowed city model (part model 29, loaded by LoadRobotParts) through
// the robot renderer, with the robot effect. RenderRobots runs every frame
// from the HDR frame's world pass. Outside the menus it only refreshes the
// shared constants and clears the main-menu scene flag; with a menu window
// open it loads the city on the first frame after a release (or not at all
// after a failed load, until the next device reset), renders the main-menu
// robot's self-shadow map and draws the city with the technique
// "MainMenuVisualization" ("MainMenuVisualizationReflection" in a
// reflection pass, "SelfShadowMap" in the shadow pass). While the city is
// drawn the main-menu scene flag (g_MainMenuVisualization) is set; the final
// pass reads it for its main-menu variant.
//
// Only part model 29 is drawn: any other part in a slot clears the flag and
// draws nothing.
//
// Threads: main thread, inside the frame's render.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CGameEngine;
class CRobot;

// The part models the shadow camera singles out.
const int32_t kRobotPartWide = 7;          // a shadow 1.2 times as wide
const int32_t kRobotPartFollowView = 55;   // a shadow that follows the view
const float   kRobotNearDistance = 25.0f;  // robots nearer than this cast their own shadow

// The shadow camera of a robot's self-shadow pass.
struct RobotShadowCamera
{
    D3DXVECTOR3 eye;
    D3DXVECTOR3 target;
    bool        perspective;   // the robot view's perspective, else orthographic
    float       width;         // orthographic width and height
    float       fieldOfView;   // radians, perspective only
    float       nearZ;
    float       farZ;
};
RobotShadowCamera ComputeRobotShadowCamera(int32_t firstPart, bool mainMenuScene, bool robotView,
                                           const D3DXVECTOR3& robotPosition, const D3DXVECTOR3& lightDirection,
                                           const D3DXVECTOR3& viewPosition);

// clamp(daylight + 0.05, 0, 0.3) / 0.3
float RobotLuminosityScale(float daylight);
// The part kinds that change the detail normals: (lerp, scale).
D3DXVECTOR2 RobotDetailNormal(int32_t partModel);

void RenderRobots(CGameEngine* engine);

// The world pass while the main menu shows: the ambient colour grey
// (100/255, 100/255, 100/255, 1), the sky clock at 7:45, then the robots.
const int32_t kMainMenuSkyHour = 7;
const int32_t kMainMenuSkyMinute = 45;
void RenderMainMenuScene(CGameEngine* engine);
// Draws one part slot of a robot; false when nothing was drawn.
bool RenderRobot(int32_t slot, CRobot& robot, bool reflection, bool shadowPass);
