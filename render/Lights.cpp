/*
 * Builds the scene's light table, answers queries against it, renders its shadow atlas and tests
 * lines of sight from the camera. GenerateInteriorLights refreshes the flashlight in slot 0 on
 * every call. At most once per light period it also clears the table, reserves slot 0 with a
 * placeholder, turns each entity light joint into a record through AddLight, and stable-sorts the
 * table. GetLightingAtPoint reads the active records to pick the two nearest lights whose sphere
 * and cone hold a point. GenerateInteriorLightShadowMaps draws shadow-casting lights into atlas
 * tiles placed by GetShadowParamSet. All world data and drawing come through g_LightWorldServices,
 * whose empty pointers are skipped at each use.
 */
#include "render/Lights.h"

#include "engine/Console.h"
#include "engine/ConsoleVariables.h"
#include "engine/Direct3D.h"
#include "engine/EngineTimer.h"
#include "engine/GameEngine.h"
#include "render/CameraServices.h"
#include "render/ScreenSpacePasses.h"

#include <algorithm>
#include <cmath>
#include <cstring>

LightRecord  g_LightRecords[kMaxLights];
int32_t      g_LightCount = 0;
DynamicLight g_DynamicLights[kMaxDynamicLights];
// Starting far in the past makes the first GenerateInteriorLights call pass its period test, so
// the table is built at once.
double       g_LastLightBuildMs = -1.0e30;
LightWorldServices g_LightWorldServices = {};

namespace
{
    const double kRealTimePeriodMs = 16.0;
    const float  kDegreesPerRadian = 57.29577951308232f;
    const float  kShadowFieldOfView = 2.3561945f;   // 135 degrees
    // Building boxes whose grid cell lies more than this many cells from the eye's cell on either
    // axis are skipped by the line-of-sight test.
    const int    kBlockerCellRange = 128;
    const int    kMaxBlockerBoxes = 16384;

    IDirect3DTexture9* s_pAtlas = nullptr;
    IDirect3DSurface9* s_pAtlasSurface = nullptr;

    LightBlockerBox s_BlockerBoxes[kMaxBlockerBoxes];
    int32_t         s_BlockerCount = -1;        // -1: not made yet
    // The building-box generation that the kept boxes were made for; a different value from the
    // services makes KeepBlockerBoxes read the boxes again.
    int32_t         s_BlockerGeneration = 0;

    // The parameters of a generated light by its entity's type.
    struct LightTypeRow
    {
        int32_t type;
        float   radius, cone, nearPlane;
        bool    castsShadow, characterLight;
        int32_t kind;
        bool    attached;
    };
    // The row for every type that is neither type 16 nor listed in kLightTypes.
    const LightTypeRow kOtherType = { -1, 100.0f, 60.0f, 8.0f, true, true, -1, false };
    const LightTypeRow kLightTypes[] = {
        { 36, 750.0f, 90.0f, 10.0f, true, true, -1, true },  { 56, 100.0f, 55.0f, 6.0f, true, true, -1, true },
        { 57, 150.0f, 65.0f, 12.0f, true, true, -1, true },  { 58, 50.0f, 90.0f, 2.0f, true, true, 2, true },
        { 138, 50.0f, 60.0f, 3.0f, true, false, -1, false }, { 185, 100.0f, 55.0f, 6.0f, true, false, -1, false },
        { 186, 140.0f, 25.0f, 10.0f, true, false, -1, false }, { 199, 60.0f, 55.0f, 5.0f, true, false, -1, false },
    };
    const int32_t kMultiLightType = 16;

    // Type 16 carries up to two full lights (the second at half size) and
    // small accent lights after them, counted by the table at the time.
    LightTypeRow RowForType(int32_t type, int32_t tableCount)
    {
        // tableCount is g_LightCount when the light is added, so it counts the whole table (a
        // flashlight placeholder and other entities' lights too), not this entity's joints. For
        // example, with an empty table the light gets radius 100, cone 60, near 8 and kind 2; with
        // one record already present it gets radius 50, cone 30, near 4, kind -1; from two records
        // on it gets the small shadowless accent light of radius 15.000001.
        if (type == kMultiLightType)
        {
            if (tableCount >= 2)
                return { type, 15.000001f, 9.0f, 1.2f, false, true, -1, true };
            float k = tableCount == 0 ? 1.0f : 0.5f;
            return { type, 100.0f * k, 60.0f * k, 8.0f * k, true, true, tableCount == 0 ? 2 : -1, true };
        }
        for (const LightTypeRow& row : kLightTypes)
            if (row.type == type)
                return row;
        return kOtherType;
    }

