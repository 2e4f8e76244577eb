// world/WorldOverlay.h
//
// The world overlay pass draws the game's world-space debugging and editing
// aids as coloured lines over the 3D scene: the dragged entity, the lights,
// the gameplay triggers, the cameras, the visibility cells and their portals,
// the triangles examined by a mesh ray test under the cursor, the entity and
// effect diagnostics (world/OverlayDiagnostics.h) and, last, the cursor point
// with the ambient-occlusion sample directions. Every group is switched by
// its own console variable or a check box of the editor's "View Elements"
// window, all off by default, so in ordinary play the pass draws nothing of
// its own; it still runs the road, vehicle, navigation and city debug
// drawings, which have switches of their own. While the world editor is
// active it does nothing at all: the editor's viewports draw their own aids.
//
// The pass sets the debug-line device state (no shaders, the LineVertex
// format, no texture in stage 0, lighting and the depth test off), clears the
// shared line array and appends to it with a count of its own, flushing at
// fixed points and whenever a long group reaches kOverlayFlushVertices. It
// leaves lighting and the depth test on, and the ray-test point list empty.
// The HDR frame calls it twice without a headset (into the overlay target,
// then directly); both calls do the same work.
//
// What the pass reads of owners it may not include, or that are not built
// yet, goes through g_WorldOverlayServices; the program fills the game's
// table (program/GameHooksOverlay.cpp). A test assigns a table of its own and
// puts kGameWorldOverlayServices back when it ends.
//
// Threads: main thread, inside the frame's render.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class CBaseEntity;

const int32_t kOverlayFlushVertices = 24000;

// The colours of the pass's own groups, 0xAARRGGBB.
const D3DCOLOR kOverlayWhite            = 0xFFFFFFFF;
const D3DCOLOR kDragLineColour          = 0xFFFF0000;
const D3DCOLOR kFirstLightLineColour    = 0xFF0080FF;
const D3DCOLOR kSecondLightLineColour   = 0xFFFF8000;
const D3DCOLOR kLowLightCrossColour     = 0xFF80FF80;   // light slots 0 to 10
const D3DCOLOR kHighLightCrossColour    = 0xFFFF8080;   // light slots 11 to 127
const int32_t  kLastLowLightSlot        = 10;
const D3DCOLOR kTriggerColour           = 0xFF00FF00;
const D3DCOLOR kVisibleCellColour       = 0xFF007F00;
const D3DCOLOR kHiddenCellColour        = 0xFF7F0000;
const D3DCOLOR kViewerPortalColour      = 0xFF0000FF;
const D3DCOLOR kPortalColour            = 0xFFFFFF00;
const D3DCOLOR kCursorCrossColour       = 0xFFFF0000;
const D3DCOLOR kHemisphereRayColour     = 0xFF00FF00;
const D3DCOLOR kRayTestTriangleColour   = 0xFF4040FF;
const D3DCOLOR kMeshHitCrossColour      = 0xFF00FFFF;

// The check boxes of the editor's "View Elements" window the pass reads.
struct OverlayViewElements
{
    bool lighting = false;    // "Display Lighting Debug Lines"
    bool triggers = false;    // "Display Gameplay Triggers"
    bool cells = false;       // "Display Cells/Portals"
};

// One record of the decal pool, as the decal diagnostics read it.
struct OverlayDecal
{
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
    int32_t     entity;       // slot, -1 none
    int8_t      bone;         // -1 none
};

struct WorldOverlayServices
{
    bool (*m_pfnIsEditorActive)();
    // The other subsystems' debug drawings, in the pass's order.
    void (*m_pfnDrawRoadLotsDebug)();
    void (*m_pfnRenderVehicleDebugLines)();     // only while gv_debug_vehicles is above 0
    void (*m_pfnRenderNavMeshDebugLines)();
    void (*m_pfnDrawProceduralCityDebug)();
    void (*m_pfnDrawCameraDebug)();
    // The up to two light slots that light the entity's position (-1 none).
    void (*m_pfnGetLightingAtPoint)(CBaseEntity* entity, int32_t* first, int32_t* second);
    // The cursor pick: the point and the entity under it (-1 none).
    void (*m_pfnGetCursor)(D3DXVECTOR3* point, int32_t* entity);
    // The strategy view's drag: true with the slot while an entity is dragged.
    bool (*m_pfnGetDraggedEntity)(int32_t* slot);
    OverlayViewElements (*m_pfnGetViewElements)();
    // The ambient-occlusion hemisphere sample points; the count.
    int32_t (*m_pfnGetHemisphereSamples)(const D3DXVECTOR3** points);
    D3DXVECTOR3 (*m_pfnGetLastMeshHit)();
    // The last segment the projectile hit test examined.
    void (*m_pfnGetLastProjectileSegment)(D3DXVECTOR3* from, D3DXVECTOR3* to);

    // What the entity and effect diagnostics read.
    bool  (*m_pfnIsPeerConnected)();            // the game client's peer is active with a connection
    bool  (*m_pfnGetReceivedPosition)(int32_t slot, D3DXVECTOR3* position);   // slots 0 to 917
    bool  (*m_pfnGetDecal)(int32_t index, OverlayDecal* decal);              // false when not in use
    bool  (*m_pfnGetTireTrack)(int32_t index, D3DXVECTOR3* position, D3DXVECTOR3* linked);   // false without a link
    // The 36 bone matrices of a ragdoll for the entity's slot.
    void  (*m_pfnGetRagdollBoneMatrices)(D3DXMATRIX* matrices, int32_t ragdoll, int32_t slot);
    // A joint's model-space position in the server model data of an entity
    // type; false when the type or the joint is not there.
    bool  (*m_pfnGetServerJointPosition)(int32_t type, int32_t joint, D3DXVECTOR3* position);
    float (*m_pfnGetWorldClock)();              // seconds, 0 to 32
    // The world ray cast of the look ray: the hit point (y -9999 when
    // nothing was hit) and normal.
    void  (*m_pfnRayCastWorld)(const D3DXVECTOR3& from, const D3DXVECTOR3& to, int32_t ignore,
                               D3DXVECTOR3* hit, D3DXVECTOR3* normal);
};

extern WorldOverlayServices       g_WorldOverlayServices;
extern const WorldOverlayServices kGameWorldOverlayServices;

void RenderWorldOverlay();
