/*
 * Draws debug lines and crosses for entities and effects into the shared line vertex array through
 * COverlayLines. RenderOverlayDiagnostics runs the groups in a fixed order, each gated by its
 * console variable. Each group reads entity slots, decal records, render records, tire tracks or a
 * ray cast, appends through the wrapper, and most end with Flush. The wrapper's m_Count is the
 * only state passed from one group to the next. Groups that can emit many lines also call
 * FlushWhenFull between entities. Anything outside the entity and model tables is asked through
 * g_WorldOverlayServices function pointers.
 */
#include "world/OverlayDiagnostics.h"

#include "city/StreetNodes.h"
#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/OrientedBox.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDescription.h"
#include "entities/EntityPath.h"
#include "entities/EntityTable.h"
#include "models/D3DSkinnedMesh.h"
#include "models/EntityRenderRecord.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "world/ControlModes.h"
#include "world/LineLists.h"
#include "world/WeaponDefinition.h"
#include "world/WorldOverlay.h"

#include <cmath>

namespace
{
    // Multiplying degrees by this gives radians, e.g. 90 * kDegrees is about 1.5708; the ring and
    // fan code works in whole degrees.
    const float    kDegrees = 3.14159265358979f / 180.0f;
    // Written into the hit point's y before the look-ray cast, so a y still equal to it afterwards
    // means the cast reported nothing.
    const float    kNoHit = -9999.0f;
    // A weapon whose view model equals this has no model to take a muzzle joint from, so AddMuzzle
    // skips it.
    const uint16_t kNoViewModel = 65535;

    bool IsDead(CBaseEntity* entity) { return entity->m_State == kStateDead; }

    // Takes the third row of the orientation matrix (its z axis in D3DX's row-vector layout) and
    // normalises it; callers flip its z where their convention needs it.
    D3DXVECTOR3 AimAxis(const D3DXMATRIX& orientation)
    {
        D3DXVECTOR3 d(orientation.m[2][0], orientation.m[2][1], orientation.m[2][2]);
        D3DXVec3Normalize(&d, &d);
        return d;
    }

    // A point carried by a matrix and divided by the resulting w.
    D3DXVECTOR3 TransformPoint(const D3DXVECTOR3& p, const D3DXMATRIX& m)
    {
        D3DXVECTOR3 out;
        D3DXVec3TransformCoord(&out, &p, &m);
        return out;
    }

    // Uses only the upper 3x3 of the matrix, so translation is ignored; the result is not
    // renormalised, and a scaled bone scales the normal too.
    D3DXVECTOR3 TransformDirection(const D3DXVECTOR3& n, const D3DXMATRIX& m)
    {
        D3DXVECTOR3 out;
        D3DXVec3TransformNormal(&out, &n, &m);
        return out;
    }

    // A decal on an entity: carried by the entity's bone (and ragdoll).
    void PlaceDecalOnEntity(CBaseEntity* entity, int32_t slot, int32_t bone, D3DXVECTOR3* p, D3DXVECTOR3* n)
    {
        // Checked before any bone matrix is read, because the bone comes from the decal record.
        const bool validBone = bone >= 0 && bone < kMaxBones;
        // Without a ragdoll or GPU animation the stored point is bone-local: it is carried by the
        // bone matrix, scaled by the model scale and offset by the entity position. With an
        // invalid bone only the entity offset is added.
        if (entity->m_Ragdoll == -1 && !entity->m_bGPUAnimated)
        {
            if (validBone)
            {
                const D3DXMATRIX& b = entity->m_BoneMatrices[bone];
                *p = TransformPoint(*p, b) * entity->GetModelScale();
                *n = TransformDirection(*n, b);
                // For physics type 2 the z of both point and normal is flipped after the bone
                // transform, the same flip AddFacing applies to that type's facing.
                if (entity->GetPhysicsType() == 2)
                {
                    p->z = -p->z;
                    n->z = -n->z;
                }
            }
            *p += entity->m_vPosition;
            return;
        }
        // A ragdoll or GPU-animated entity with an invalid bone leaves the decal at its recorded
        // position, with no entity offset.
        if (!validBone)
            return;
        // Filled with identity first, so any entry the callback leaves untouched does not move the
        // point.
        D3DXMATRIX ragdoll[kMaxBones];
        for (D3DXMATRIX& m : ragdoll)
            m = IdentityMatrix();
        g_WorldOverlayServices.m_pfnGetRagdollBoneMatrices(ragdoll, entity->m_Ragdoll, slot);
        const D3DXMATRIX& r = ragdoll[bone];
        const D3DXMATRIX& b = entity->m_BoneMatrices[bone];
        *p = TransformPoint(TransformPoint(*p, r), b);
        *n = TransformDirection(TransformDirection(*n, r), b);
    }