    bool WarRoomView()
    {
        // Without the callback this is never the war-room view.
        return g_CameraServices.m_pfnIsWarRoomView && g_CameraServices.m_pfnIsWarRoomView();
    }

    D3DXVECTOR3 Eye()
    {
        // The eye position is the negation of the engine's m_vViewPosition.
        return -g_Engine.m_vViewPosition;
    }

    void ClearRecord(LightRecord& r)
    {
        if (r.shadowTexture)
            r.shadowTexture->Release();
        r = LightRecord();
        r.entity = -1;
        r.direction = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        D3DXMatrixIdentity(&r.matrix);
        D3DXMatrixIdentity(&r.lightViewProjection);
        r.radius = 1.0f;
        r.intensity = 0.1f;
        r.cameraDistance = 999999.0f;
        r.cone = 25.0f;
        r.nearPlane = 1.0f;
        r.boxMin = D3DXVECTOR3(-1.0f, -1.0f, -1.0f);
        r.boxMax = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
        r.kind = -1;
        r.characterLight = 1;
    }

    D3DXVECTOR3 CameraReference()
    {
        D3DXVECTOR3 p;
        // Distances are measured from the controlled entity when there is one, else from the eye.
        if (g_LightWorldServices.m_pfnControlledPosition && g_LightWorldServices.m_pfnControlledPosition(&p))
            return p;
        return Eye();
    }

    // Priority 1 first; then active before inactive; among active lights the
    // shadow casters first; then the nearest to the camera.
    bool LightSortsBefore(const LightRecord& a, const LightRecord& b)
    {
        // For example, an inactive cleared record with distance 999999 sorts after every active
        // record. An active non-caster at distance 10 sorts after an active caster at distance
        // 500. Only the placeholder of priority 1 can precede everything.
        if (a.priority != b.priority)
            return a.priority == 1;
        if (a.active != b.active)
            return a.active > b.active;
        if (a.active && a.castsShadow != b.castsShadow)
            return a.castsShadow > b.castsShadow;
        return a.cameraDistance < b.cameraDistance;
    }

    void AddEntityLights(int32_t slot)
    {
        const LightWorldServices& s = g_LightWorldServices;
        LightJoint joints[kMaxLightJointsPerEntity];
        int32_t type = -1;
        int32_t count = s.m_pfnEntityLightJoints(slot, &type, joints, kMaxLightJointsPerEntity);
        // A negative count marks a slot that holds no building or environment entity. In the
        // war-room view only type 16 keeps its lights.
        if (count <= 0 || (type != kMultiLightType && WarRoomView()))
            return;
        for (int32_t j = 0; j < count; ++j)
        {
            // The light points from the previous bone towards the joint. Coincident bones leave a
            // zero direction; GetLightingAtPoint then sees every point at 90 degrees, and the
            // shadow projection falls back to looking down.
            D3DXVECTOR3 direction = joints[j].position - joints[j].previous, unit(0.0f, 0.0f, 0.0f);
            if (D3DXVec3LengthSq(&direction) > 0.0f)
                D3DXVec3Normalize(&unit, &direction);
            LightTypeRow row = RowForType(type, g_LightCount);
            const D3DXVECTOR3& p = joints[j].position;
            // Every generated light gets intensity 4 and priority 0. Attached rows record the
            // owning slot, so GetLightingAtPoint ignores an entity's own lights for that entity.
            AddLight(row.attached ? slot : -1, p.x, p.y, p.z, unit.x, unit.y, unit.z, row.radius, 4.0f, row.cone,
                     row.nearPlane, row.castsShadow, 0, row.kind, row.characterLight, nullptr);
        }
    }

    double LightPeriodMs()
    {
        if (g_LightWorldServices.m_pfnRealTimeLights && g_LightWorldServices.m_pfnRealTimeLights())
            return kRealTimePeriodMs;
        // The console value is cut to whole milliseconds; for example, 33.7 gives a 33 ms period.
        return std::trunc(static_cast<double>(gv_light_update_rate));
    }
}

void ClearLights()
{
    // All 128 records are reset, not just the used ones, so stale shadow textures are released and
    // every unused record sorts as inactive.
    g_LightCount = 0;
    for (LightRecord& r : g_LightRecords)
        ClearRecord(r);
}

