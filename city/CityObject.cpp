/*
 * Holds the one city object g_City, with its node buffers, marks and tile map, and the per-frame
 * city update. Each frame, UpdateCityFrame records the view position, adds the sky dome at the
 * origin, moves every active mover only while the console is hidden, the engine is not paused and
 * the game is not over, then advances the shared generator g_nRandomAdvance times. A mover's tile
 * cell decides, along with its distance from the camera, its visibility.
 */
#include "city/CityFloatRules.h"

#include "city/CityObject.h"

#include "city/CityTileMap.h"
#include "city/WorldStart.h"
#include "engine/EngineCore.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CCityObject g_City;
int32_t     g_nRandomAdvance = 0;
D3DXVECTOR3 g_CityViewPosition;

namespace
{
    const float kSkyDomeScale     = 150.0f;
    const float kDegreesToRadians = 3.14159265358979f / 180.0f;
    const float kFrameStepSeconds = 0.033333332f;    // one frame step of g_FrameStep

    int TileOf(float coordinate, int mapSize)
    {
        // The map centre lies at world 0. With a map size of 64 and a coordinate of 0, the cell is
        // 32.5, giving tile 32.
        const float cell = static_cast<float>(mapSize / 2) + coordinate / kCityTileSize + 0.5f;
        // Negative and NaN cells both fail this test and become tile 0; too-large cells are
        // clamped to the last tile.
        if (!(cell >= 0.0f))
            return 0;
        return std::min(static_cast<int>(cell), mapSize - 1);
    }

    bool MoversRun()
    {
        return !g_Console.m_Visible && !g_pEngineCore->m_Paused && !IsGameOver();
    }
}

CCityObject::CCityObject()
{
    InitCity();
}

CCityObject::~CCityObject()
{
    FreeCityBuffers();
}

void CCityObject::InitCity()
{
    memset(m_Name, 0, sizeof(m_Name));
    // The memset and the size - 1 limit leave the name NUL-terminated even when the default fills
    // it.
    strncpy(m_Name, kDefaultCityName, sizeof(m_Name) - 1);
    FreeCityBuffers();
    m_NamedPointCount = kCityNamedPoints;
}

void CCityObject::FreeCityBuffers()
{
    m_TrafficNodes.Free();
    m_SecondNodes.Free();
    m_ThirdNodes.Free();
    m_HumanNodes.Free();
    m_Marks.Free();
}

// Counts go to 0 without freeing, so the buffers keep their storage for the next session.
void CCityObject::ResetSessionEffects()
{
    m_TrafficNodes.count = 0;
    m_SecondNodes.count = 0;
    m_ThirdNodes.count = 0;
    m_HumanNodes.count = 0;
    m_Marks.count = 0;
    m_MarkCounters[0] = 0;
    m_MarkCounters[1] = 0;
    CallCityWorldService(g_CityWorldServices.m_pfnClearHeatBlurSources, "ClearHeatBlurSources");
    CallCityWorldService(g_CityWorldServices.m_pfnClearDynamicLights, "ClearDynamicLights");
}

CityMapCell& CCityObject::Cell(int x, int y)
{
    // Row-major. x and y must lie in 0..map size - 1, because no bounds check is made here.
    return m_TileMap[x + y * GetCityMapSize()];
}

void UpdateCityMover(CCityObject* city, CityMover* mover, const D3DXVECTOR3& camera, float frameSeconds)
{
    const float angle = mover->heading * kDegreesToRadians;
    mover->position.x += cosf(angle) * frameSeconds;
    mover->position.z += sinf(angle) * frameSeconds;
    // The heading only grows, by 0 to 29/25 times frameSeconds degrees a frame, so movers always
    // turn the same way.
    mover->heading += static_cast<float>(sys::rand() % 30) / 25.0f * frameSeconds;
    const int size = GetCityMapSize();
    mover->tileX = static_cast<int8_t>(TileOf(mover->position.x, size));
    mover->tileZ = static_cast<int8_t>(TileOf(mover->position.z, size));
    const D3DXVECTOR3 d = mover->position - camera;
    const float distance = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    // 1 beyond the near distance and 0 within it. Then -1 on a cell too closed or at the far
    // distance, whatever was set here.
    mover->visibility = distance > kCityMoverNearDistance ? 1.0f : 0.0f;
    if (city->Cell(mover->tileX, mover->tileZ).openness <= kCityMoverShownOpenness ||
        distance >= kCityMoverFarDistance)
        mover->visibility = -1.0f;
}

void UpdateCityFrame(CCityObject* city, const D3DXVECTOR3& viewPosition)
{
    g_CityViewPosition = viewPosition;
    // The dome stands at the origin: the sun's place, its ramp entry and the
    // lighting hang on the clock, never on where the camera is.
    g_pEngineCore->AddSkyDomeToRenderGroups(0.0f, 0.0f, 0.0f, kSkyDomeScale);
    if (MoversRun())
    {
        const D3DXVECTOR3 camera = -viewPosition;
        // g_FrameStep frame steps of 1/30 second each.
        const float frameSeconds = static_cast<float>(g_FrameStep) * kFrameStepSeconds;
        for (CityMover& mover : city->m_Movers)
            if (mover.active == 1)
                UpdateCityMover(city, &mover, camera, frameSeconds);
    }
    // Draws after any mover draws each frame; zero or a negative count draws none.
    for (int32_t i = 0; i < g_nRandomAdvance; ++i)
        sys::rand();
}