    // Draws from *q (the caller passes the entity position) through the remaining path points, and
    // leaves *q at the last point drawn.
    void AddPath(COverlayLines& lines, CBaseEntity* entity, D3DXVECTOR3* q)
    {
        const EntityPath* path = entity->m_pPath;
        // Paths are drawn only while gv_debug_ai_nav is 3 or less.
        if (!path || path->count <= 0 || !path->points || gv_debug_ai_nav > 3.0f)
            return;
        const int32_t n = path->count;
        // A step of 0 would never reach the end of the path.
        const int32_t step = entity->m_PathStep > 0 ? entity->m_PathStep : 1;
        // Starts one step past the current index and never below 2: an index of 0 with step 1
        // gives 1, which is raised to 2.
        int32_t i = entity->m_PathIndex + step;
        if (i < 2)
            i = 2;
        // Example: n = 10, step 3, index 0 visits i = 3 and 6 (points 3 and 6), then i = 9, which
        // is within a step of the end and draws to points[10]; i = 12 stops.
        for (; i <= n; i += step)
        {
            // Near the end the final point replaces points[i], so the last segment always reaches
            // points[n].
            const D3DXVECTOR3 target = i >= n - step ? path->points[n] : path->points[i];
            lines.Line(*q, target, kPathColour);
            *q = target;
            // Flushed after each segment, since a long path can add many lines.
            lines.FlushWhenFull();
        }
    }

    void AddStreetLink(COverlayLines& lines, CBaseEntity* entity, int32_t type)
    {
        // Drawn only from gv_debug_ai_nav 3 up, only for physics type 3, and only for an entity
        // that follows street nodes and has one.
        if (gv_debug_ai_nav < 3.0f || !entity->m_bFollowsStreetNodes || entity->m_StreetNode == -1 || type != 3)
            return;
        const D3DXVECTOR3 e = entity->m_vPosition;
        const int32_t nodes = static_cast<int32_t>(g_VehicleNodes.size());
        const int32_t at = entity->m_StreetNode;
        // The node index is checked against g_VehicleNodes before it is read.
        if (at >= 0 && at < nodes)
        {
            const VehicleNode& node = g_VehicleNodes[at];
            // The forward link is preferred; the backward link is used when the forward link is
            // -1, and the result is bounds-checked too.
            const int32_t link = node.forwardNode != -1 ? node.forwardNode : node.backwardNode;
            if (link >= 0 && link < nodes)
            {
                const VehicleNode& linked = g_VehicleNodes[link];
                lines.Line(e, D3DXVECTOR3(linked.x, linked.y, linked.z), kStreetLinkColour);
            }
        }
        // The four ground corners form a closed loop at the entity's height; (c + 1) % 4 joins
        // corner 3 back to corner 0.
        for (int c = 0; c < 4; ++c)
        {
            const int next = (c + 1) % 4;
            lines.Line(D3DXVECTOR3(entity->m_vCorners[c][0], e.y, entity->m_vCorners[c][1]),
                       D3DXVECTOR3(entity->m_vCorners[next][0], e.y, entity->m_vCorners[next][1]),
                       kGroundCornerColour);
        }
    }

    void AddFacing(COverlayLines& lines, CBaseEntity* entity, int32_t type)
    {
        // Types 0 and 1 draw no facing.
        if (type == 0 || type == 1)
            return;
        D3DXVECTOR3 d = AimAxis(entity->m_matOrientation);
        // Example: m_Size 40 gives a 9-unit line and a cross of half-size 1.35; type 2 instead
        // always uses 10 units with z flipped.
        float length = entity->m_Size * 0.225f;
        if (type == 2)
        {
            length = 10.0f;
            d.z = -d.z;
        }
        const D3DCOLOR colour = entity->m_Team == 0   ? kTeam0FacingColour
                                : entity->m_Team == 1 ? kTeam1FacingColour
                                                      : kOverlayWhite;
        // Raised 1 unit so the line clears the ground.
        const D3DXVECTOR3 s = entity->m_vPosition + D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        lines.Line(s, s + d * length, colour);
        lines.Cross(s, length * 0.15f, colour);
    }

