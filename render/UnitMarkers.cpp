/*
 * Picks, for each of the 1024 entity records the program gathers, one marker kind, size and world
 * point, then draws the markers one kind at a time. RenderUnitMarkers chooses every marker once
 * into a static array. For each of the 17 kinds, BuildUnitMarkerSweep writes that kind's upright
 * billboards into the shared marker vertex array, and DrawSpriteTriangles draws them with the
 * kind's picture and colour. ChooseUnitMarker applies its rules in order, with later rules
 * overwriting kind and size, and MarkerPoint places the marker using the final kind and size.
 */
#include "render/UnitMarkers.h"

#include "engine/Direct3D.h"
#include "render/HDRFrameHooks.h"
#include "render/SpriteDraw.h"
#include "render/WorldSprites.h"

#include <algorithm>

UnitMarkerInputs g_UnitMarkerInputs;

namespace
{
    const int32_t kEntityTypeControlPoint = 3;
    const int32_t kEntityTypeTurret = 41;
    const int32_t kEntityTypeGrenade = 83;
    const int32_t kEntityTypeRocket = 106;
    const int32_t kPhysicsBuildingType = 0;
    const int32_t kPhysicsHumanType = 2;
    const int32_t kPhysicsTreadedType = 3;
    const int32_t kPhysicsWheeledType = 4;

    // Frame-level hiding is checked by the caller. Here an entity passes only when it is present,
    // is not the controlled one, and is not a building unless it is a turret. A teamless entity
    // also passes only when it is a control point or turret not attached to the controlled entity,
    // and under the practice rule an undrawn entity never passes.
    bool Considered(const UnitMarkerEntity& e, const UnitMarkerFrame& frame)
    {
        if (!e.present || e.controlled)
            return false;
        if (e.physicsType == kPhysicsBuildingType && e.entityType != kEntityTypeTurret)
            return false;
        const bool controlKind = e.entityType == kEntityTypeControlPoint || e.entityType == kEntityTypeTurret;
        if (e.team == -1 && (!controlKind || e.attachedToControlled))
            return false;
        return !(frame.practiceDrawFlagRule && !e.drawFlag);
    }

    // The point over the entity, each later rule overriding the earlier.
    D3DXVECTOR3 MarkerPoint(const UnitMarkerEntity& e, int32_t kind, float size)
    {
        // The size passed in already includes the distance factor, so every height offset below
        // grows with camera distance just as the marker does.
        const float modelTop = e.modelHeight * e.modelScale;
        D3DXVECTOR3 p = e.position + D3DXVECTOR3(0.0f, modelTop + 6.0f * size, 0.0f);
        const bool soldier = e.physicsType == kPhysicsHumanType;
        if (soldier && (kind == 1 || kind == MARKER_KIND_DEAD))
            p = e.head + D3DXVECTOR3(0.0f, 11.0f * size, 0.0f);
        if (kind == 7 || kind == 9 || kind == 10 || kind == 15 || kind == 16)
            p = e.position + D3DXVECTOR3(0.0f, 2.0f * size, 0.0f);
        if (soldier && !e.dead)
            p = e.bone7 + D3DXVECTOR3(0.0f, 4.0f * size + (kind == MARKER_KIND_TEAM ? 1.0f : 0.0f), 0.0f);
        // Vehicles keep x and z from the rules above and take only their height from bone 0.
        if (e.physicsType == kPhysicsTreadedType || e.physicsType == kPhysicsWheeledType)
            p.y = e.bone0Height + modelTop + 4.0f * size;
        if (e.entityType == kEntityTypeTurret)
            p.y = e.position.y + modelTop + 15.0f * size;
        return p;
    }
}

float UnitMarkerDistanceFactor(float cameraDistance)
{
    // Example: at 10400 units h = 0.5 and the factor is 12.8; at 400 units or closer it is 0.3,
    // and at 20400 or farther it is 25.3.
    const float h = std::clamp((cameraDistance - 400.0f) / 20000.0f, 0.0f, 1.0f);
    return 25.0f * h + 0.3f;
}

UnitMarker ChooseUnitMarker(const UnitMarkerEntity& e, const UnitMarkerFrame& frame)
{
    UnitMarker none;
    if (frame.hidden || !Considered(e, frame))
        return none;
    int32_t kind = MARKER_KIND_FRIEND;
    float size = 1.0f;
    if (!e.ownerAllied)
        kind = MARKER_KIND_TEAM, size = 0.4f;
    if (e.dead)
        kind = MARKER_KIND_DEAD, size = 1.0f;
    if (e.entityType == kEntityTypeGrenade && e.health > 0)
        kind = MARKER_KIND_GRENADE, size = 0.5f;
    if (e.entityType == kEntityTypeRocket && e.health > 0)
        kind = MARKER_KIND_RPG, size = 0.75f;
    // A living entity on another team becomes an enemy marker whatever was chosen above, even a
    // grenade or rocket.
    if (!e.dead && e.team != frame.localTeam)
        kind = MARKER_KIND_ENEMY, size = 0.6f;
    if (e.entityType == kEntityTypeControlPoint || e.entityType == kEntityTypeTurret)
    {
        // Control points and turrets within 20 units of the camera get no marker, and turrets get
        // none while control points are hidden.
        if (e.cameraDistance < 20.0f || (e.entityType == kEntityTypeTurret && frame.controlPointsHidden))
            return none;
        kind = MARKER_KIND_CONTROL, size = 2.0f;
    }
    if (!e.dead && (e.selected || (frame.controlledExists && e.targeted && frame.strategyTargetShown)))
        kind = MARKER_KIND_SELECTED, size = 1.0f;
    // Team markers are dropped entirely while a controlled entity exists.
    if (frame.controlledExists && kind == MARKER_KIND_TEAM)
        return none;
    if ((e.targeted || e.underCursor) && !e.dead && e.team == frame.localTeam && e.ownerAllied)
        size *= 1.3f;
    // Example: a living enemy at 10400 units gets 0.6 x 12.8 = 7.68.
    size *= UnitMarkerDistanceFactor(e.cameraDistance);
    return UnitMarker{ kind, size, MarkerPoint(e, kind, size) };
}