void ClearDynamicLights()
{
    for (DynamicLight& light : g_DynamicLights)
        light = DynamicLight{};
}

bool AddLight(int32_t entity, float x, float y, float z, float dx, float dy, float dz, float radius,
              float intensity, float cone, float nearPlane, bool castsShadow, uint8_t priority, int32_t kind,
              bool characterLight, const float matrix[16])
{
    // A full table refuses the light and leaves the count unchanged.
    if (g_LightCount >= kMaxLights)
        return false;
    LightRecord& r = g_LightRecords[g_LightCount];
    ClearRecord(r);
    r.active = 1;
    r.priority = priority;
    r.entity = entity;
    r.position = D3DXVECTOR3(x, y, z);
    r.direction = D3DXVECTOR3(dx, dy, dz);
    if (matrix)
        r.matrix = D3DXMATRIX(matrix);
    // Radius is raised to at least 1, so the d / radius division in GetLightingAtPoint never
    // divides by zero.
    r.radius = std::max(radius, 1.0f);
    r.intensity = intensity > 0.1f ? intensity : 0.1f;
    // The distance is taken once, when the light is added, and only feeds the sort order.
    D3DXVECTOR3 offset = r.position - CameraReference();
    r.cameraDistance = D3DXVec3Length(&offset);
    r.flareFlag = 1;
    r.cone = cone;
    r.nearPlane = nearPlane;
    r.boxMin = r.position - D3DXVECTOR3(r.radius, r.radius, r.radius);
    r.boxMax = r.position + D3DXVECTOR3(r.radius, r.radius, r.radius);
    r.kind = kind;
    r.castsShadow = castsShadow ? 1 : 0;
    r.characterLight = characterLight ? 1 : 0;
    ++g_LightCount;
    return true;
}

bool UpdateFlashlight()
{
    FlashlightState f;
    if (!g_LightWorldServices.m_pfnFlashlight || !g_LightWorldServices.m_pfnFlashlight(&f))
        return false;
    LightRecord& r = g_LightRecords[0];
    r.active = 1;
    r.priority = 1;
    r.entity = f.entity;
    r.position = f.muzzle;
    r.direction = f.direction;
    r.cone = 80.0f;
    r.radius = 60.0f;
    r.nearPlane = 1.0f;
    r.cameraDistance = 0.0f;
    r.flareFlag = 1;
    r.kind = 1;
    r.matrix = f.hand;
    r.boxMin = r.position - D3DXVECTOR3(r.radius, r.radius, r.radius);
    r.boxMax = r.position + D3DXVECTOR3(r.radius, r.radius, r.radius);
    return true;
}

void GenerateInteriorLights(bool log)
{
    // The flashlight is refreshed before the period test, so it follows the hand on every call
    // even when the table is not rebuilt.
    bool flashlight = UpdateFlashlight();
    double now = GetTimerTime();
    if (now - g_LastLightBuildMs < LightPeriodMs())
        return;
    g_LastLightBuildMs = now;
    ClearLights();
    // The placeholder only reserves a record of priority 1; the sort moves it to index 0, where
    // the final UpdateFlashlight overwrites it.
    if (flashlight)
        AddLight(-1, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 5.0f, 4.0f, 60.0f, 1.0f, true, 1, 0, true, nullptr);
    if (g_LightWorldServices.m_pfnEntityLightJoints)
        for (int32_t slot = 0; slot < kLightEntitySlots; ++slot)
            AddEntityLights(slot);
    // The sort is stable, so records of equal rank keep their insertion order.
    std::stable_sort(g_LightRecords, g_LightRecords + kMaxLights, LightSortsBefore);
    if (log || gv_debug_lighting >= 2.0f)
        g_Console.Printf("Generated %d interior lights!", g_LightCount);
    // Rewrites slot 0 now that the sort has settled which record is there.
    UpdateFlashlight();
}