    D3DCOLOR BoneColour(CBaseEntity* entity)
    {
        // The team colour comes first, ragdoll overrides it, and GPU animation overrides both, so
        // a GPU-animated entity with a ragdoll gets the GPU colour.
        D3DCOLOR colour = kOverlayWhite;
        if (entity->m_Team == 0)
            colour = kTeam0BoneColour;
        else if (entity->m_Team == 1)
            colour = kTeam1BoneColour;
        if (entity->m_Ragdoll != -1 || entity->m_bGPUAnimated)
            colour = kRagdollBoneColour;
        if (entity->m_bGPUAnimated)
            colour = kGPUAnimatedBoneColour;
        return colour;
    }

    // The held weapon's muzzle; every index is checked, and any that is
    // outside its table skips the cross.
    void AddMuzzle(COverlayLines& lines, CBaseEntity* entity, float size)
    {
        int32_t slot = entity->m_CurrentSlot;
        // The current slot is clamped into the inventory: -1 reads slot 0, and a slot past the end
        // reads the last.
        slot = slot < 0 ? 0 : slot >= kInventorySlots ? kInventorySlots - 1 : slot;
        const int32_t row = entity->m_Inventory[slot].m_Weapon;
        if (row < 0 || row >= kMaxWeapons)
            return;
        const WeaponDefinition& weapon = g_WeaponTable[row];
        // Each index is checked against its table before the joint lookup uses it.
        if (weapon.m_ViewModel == kNoViewModel || weapon.m_MuzzleJoint < 0 || weapon.m_ViewModel >= kMaxEntityTypes)
            return;
        D3DXVECTOR3 joint;
        // A false return from the service means there is no joint position, so no cross is drawn.
        if (!g_WorldOverlayServices.m_pfnGetServerJointPosition(weapon.m_ViewModel, weapon.m_MuzzleJoint, &joint))
            return;
        D3DXVECTOR3 point;
        // The joint position is handed to the entity's hand-bone helper, which gives the world
        // point for the cross.
        entity->GetHandBonePoint(&point, joint.x, joint.y, joint.z);
        lines.Cross(point, size, kMuzzleCrossColour);
    }

    void AddSkeleton(COverlayLines& lines, CBaseEntity* entity, const CD3DSkinnedMesh& mesh, float size)
    {
        const int32_t joints = static_cast<int32_t>(mesh.m_Joints.size());
        const D3DCOLOR colour = BoneColour(entity);
        // Each joint gets a white cross, and a line to its parent in the entity's bone colour.
        for (int32_t j = 0; j < joints; ++j)
        {
            D3DXVECTOR3 p;
            entity->GetBoneWorldPosition(&p, j);
            lines.Cross(p, size, kOverlayWhite);
            const int32_t parent = mesh.m_Joints[j].m_Parent;
            // A parent beyond the model's joints is read as no parent.
            if (parent == -1 || parent >= joints)
                continue;
            // A negative parent other than -1 draws the line to the entity origin instead of to a
            // joint.
            D3DXVECTOR3 q = entity->m_vPosition;
            if (parent >= 0)
                entity->GetBoneWorldPosition(&q, parent);
            lines.Line(p, q, colour);
        }
        AddMuzzle(lines, entity, size);
    }

    const CD3DSkinnedMesh* LevelZeroModel(int32_t type)
    {
        if (type < 0 || type >= kMaxEntityModels)
            return nullptr;
        // Only level 0 of each model is used; an out-of-range type gives nullptr and its entity is
        // skipped.
        return pEntityModels[type][0];
    }

    void AddRing(COverlayLines& lines, const D3DXVECTOR3& c, float r, D3DCOLOR colour)
    {
        // 180 steps of 2 degrees draw two circles of radius r: one in the horizontal xz plane and
        // one in the vertical xy plane.
        for (int t = 0; t < 360; t += 2)
        {
            const float a = t * kDegrees, b = (t + 2) * kDegrees;
            lines.Line(D3DXVECTOR3(c.x - r * std::sin(a), c.y, c.z - r * std::cos(a)),
                       D3DXVECTOR3(c.x - r * std::sin(b), c.y, c.z - r * std::cos(b)), colour);
            lines.Line(D3DXVECTOR3(c.x - r * std::sin(a), c.y - r * std::cos(a), c.z),
                       D3DXVECTOR3(c.x - r * std::sin(b), c.y - r * std::cos(b), c.z), colour);
        }
    }

