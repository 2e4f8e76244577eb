/*
 * Picks random points for the editor's brush and appends the first acceptable one to the shared
 * marker array. PaintFoliageMarkers checks the type, the ground source and the free room, then
 * tries up to 100 offsets, each tested by Acceptable and written by AppendMarker; SpawnAreaOf
 * builds the areas the caller excludes.
 */
#include "terrain/GPUFoliageBrush.h"

#include "terrain/GPUFoliage.h"

#include "engine/Console.h"
#include "platform/system/Random.h"

#include <cmath>

namespace
{
    const float kCellMetres = 25.012207f;
    const float kSpawnMargin = 50.0244140625f;
    const float kDegreesToRadians = 3.14159265358979f / 180.0f;

    float BrushOffset(float radius)
    {
        // rand() % 32000 gives 0..31999, so the factor runs from -0.5 to about 0.4766 and the
        // offset from -radius to about 0.953 x radius; radius 100 gives -100..95.3.
        return (static_cast<float>(sys::rand() % 32000) / 32767.0f - 0.5f) * 2.0f * radius;
    }

    bool Inside(const FoliageBrushArea& a, float x, float z)
    {
        return x >= a.x0 && x < a.x1 && z >= a.z0 && z < a.z1;
    }

    bool Acceptable(const FoliageBrush& brush, const D3DXVECTOR3& centre, float x, float z, float* ground)
    {
        const float dx = x - centre.x, dz = z - centre.z;
        if (dx * dx + dz * dz > brush.radius * brush.radius)
            return false;
        if (std::fabs(x) >= kFoliageBrushMapBound || std::fabs(z) >= kFoliageBrushMapBound)
            return false;
        // The ground height is asked only after the cheaper tests have passed.
        for (int i = 0; i < brush.excludedCount && i < kFoliageBrushExcludedMax; ++i)
            if (Inside(brush.excluded[i], x, z))
                return false;
        *ground = brush.groundHeight(x, z);
        // A NaN or infinite height is refused, and the ground must stand more than 10 above the
        // water: water 1050 needs ground above 1060.
        return std::isfinite(*ground) && *ground > brush.waterHeight + kFoliageBrushAboveWater;
    }

    void AppendMarker(int type, float x, float y, float z, float angleDegrees)
    {
        // Value-initialising the record leaves distance, flags and body handle at 0;
        // PaintFoliageMarkers has checked that the count is below the array size before this
        // increment.
        FoliageMarker& m = g_FoliageMarkers[g_FoliageMarkerCount++];
        m = FoliageMarker();
        m.x = x;
        m.y = y;
        m.z = z;
        m.typeValue = static_cast<float>(type);
        m.type = static_cast<uint16_t>(type);
        m.angle = angleDegrees * kDegreesToRadians;
    }
}

FoliageBrushArea SpawnAreaOf(const D3DXVECTOR3& spawn, float cells)
{
    // With cells 10: 250.12207 + 50.0244 = 300.146, floored to 300; h = 150, so the area spans
    // spawn - 150 to spawn + 150 on both axes.
    const float side = std::floor(cells * kCellMetres + kSpawnMargin);
    const float h = std::floor(side / 2.0f);
    return { spawn.x - h, spawn.z - h, spawn.x - h + side, spawn.z - h + side };
}

bool PaintFoliageMarkers(const D3DXVECTOR3& centre, const FoliageBrush& brush)
{
    if (brush.type < 0 || brush.type >= kFoliageTypes || brush.groundHeight == nullptr)
        return g_Console.Printf("GPUFoliage::[The brush has no foliage type %d or no ground; nothing painted]",
                                brush.type), false;
    if (g_FoliageMarkerCount < 0 || g_FoliageMarkerCount >= kMaxFoliageMarkers)
        return g_Console.Printf("GPUFoliage::[The foliage array is full (%d markers); nothing painted]",
                                kMaxFoliageMarkers), false;
    for (int tries = 0; tries < kFoliageBrushTries; ++tries)
    {
        const float x = centre.x + BrushOffset(brush.radius);
        const float z = centre.z + BrushOffset(brush.radius);
        float ground = 0.0f;
        if (!Acceptable(brush, centre, x, z, &ground))
            continue;
        AppendMarker(brush.type, x, ground, z, static_cast<float>(sys::rand() % 360));
        return true;
    }
    g_Console.Printf("FAILED TO ADD FOLIAGE!");
    return false;
}