int32_t GetLightingAtPoint(D3DXVECTOR3* nearestPosition, D3DXVECTOR3* secondPosition, int32_t entity, float x,
                           float y, float z, int32_t* nearestIndex, D3DXVECTOR3* fromNearest, float* nearestStrength,
                           int32_t* secondIndex, D3DXVECTOR3* fromSecond, float* secondStrength)
{
    float widen = 0.0f;
    // Larger entities catch lights whose sphere only reaches their surface. For example, an entity
    // of size 40 widens every radius by 9, so a light of radius 100 reaches points up to 109 away.
    if (entity >= 0 && g_LightWorldServices.m_pfnEntitySize)
        widen = 0.225f * g_LightWorldServices.m_pfnEntitySize(entity);
    const D3DXVECTOR3 point(x, y, z);
    float nearest = 99999.0f, second = 99999.0f;
    int32_t first = -1, next = -1, count = 0;
    for (int32_t i = 0; i < kMaxLights; ++i)
    {
        const LightRecord& l = g_LightRecords[i];
        if (!l.active || (entity >= 0 && l.entity == entity))
            continue;
        D3DXVECTOR3 offset = point - l.position;
        float d = D3DXVec3Length(&offset);
        if (d > l.radius + widen)
            continue;
        if (d > 0.0f)
        {
            // The dot over d is the cosine of the angle between the light's direction and the
            // point. The clamp keeps acos from a NaN when rounding pushes it past 1. With cone 60,
            // a point 45 degrees off axis passes and one 90 degrees off is skipped. A point at the
            // light itself skips the cone test.
            float dot = std::clamp(D3DXVec3Dot(&offset, &l.direction) / d, -1.0f, 1.0f);
            if (std::acos(dot) * kDegreesPerRadian > l.cone)
                continue;
        }
        // count includes every qualifying light, not only the two reported.
        ++count;
        if (d < nearest)
        {
            // A new nearest light demotes the old nearest to second. A distance equal to the
            // nearest falls to the second branch.
            second = nearest, next = first;
            nearest = d, first = i;
        }
        else if (d < second)
        {
            second = d, next = i;
        }
    }
    auto report = [&](int32_t index, float d, D3DXVECTOR3* position, int32_t* outIndex, D3DXVECTOR3* from,
                      float* strength) {
        // A missing light writes -1 to the index and leaves the other outputs untouched.
        if (outIndex)
            *outIndex = index;
        if (index < 0)
            return;
        const LightRecord& l = g_LightRecords[index];
        D3DXVECTOR3 toPoint = point - l.position;
        if (position)
            *position = l.position;
        // The direction is left untouched when the point sits on the light.
        if (from && D3DXVec3LengthSq(&toPoint) > 0.0f)
            D3DXVec3Normalize(from, &toPoint);
        if (strength)
            *strength = std::clamp(1.0f - d / l.radius, 0.0f, 1.0f) * l.intensity;
    };
    report(first, nearest, nearestPosition, nearestIndex, fromNearest, nearestStrength);
    report(next, second, secondPosition, secondIndex, fromSecond, secondStrength);
    return count;
}

void GetShadowParamSet(int32_t light, D3DXVECTOR4* rectangle)
{
    // An index without a tile leaves the rectangle as the caller set it.
    if (light < 0 || light >= kMaxShadowAtlasLights)
        return;
    // The layout depends on g_LightCount, not on how many lights cast shadows. One light gets the
    // whole atlas; up to four share 2 x 2 quadrants. With more, lights 0 and 1 take the top half's
    // quadrants and lights 2 to 9 take quarter tiles in the bottom half.
    if (g_LightCount <= 1)
        *rectangle = D3DXVECTOR4(0.0f, 0.0f, 1.0f, 1.0f);
    else if (g_LightCount <= 4 || light < 2)
        *rectangle = D3DXVECTOR4((light % 2) * 0.5f, (light / 2) * 0.5f, 0.5f, 0.5f);
    else
    {
        // For example, light 7 gives k 5: x 0.25, y 0.75, a 0.25 tile.
        int32_t k = light - 2;
        *rectangle = D3DXVECTOR4((k % 4) * 0.25f, (k / 4) * 0.25f + 0.5f, 0.25f, 0.25f);
    }
}