    void AddFan(COverlayLines& lines, const D3DXVECTOR3& c, float r, D3DCOLOR colour)
    {
        // The fan's heading turns 12 degrees per unit of the world clock, negated, so it rotates
        // as the clock advances.
        const float theta = -(12.0f * g_WorldOverlayServices.m_pfnGetWorldClock());
        // The two edges sit 35 degrees either side of the heading; each is drawn r/4 above and r/4
        // below the centre, giving four lines.
        const float phi1 = (theta + 35.0f) * kDegrees, phi2 = (theta - 35.0f) * kDegrees;
        const float quarter = r / 4.0f;
        lines.Line(c, D3DXVECTOR3(c.x - r * std::sin(phi1), c.y + quarter, c.z - r * std::cos(phi1)), colour);
        lines.Line(c, D3DXVECTOR3(c.x - r * std::sin(phi2), c.y + quarter, c.z - r * std::cos(phi2)), colour);
        lines.Line(c, D3DXVECTOR3(c.x - r * std::sin(phi1), c.y - quarter, c.z - r * std::cos(phi1)), colour);
        lines.Line(c, D3DXVECTOR3(c.x - r * std::sin(phi2), c.y - quarter, c.z - r * std::cos(phi2)), colour);
    }
}

void COverlayLines::Line(const D3DXVECTOR3& from, const D3DXVECTOR3& to, D3DCOLOR colour)
{
    // Appends one segment to the shared array at m_Count; kSharedLineCapacity is passed as the
    // append's limit.
    AddLineToList(&m_Count, g_LineVertices, from, to, colour, kSharedLineCapacity);
}

void COverlayLines::Cross(const D3DXVECTOR3& centre, float halfSize, D3DCOLOR colour)
{
    AddCrossToLineList(&m_Count, g_LineVertices, centre, halfSize, colour, kSharedLineCapacity);
}

void COverlayLines::Box(const OrientedBox& box, D3DCOLOR colour)
{
    D3DXVECTOR3 corners[8];
    for (int i = 0; i < 8; ++i)
    {
        // Bits 0, 1 and 2 of i choose the sign on x, y and z; e.g. i = 5 (binary 101) is (+x, -y,
        // +z) in box space, then the box transform places it.
        const D3DXVECTOR3 local((i & 1) ? box.halfExtents.x : -box.halfExtents.x,
                                (i & 2) ? box.halfExtents.y : -box.halfExtents.y,
                                (i & 4) ? box.halfExtents.z : -box.halfExtents.z);
        corners[i] = TransformPoint(local, box.transform);
    }
    // The twelve pairs of corners that differ in one sign.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit))
                Line(corners[i], corners[i | bit], colour);
}

void COverlayLines::Flush()
{
    // Hands the counted vertices to FlushLineList together with the wrapper's count.
    FlushLineList(&m_Count, g_LineVertices);
}

void COverlayLines::FlushWhenFull()
{
    // Flushes only once the count reaches kOverlayFlushVertices, so one flush covers several
    // entities.
    if (m_Count >= kOverlayFlushVertices)
        Flush();
}

D3DCOLOR GravityFieldColour(float intensity, int32_t selector)
{
    // Alpha is intensity * 255 truncated, keeping the low 8 bits: 0.5 gives 127 (0x7F), and with
    // selector 1 the colour is 0x7FFF0000; 1.5 gives 382, which wraps to 126.
    const uint32_t alpha = static_cast<uint32_t>(static_cast<int32_t>(intensity * 255.0f)) & 0xFFu;
    const uint32_t rgb = selector == 1 ? 0x00FF0000u : selector == 2 ? 0x0000FF00u : 0x00FFFFFFu;
    return (alpha << 24) + rgb;
}

