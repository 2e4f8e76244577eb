// world/OverlayDiagnostics.h
//
// The entity and effect diagnostics of the world overlay pass, run between
// its mesh-ray-test group and its closing group, each under a console
// variable of its own (all 0 by default), in this order:
//   gv_debug_entity_obb               every entity's box (not dead soldiers)
//   gv_debug_server_client_positions  received network positions against the
//                                     entities' own, only with a connection
//   gv_debug_decals                   the decal pool, carried by bones and ragdolls
//   gv_debug_grav_fields              the entity render records as rings or a turning fan
//   gv_debug_ai_nav                   paths (up to 3), street links and ground
//                                     corners (from 3), targets (up to 4), facing
//   gv_debug_entity_bones             skeletons and the held weapon's muzzle
//   gv_debug_skid_marks               tire tracks
//   gv_render_debuglines              the controlled entity's look ray
//   gv_debug_trajectory               weapon rays, depth-tested (2: the controlled entity only)
// Every group that walks the entities goes through the 1024 slots in order.
//
// Values that index tables are checked before use, because several come
// from the network or from other tables: a decal's bone must be 0 to 35, a
// joint's parent must be a joint of the model, and the held weapon's row, its
// view model and its muzzle joint must each be in their tables (the muzzle
// cross is skipped otherwise). A path step of 0 counts as 1, so a path is
// always walked to its end.
//
// COverlayLines is the pass's own count on the shared line array, with the
// append, box and flush helpers every group uses.
//
// Threads: main thread, inside the world overlay pass.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

struct OrientedBox;

const D3DCOLOR kEntityBoxColour          = 0xC8FF00FF;
const D3DCOLOR kReceivedLineColour       = 0xFF00FF00;
const D3DCOLOR kPhysicsBodyCrossColour   = 0xFF0000FF;
const D3DCOLOR kDecalNormalColour        = 0xFF00FF00;
const D3DCOLOR kPathColour               = 0x3200FF00;
const D3DCOLOR kStreetLinkColour         = 0x96FFFF00;
const D3DCOLOR kGroundCornerColour       = 0x96FFFFFF;
const D3DCOLOR kTargetColour             = 0x96FF0000;
const D3DCOLOR kTeam0FacingColour        = 0xFF00C8FF;
const D3DCOLOR kTeam1FacingColour        = 0xFFFFFF00;
const D3DCOLOR kWreckPartColour          = 0xFF00FF00;
const D3DCOLOR kTeam0BoneColour          = 0xFF00FFFF;
const D3DCOLOR kTeam1BoneColour          = 0xFFFFFF00;
const D3DCOLOR kRagdollBoneColour        = 0xFFFF00FF;
const D3DCOLOR kGPUAnimatedBoneColour    = 0xFFFF0000;
const D3DCOLOR kMuzzleCrossColour        = 0xFFFF800A;
const D3DCOLOR kTireTrackColour          = 0xFF00FF00;
const D3DCOLOR kLookHitColour            = 0xFF0000FF;
const D3DCOLOR kLookNormalColour         = 0xFF00FF00;
const D3DCOLOR kWeaponRayColour          = 0xFFC8C8C8;
const D3DCOLOR kAimRayColour             = 0xFFFFFF00;
const int32_t  kDecalRecords             = 300;
const int32_t  kTireTrackRecords         = 1000;

class COverlayLines
{
public:
    void Line(const D3DXVECTOR3& from, const D3DXVECTOR3& to, D3DCOLOR colour);
    void Cross(const D3DXVECTOR3& centre, float halfSize, D3DCOLOR colour);
    void Box(const OrientedBox& box, D3DCOLOR colour);   // the twelve edges
    void Flush();
    void FlushWhenFull();                                 // at kOverlayFlushVertices or more
    int32_t Count() const { return m_Count; }

private:
    int32_t m_Count = 0;
};

void RenderOverlayDiagnostics(COverlayLines& lines);

// The groups one by one, in the order above.
void RenderEntityBoxes(COverlayLines& lines);
void RenderReceivedPositions(COverlayLines& lines);
void RenderDecalDiagnostics(COverlayLines& lines);
void RenderGravityFields(COverlayLines& lines);
void RenderAINavigation(COverlayLines& lines);
void RenderSkeletons(COverlayLines& lines);
void RenderTireTracks(COverlayLines& lines);
void RenderLookRay(COverlayLines& lines);
void RenderWeaponTrajectories(COverlayLines& lines);

// Field colour: alpha from the intensity (0 to 1), red for selector 1, green
// for 2, white otherwise.
D3DCOLOR GravityFieldColour(float intensity, int32_t selector);
