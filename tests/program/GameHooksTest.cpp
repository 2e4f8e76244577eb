// The program's answers in the service tables that reach other subsystems:
// the soldier's ground probe through the world's ray cast, the overlay's
// cursor and server joints, the vehicles' pick under the cursor, the craft's
// gameplay type and the combat's frame rate.
#include "entities/EntityCombatServices.h"
#include "entities/ServerModelCache.h"
#include "entities/SoldierServices.h"
#include "entities/VehicleServices.h"
#include "entities/WatercraftServices.h"
#include "engine/GameEngine.h"
#include "world/GameRules.h"
#include "world/WorldOverlay.h"
#include "world/WorldPicking.h"

#include <gtest/gtest.h>

#include <utility>

// The ground below a soldier is the world ray's: its hit value is the
// material and the distance is the drop to the ground height.
TEST(GameHooks, TheSoldiersGroundProbeIsTheWorldRay)
{
    int32_t material = -1;
    float distance = -1.0f;
    ASSERT_TRUE(kGameSoldierServices.m_pfnSampleGround(D3DXVECTOR3(40.0f, kRayGroundHeight + 6.5f, 80.0f), &material,
                                                       &distance));
    EXPECT_EQ(material, kRayHitGround);
    EXPECT_FLOAT_EQ(distance, 6.5f);
}

// The overlay's cursor and the vehicles' turret target are the mouse pass's
// pick of the frame.
TEST(GameHooks, CursorAnswersAreTheMousePassPick)
{
    const CursorPick saved = std::exchange(g_CursorPick, CursorPick{ D3DXVECTOR3(1.0f, 2.0f, 3.0f), 7, 8, 9, {} });
    D3DXVECTOR3 point;
    int32_t entity = -1;
    kGameWorldOverlayServices.m_pfnGetCursor(&point, &entity);
    EXPECT_EQ(point, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(entity, 7);
    EXPECT_EQ(kGameVehicleServices.m_pfnPickEntityUnderCursor(), 7);
    g_CursorPick = saved;
}

// A server joint is read from the server model table; a joint beyond the
// row's count, or a type outside the table, is not there.
TEST(GameHooks, ServerJointsComeFromTheServerModelTable)
{
    const int32_t type = 42;
    const ServerModelData saved = g_ServerModelData[type];
    g_ServerModelData[type].m_JointCount = 2;
    g_ServerModelData[type].m_JointPositions[1] = D3DXVECTOR3(0.5f, 1.5f, -2.0f);
    D3DXVECTOR3 joint;
    ASSERT_TRUE(kGameWorldOverlayServices.m_pfnGetServerJointPosition(type, 1, &joint));
    EXPECT_EQ(joint, D3DXVECTOR3(0.5f, 1.5f, -2.0f));
    EXPECT_FALSE(kGameWorldOverlayServices.m_pfnGetServerJointPosition(type, 2, &joint));
    EXPECT_FALSE(kGameWorldOverlayServices.m_pfnGetServerJointPosition(type, -1, &joint));
    EXPECT_FALSE(kGameWorldOverlayServices.m_pfnGetServerJointPosition(kMaxEntityTypes, 0, &joint));
    g_ServerModelData[type] = saved;
}

// Boats and airships fight in the naval gameplay type: the running mode.
TEST(GameHooks, GameplayTypeIsTheRunningMode)
{
    const int32_t saved = g_CurrentGameplayMode;
    for (int32_t mode : { 0, kNavalGameplayType, 2 })
    {
        g_CurrentGameplayMode = mode;
        EXPECT_EQ(kGameWatercraftServices.m_pfnGetGameplayType(), mode);
    }
    g_CurrentGameplayMode = saved;
}

// The frame rate that gates ragdolls follows the frame step (1 at 30 frames
// a second).
TEST(GameHooks, FrameRateFollowsTheFrameStep)
{
    const double saved = g_FrameStep;
    const struct { double step; float rate; } kSteps[] = { { 1.0, 30.0f }, { 2.0, 15.0f }, { 0.5, 60.0f } };
    for (const auto& s : kSteps)
    {
        g_FrameStep = s.step;
        EXPECT_FLOAT_EQ(kGameEntityCombatServices.m_pfnGetFrameRate(), s.rate) << s.step;
    }
    g_FrameStep = saved;
}