void RenderOverlayDiagnostics(COverlayLines& lines)
{
    if (gv_debug_entity_obb > 0.0f)
        RenderEntityBoxes(lines);
    if (gv_debug_server_client_positions > 0.0f)
        RenderReceivedPositions(lines);
    if (gv_debug_decals > 0.0f)
        RenderDecalDiagnostics(lines);
    if (gv_debug_grav_fields > 0.0f)
        RenderGravityFields(lines);
    if (gv_debug_ai_nav > 0.0f)
        RenderAINavigation(lines);
    if (gv_debug_entity_bones > 0.0f)
        RenderSkeletons(lines);
    if (gv_debug_skid_marks > 0.0f)
        RenderTireTracks(lines);
    // Needs a controlled entity because RenderLookRay reads it without a check.
    if (gv_render_debuglines >= 1.0f && g_pControlledEntity)
        RenderLookRay(lines);
    if (gv_debug_trajectory > 0.0f)
        RenderWeaponTrajectories(lines);
}

void RenderEntityBoxes(COverlayLines& lines)
{
    // Entities of physics type 2 that are dead are left out; this group appends without flushing
    // itself.
    for (CBaseEntity* entity : g_pEntities)
        if (entity && !(entity->GetPhysicsType() == 2 && IsDead(entity)))
            lines.Box(entity->m_Box, kEntityBoxColour);
}

void RenderReceivedPositions(COverlayLines& lines)
{
    // Without a connected peer there are no received positions to compare against.
    if (!g_WorldOverlayServices.m_pfnIsPeerConnected())
        return;
    // Only the networked slots have received positions; each pair is a white cross at the received
    // point and a line to the entity's own position.
    for (int32_t slot = 0; slot < kNetworkedEntities; ++slot)
    {
        CBaseEntity* entity = g_pEntities[slot];
        D3DXVECTOR3 r;
        if (!entity || !g_WorldOverlayServices.m_pfnGetReceivedPosition(slot, &r))
            continue;
        const D3DXVECTOR3 e = entity->m_vPosition;
        lines.Cross(r, 1.0f, kOverlayWhite);
        lines.Line(r, e, kReceivedLineColour);
        // An extra cross marks entities that use a vehicle or a character body.
        if (entity->m_bUseVehicle || entity->m_bUseCharacterBody)
            lines.Cross(e, 1.25f, kPhysicsBodyCrossColour);
    }
}

void RenderDecalDiagnostics(COverlayLines& lines)
{
    for (int32_t i = 0; i < kDecalRecords; ++i)
    {
        OverlayDecal decal;
        if (!g_WorldOverlayServices.m_pfnGetDecal(i, &decal))
            continue;
        D3DXVECTOR3 p = decal.position, n = decal.normal;
        const int32_t slot = decal.entity;
        // A decal whose entity slot is out of range or empty is drawn in world space as recorded.
        CBaseEntity* entity = slot >= 0 && slot < kMaxEntities ? g_pEntities[slot] : nullptr;
        if (entity)
        {
            // A decal on an entity without the root flag is not drawn.
            if (!entity->GetRootFlag())
                continue;
            PlaceDecalOnEntity(entity, slot, decal.bone, &p, &n);
        }
        lines.Cross(p, 0.5f, kOverlayWhite);
        // The normal is drawn 2 units long from the decal point.
        lines.Line(p, p + n * 2.0f, kDecalNormalColour);
    }
    lines.Flush();
}

void RenderGravityFields(COverlayLines& lines)
{
    for (int32_t i = 0; i < kMaxEntityRenderRecords; ++i)
    {
        const CEntityRenderRecord& record = g_EntityRenderRecords[i];
        // Kind 0 marks an unused record; kinds 1 and 3 draw rings, kind 2 a fan, and any other
        // kind draws nothing.
        if (record.m_nKind == 0)
            continue;
        const D3DCOLOR colour = GravityFieldColour(record.m_fOpacity, record.m_nMarkerColour);
        if (record.m_nKind == 1 || record.m_nKind == 3)
            AddRing(lines, record.m_vPosition, record.m_fScale, colour);
        else if (record.m_nKind == 2)
            AddFan(lines, record.m_vPosition, record.m_fScale, colour);
    }
    lines.Flush();
}

void RenderAINavigation(COverlayLines& lines)
{
    for (CBaseEntity* entity : g_pEntities)
    {
        if (!entity || IsDead(entity))
            continue;
        const int32_t type = entity->GetPhysicsType();
        // q starts at the entity position and is advanced by AddPath.
        D3DXVECTOR3 q = entity->m_vPosition;
        AddPath(lines, entity, &q);
        AddStreetLink(lines, entity, type);
        // The line to the target is drawn only while gv_debug_ai_nav is 4 or less.
        if (entity->m_pTarget && gv_debug_ai_nav <= 4.0f)
            lines.Line(entity->m_vPosition, entity->m_pTarget->m_vPosition, kTargetColour);
        AddFacing(lines, entity, type);
        lines.FlushWhenFull();
    }
    lines.Flush();
}