D3DXMATRIX ComputeLightViewProjection(const LightRecord& light)
{
    D3DXVECTOR3 direction = light.direction;
    if (D3DXVec3LengthSq(&direction) < 1.0e-12f)
        direction = D3DXVECTOR3(0.0f, -1.0f, 0.0f);
    // The view starts one direction length ahead of the light and looks further along it.
    D3DXVECTOR3 eye = light.position + direction;
    D3DXVECTOR3 at = light.position + 2.0f * direction;
    D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXVECTOR3 side;
    D3DXVec3Cross(&side, &up, &direction);
    if (D3DXVec3LengthSq(&side) < 1.0e-12f)   // looking straight up or down: another up keeps the view finite
        up = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    D3DXMATRIX view, projection, result;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // The floors keep the projection finite: near 0 becomes 0.001, and a radius below the near
    // plane makes far near + 0.001 (for example, near 10 and radius 1 give far 10.001). Aspect 1
    // matches the square tiles.
    float nearPlane = std::max(light.nearPlane, 0.001f);
    float farPlane = std::max(light.radius, nearPlane + 0.001f);
    D3DXMatrixPerspectiveFovLH(&projection, kShadowFieldOfView, 1.0f, nearPlane, farPlane);
    D3DXMatrixMultiply(&result, &view, &projection);
    return result;
}

IDirect3DTexture9* GetInteriorShadowAtlas()
{
    return s_pAtlas;
}

void ReleaseInteriorShadowAtlas()
{
    ReleaseDeviceObject(s_pAtlasSurface);
    ReleaseDeviceObject(s_pAtlas);
}

namespace
{
    const ShadowTargetMessages kAtlasMessages = {
        "GenerateInteriorLightShadowMaps() ERROR: Failed to create self-shadow map!",
        "GenerateInteriorLightShadowMaps() ERROR: Failed to create robot self-shadow map surface!",
        "Error - CGameEngine::[m_pShadowMapSurf FAILED GetRenderTarget() in GenerateInteriorLightShadowMaps()]",
        "Error - CGameEngine::[m_pProjectedZBuffer FAILED SetDepthStencilSurface() in "
        "GenerateInteriorLightShadowMaps()]",
    };

    void RenderLightIntoAtlas(IDirect3DDevice9* device, int32_t i, double now)
    {
        LightRecord& l = g_LightRecords[i];
        // Each light records when its shadow was last drawn.
        l.lastShadowRenderMs = now;
        D3DXVECTOR4 tile(0.0f, 0.0f, 0.0f, 0.0f);
        GetShadowParamSet(i, &tile);
        // Tile fractions become atlas pixels: the tile (0.25, 0.75, 0.25, 0.25) gives the viewport
        // X 512, Y 1536, 512 x 512.
        D3DVIEWPORT9 viewport = { static_cast<uint32_t>(tile.x * kShadowAtlasSize),
                                  static_cast<uint32_t>(tile.y * kShadowAtlasSize),
                                  static_cast<uint32_t>(tile.z * kShadowAtlasSize),
                                  static_cast<uint32_t>(tile.w * kShadowAtlasSize), 0.0f, 1.0f };
        device->SetViewport(&viewport);
        // The matrix is stored on the record so later passes can read it back.
        l.lightViewProjection = ComputeLightViewProjection(l);
        if (g_LightWorldServices.m_pfnDrawLightShadowCasters)
            g_LightWorldServices.m_pfnDrawLightShadowCasters(i);
    }
}

void GenerateInteriorLightShadowMaps()
{
    IDirect3DDevice9* device = g_pD3DDevice;
    // Without a device or an atlas target nothing is drawn.
    if (!device || !MakeShadowTarget(device, kShadowAtlasSize, &s_pAtlas, &s_pAtlasSurface, kAtlasMessages))
        return;
    CSavedRenderTargets saved(device);
    if (!BindShadowTarget(device, s_pAtlasSurface, g_Engine.m_pProjectedZBuffer, kAtlasMessages))
        return;
    D3DVIEWPORT9 whole = { 0, 0, kShadowAtlasSize, kShadowAtlasSize, 0.0f, 1.0f };
    device->SetViewport(&whole);
    // The whole atlas is cleared to white and depth 1 once, before any tile is drawn, so each
    // light's viewport needs no clear of its own.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 1.0f, 0);
    // Every light drawn in this pass gets the same time stamp.
    double now = GetTimerTime();
    // Lights without a tile cast no shadow: nothing is drawn for them.
    for (int32_t i = 0; i < std::min(g_LightCount, kMaxShadowAtlasLights); ++i)
        if (g_LightRecords[i].active && g_LightRecords[i].castsShadow)
            RenderLightIntoAtlas(device, i, now);
}