D3DXVECTOR4 UnitMarkerColour(int32_t kind, int32_t localTeam, float pulseClock)
{
    switch (kind)
    {
    case 0: case 1: case 4: case 5: case 6: case 11: case 14:
        if (localTeam == 1)
            return D3DXVECTOR4(167.0f / 255.0f, 124.0f / 255.0f, 34.0f / 255.0f, 1.0f);
        if (localTeam == 2)
            return D3DXVECTOR4(18.0f / 255.0f, 125.0f / 255.0f, 36.0f / 255.0f, 1.0f);
        return D3DXVECTOR4(28.0f / 255.0f, 60.0f / 255.0f, 104.0f / 255.0f, 1.0f);
    case 8:
        return D3DXVECTOR4(0.45f, 0.45f, 0.45f, 1.0f);
    case 12: case 13:
        return D3DXVECTOR4(0.6f, 0.1f, 0.1f, 1.0f);
    case 15: case 16:
    {
        // With the clock in 0..32, the grey runs from 0.2 to about 0.52.
        const float p = pulseClock / 99.0f + 0.2f;
        return D3DXVECTOR4(p, p, p, 1.0f);
    }
    default:   // 2, 3, 7, 9, 10
        return D3DXVECTOR4(0.35f, 0.35f, 0.35f, 1.0f);
    }
}

int32_t UnitMarkerPicture(int32_t kind)
{
    switch (kind)
    {
    case 0: case 8: case 12: return MARKER_PICTURE_UNIT;
    case 1: case 13: return MARKER_PICTURE_DEAD;
    case 4: return MARKER_PICTURE_RPG;
    case 5: return MARKER_PICTURE_GRENADE;
    case 6: return MARKER_PICTURE_LANDMINE;
    case 7: return MARKER_PICTURE_CONTROL_POINT;
    case 11: return MARKER_PICTURE_TEAM;
    case 14: return MARKER_PICTURE_MEDIC_KIT;
    default: return -1;
    }
}

void ChooseUnitMarkers(const UnitMarkerInputs& in, UnitMarker out[kUnitMarkerEntities])
{
    for (int32_t i = 0; i < kUnitMarkerEntities; ++i)
        out[i] = ChooseUnitMarker(in.entities[i], in.frame);
}

int32_t BuildUnitMarkerSweep(const UnitMarker markers[kUnitMarkerEntities], int32_t kind, const D3DXVECTOR3& eye,
                             SpriteVertex* out)
{
    int32_t written = 0;
    for (int32_t i = 0; i < kUnitMarkerEntities; ++i)
        if (markers[i].kind == kind)
            written = AppendUprightBillboard(out, written, markers[i].point, 10.0f * markers[i].size, eye);
    return written;
}

void RenderUnitMarkers()
{
    const UnitMarkerInputs& in = g_UnitMarkerInputs;
    IDirect3DDevice9* device = g_pD3DDevice;
    ID3DXEffect* effect = g_HDRSpriteEffect.effect;
    if (in.frame.hidden || !effect || !device)
        return;
    // Static so the 1024 markers stay off the stack; each frame overwrites all of them before any
    // sweep reads them.
    static UnitMarker s_Markers[kUnitMarkerEntities];
    ChooseUnitMarkers(in, s_Markers);
    for (int32_t kind = 0; kind < kUnitMarkerKinds; ++kind)
    {
        const int32_t count = BuildUnitMarkerSweep(s_Markers, kind, in.eye, g_MarkerVertices);
        // Fewer than three vertices make no triangle, so an empty kind sets no colour and issues
        // no draw.
        if (count < 3)
            continue;
        const int32_t picture = UnitMarkerPicture(kind);
        const D3DXVECTOR4 colour = UnitMarkerColour(kind, in.frame.localTeam, in.frame.pulseClock);
        effect->SetVector("gUnitMarkerColor", &colour);
        // Depth testing is off only for the control kind's draw and is set back to enabled after
        // it, so the kinds drawn later are depth-tested.
        if (kind == MARKER_KIND_CONTROL)
            device->SetRenderState(D3DRS_ZENABLE, 0);
        // Kinds with no picture slot draw with a null texture.
        DrawSpriteTriangles(effect, "UnitMarker", picture >= 0 ? in.pictures[picture] : nullptr, g_MarkerVertices,
                            count, CurrentSpriteMatrices());
        if (kind == MARKER_KIND_CONTROL)
            device->SetRenderState(D3DRS_ZENABLE, 1);
    }
}
