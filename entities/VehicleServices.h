// entities/VehicleServices.h
//
// What the ground vehicles ask of the world around them beyond the entity
// world's services: sounds, the projectile pool, the street nodes' fast
// flag and the nearest road, the HUD's font, sprites, objectives panel,
// help pop-ups and respawn screen, the entity under the cursor, the shop's
// last purchase, text entry and the fly-by camera. One table of functions
// holds every such question, so that the vehicles have one seam and a test
// replaces it in one place.
//
// The program's answers are kGameVehicleServices, filled in the program's
// hooks (program/GameHooksVehicles.cpp): the owners' functions where they
// exist, and where an owner has none yet the least answer, which records its
// call in the call journal. A test that wants other answers assigns a table
// of its own to g_VehicleServices and puts kGameVehicleServices back when it
// ends.
//
// Threads: main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CD3DFont;

struct VehicleServices
{
    void (*m_pfnPlayCue)(const char* name);
    void (*m_pfnPlay3DCue)(const char* name, const D3DXVECTOR3& position);
    // A projectile of the pool: start, direction, speed (units a second),
    // kind (1 heavy bullet, 6 cannon shell), owner slot and damage value.
    void (*m_pfnAddProjectile)(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float speed,
                               int32_t kind, int32_t owner, int32_t value);
    bool (*m_pfnIsStreetNodeFast)(int32_t node);          // the node doubles the traffic speed
    void (*m_pfnFindNearestRoad)(float x, float y, float z);
    bool (*m_pfnIsTextEntryActive)();                     // chat or console takes the keys
    CD3DFont* (*m_pfnHUDFont)();                          // null while there is none
    void (*m_pfnScreenSize)(int32_t* width, int32_t* height);
    // A sprite of the HUD's plain texture, scaled from its 110-pixel square.
    void (*m_pfnDrawSprite)(float scaleX, float scaleY, float x, float y, D3DCOLOR colour);
    void (*m_pfnRenderObjectivesHUD)(uint8_t show);
    void (*m_pfnUpdateHelpPopups)(uint8_t pass);
    void (*m_pfnRenderRespawnScreen)(uint8_t show);
    int32_t (*m_pfnPickEntityUnderCursor)();              // slot, -1 none
    double (*m_pfnLastShopPurchaseTime)();                // ms
    bool (*m_pfnIsShopMenuOpen)();
    double (*m_pfnLastBlindingTime)();                    // ms; the white flash of the HUD
};

extern VehicleServices       g_VehicleServices;
extern const VehicleServices kGameVehicleServices;