void RenderInteriorLighting()
{
    // Shadow maps are drawn only while the console value is at least 1; the lit entities are drawn
    // either way.
    if (gv_render_interior_shadows >= 1.0f)
        GenerateInteriorLightShadowMaps();
    if (g_LightWorldServices.m_pfnDrawInteriorLitEntities)
        g_LightWorldServices.m_pfnDrawInteriorLitEntities();
}

namespace
{
    // The slab test of a segment against an axis-aligned box.
    bool SegmentMeetsBox(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const D3DXVECTOR3& lo,
                         const D3DXVECTOR3& hi)
    {
        // The segment is from + t (to - from) for t in [0, 1]; each axis narrows the t range to
        // where the segment lies inside its slab. For example, from x 0 to x 10 against the box x
        // 2 to 4 gives u 0.2, v 0.4. A segment parallel to an axis must already lie inside that
        // slab.
        float t0 = 0.0f, t1 = 1.0f;
        const float a[3] = { from.x, from.y, from.z }, b[3] = { to.x, to.y, to.z };
        const float mn[3] = { lo.x, lo.y, lo.z }, mx[3] = { hi.x, hi.y, hi.z };
        for (int axis = 0; axis < 3; ++axis)
        {
            float d = b[axis] - a[axis];
            if (std::fabs(d) < 1.0e-12f)
            {
                if (a[axis] < mn[axis] || a[axis] > mx[axis])
                    return false;
                continue;
            }
            float u = (mn[axis] - a[axis]) / d, v = (mx[axis] - a[axis]) / d;
            if (u > v)
                std::swap(u, v);
            t0 = std::max(t0, u);
            t1 = std::min(t1, v);
            if (t0 > t1)
                return false;
        }
        return true;
    }

    void KeepBlockerBoxes()
    {
        const LightWorldServices& s = g_LightWorldServices;
        // Without a generation callback the generation stays 0, so the boxes are read once and
        // kept until ForgetLightBlockerBoxes.
        int32_t generation = s.m_pfnBuildingBoxGeneration ? s.m_pfnBuildingBoxGeneration() : 0;
        if (s_BlockerCount >= 0 && generation == s_BlockerGeneration)
            return;
        s_BlockerGeneration = generation;
        s_BlockerCount = s.m_pfnBuildingBoxes ? s.m_pfnBuildingBoxes(s_BlockerBoxes, kMaxBlockerBoxes) : 0;
        // The clamp keeps a negative or oversized count from the service within the array.
        s_BlockerCount = std::clamp(s_BlockerCount, 0, kMaxBlockerBoxes);
    }

    bool BuildingBlocks(const D3DXVECTOR3& eye, const D3DXVECTOR3& point)
    {
        const LightWorldServices& s = g_LightWorldServices;
        KeepBlockerBoxes();
        int32_t eyeX = 0, eyeZ = 0;
        if (s.m_pfnEyeCell)
            s.m_pfnEyeCell(&eyeX, &eyeZ);
        for (int32_t i = 0; i < s_BlockerCount; ++i)
        {
            const LightBlockerBox& box = s_BlockerBoxes[i];
            if (std::abs(box.cellX - eyeX) > kBlockerCellRange || std::abs(box.cellZ - eyeZ) > kBlockerCellRange)
                continue;
            // The box test is a cheap filter; the mesh test of that building decides. Without a
            // mesh test, meeting the box alone blocks the line.
            if (!SegmentMeetsBox(eye, point, box.boxMin, box.boxMax))
                continue;
            if (!s.m_pfnSegmentHitsBuilding || s.m_pfnSegmentHitsBuilding(i, eye, point))
                return true;
        }
        return false;
    }
}

void ForgetLightBlockerBoxes()
{
    // The count -1 makes the next test read the boxes again, whatever the generation.
    s_BlockerCount = -1;
}

bool IsPointVisibleFromCamera(float x, float y, float z, int32_t excludedEntity, bool usePhysicsRay)
{
    const LightWorldServices& s = g_LightWorldServices;
    const D3DXVECTOR3 eye = Eye(), point(x, y, z);
    // The tests run from the optional physics ray, to the buildings, to the entities; the first
    // hit returns false.
    if (usePhysicsRay && s.m_pfnPhysicsRayHits && s.m_pfnPhysicsRayHits(eye, point))
        return false;
    if (BuildingBlocks(eye, point))
        return false;
    if (s.m_pfnSegmentBlockedByEntities && s.m_pfnSegmentBlockedByEntities(eye, point, excludedEntity))
        return false;
    return true;
}