void RenderSkeletons(COverlayLines& lines)
{
    // The console variable's value also serves as the half-size of each joint cross.
    const float size = gv_debug_entity_bones;
    for (CBaseEntity* entity : g_pEntities)
    {
        if (!entity || entity->m_Type == -1)
            continue;
        const CD3DSkinnedMesh* mesh = LevelZeroModel(entity->m_Type);
        if (!mesh)
            continue;
        // A wrecked entity, unless of physics type 2, shows one cross per part body instead of a
        // skeleton.
        if (entity->m_bWrecked && entity->GetPhysicsType() != 2)
        {
            D3DXVECTOR3 part;
            const int32_t parts = entity->GetPartBodyCount();
            for (int32_t i = 0; i < parts; ++i)
            {
                entity->GetPartBodyPosition(&part, i);
                lines.Cross(part, 1.0f, kWreckPartColour);
            }
        }
        else
            AddSkeleton(lines, entity, *mesh, size);
        lines.FlushWhenFull();
    }
    lines.Flush();
}

void RenderTireTracks(COverlayLines& lines)
{
    for (int32_t i = 0; i < kTireTrackRecords; ++i)
    {
        D3DXVECTOR3 position, linked;
        if (!g_WorldOverlayServices.m_pfnGetTireTrack(i, &position, &linked))
            continue;
        lines.Line(position, linked, kTireTrackColour);
        lines.Cross(position, 0.1f, kOverlayWhite);
    }
    lines.Flush();
}

void RenderLookRay(COverlayLines& lines)
{
    CBaseEntity* entity = g_pControlledEntity;
    const D3DXVECTOR3 d = AimAxis(entity->m_matOrientation);
    // The ray starts 8 units above the entity and runs 15 units along the aim axis with z flipped.
    const D3DXVECTOR3 s = entity->m_vPosition + D3DXVECTOR3(0.0f, 8.0f, 0.0f);
    const D3DXVECTOR3 e = s + D3DXVECTOR3(d.x, d.y, -d.z) * 15.0f;
    D3DXVECTOR3 hit(0.0f, kNoHit, 0.0f), normal(0.0f, 0.0f, 0.0f);
    // The entity's own ID is passed, presumably to keep it out of its own ray test.
    g_WorldOverlayServices.m_pfnRayCastWorld(s, e, entity->m_ID, &hit, &normal);
    // With no reported hit the cross sits at the ray's end.
    if (hit.y == kNoHit)
        hit = e;
    lines.Line(s, e, kOverlayWhite);
    lines.Cross(hit, 1.0f, kLookHitColour);
    lines.Line(hit, hit + normal * 2.0f, kLookNormalColour);
    lines.Flush();
}

void RenderWeaponTrajectories(COverlayLines& lines)
{
    IDirect3DDevice9* device = g_pD3DDevice;
    // Depth testing is switched on for this group only and switched off again at its end.
    if (device)
        device->SetRenderState(D3DRS_ZENABLE, 1);   // hidden behind the scene
    for (CBaseEntity* entity : g_pEntities)
    {
        if (!entity || IsDead(entity))
            continue;
        const int32_t type = entity->GetPhysicsType();
        // Only physics types 0, 2, 3 and 4 have weapon rays drawn.
        if (type != 2 && type != 3 && type != 4 && type != 0)
            continue;
        // At level 2 or above only the controlled entity is drawn.
        if (gv_debug_trajectory >= 2.0f && entity != g_pControlledEntity)
            continue;
        D3DXVECTOR3 o1(0, 0, 0), d1(0, 0, 0), o2(0, 0, 0), d2(0, 0, 0);
        entity->GetWeaponRay(&o1, &d1, &o2, &d2);
        // The first ray is drawn 10000 units long; the second, 10 units, only for physics type 2.
        lines.Line(o1, o1 + d1 * 10000.0f, kWeaponRayColour);
        if (type == 2)
            lines.Line(o2, o2 + d2 * 10.0f, kAimRayColour);
        lines.FlushWhenFull();
    }
    lines.Flush();
    if (device)
        device->SetRenderState(D3DRS_ZENABLE, 0);
}
