/*
 * Decides each frame whether the static render groups must be refilled by comparing the current
 * view with the view of the last rebuild. Any one test passing is enough.
 */
#include "engine/RenderGroup.h"

#include <cmath>

int32_t     g_RenderGroupBufferSlot = 0;
D3DXVECTOR3 g_RenderGroupLastViewPosition;
float       g_RenderGroupLastViewYaw = 0.0f;
double      g_RenderGroupLastRebuildTime = 0.0;
uint8_t     g_ForceRenderGroupRebuild = 0;
int32_t     g_CityTileRenderGroup = -1;

namespace
{
    const float  kRebuildYawDegrees = 25.0f;
    const float  kRebuildDistance   = 62.530517578125f;   // 2.5 terrain cells of 25.01220703125
    const double kRebuildIntervalMs = 1500.0;
}

bool NeedsRenderGroupRebuild(const RenderGroupView& last, const RenderGroupView& now, bool forced)
{
    if (forced)
        return true;
    if (std::fabs(now.yaw - last.yaw) >= kRebuildYawDegrees)
        return true;
    // Each axis is tested on its own, so a diagonal move of 50 on both x and z does not trigger,
    // even though it covers about 70.7.
    if (std::fabs(now.position.x - last.position.x) >= kRebuildDistance ||
        std::fabs(now.position.y - last.position.y) >= kRebuildDistance ||
        std::fabs(now.position.z - last.position.z) >= kRebuildDistance)
        return true;
    // Checked last, and exactly 1500 ms already counts.
    return now.time - last.time >= kRebuildIntervalMs;
}
