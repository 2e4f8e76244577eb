// tests/physics/NavDebugDrawTest.cpp
//
// The navigation drawing over the small generated world: the input bounds
// always, the generated mesh only while the pathfinding window's
// "Visualize Generated NavMesh" is on (as it is from the start).
#include "tests/support/NavMeshTestWorld.h"

#include "engine/ConsoleVariables.h"
#include "physics/DebugLines.h"
#include "physics/NavDebugDraw.h"
#include "physics/NavMesh.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
    const D3DCOLOR kBoundsColour = 0xFFFF00FFu;
    const D3DCOLOR kMeshColour = 0x80FF4040u;

    std::map<D3DCOLOR, int> g_LinesByColour;

    void CountLine(int32_t*, LineVertex*, D3DXVECTOR3, D3DXVECTOR3, D3DCOLOR colour, int32_t)
    {
        ++g_LinesByColour[colour];
    }
    void CountCross(int32_t*, LineVertex*, D3DXVECTOR3, float, D3DCOLOR, int32_t) {}
}

TEST(NavDebugDraw, TheGeneratedMeshViewShowsAndHidesTheMesh)
{
    ASSERT_TRUE(navtest::BuildDefaultWorld());
    const DebugLineServices savedServices = g_DebugLineServices;
    const float savedLevel = gv_debug_ai_nav;
    const NavBuilderFlags savedFlags = g_NavBuilderFlags;
    EXPECT_TRUE(g_NavBuilderFlags.navMeshView) << "on from the start";
    g_DebugLineServices = { &CountLine, &CountCross };
    gv_debug_ai_nav = 1.0f;
    for (const uint8_t view : { uint8_t(1), uint8_t(0) })
    {
        g_LinesByColour.clear();
        g_NavBuilderFlags.navMeshView = view;
        RenderNavMeshDebugLines();
        EXPECT_EQ(g_LinesByColour[kBoundsColour], 12) << int(view);
        EXPECT_EQ(g_LinesByColour[kMeshColour] > 0, view != 0) << int(view);
    }
    g_NavBuilderFlags = savedFlags;
    gv_debug_ai_nav = savedLevel;
    g_DebugLineServices = savedServices;
    navtest::DestroyWorld();
}
