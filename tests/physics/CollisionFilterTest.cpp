// tests/physics/CollisionFilterTest.cpp
//
// The disabled layer pairs decide what a ray and a ragdoll meet; these cases
// check the table by what it must mean, not by its rows.
#include "physics/Havok.h"

#include <gtest/gtest.h>

// Scans every row. A row matches whichever order its two layers come in, and a row flagged as
// optional counts only when ragdollsIgnoreVehicles is true.
static bool IsDisabled(int a, int b, bool ragdollsIgnoreVehicles)
{
    for (const CollisionLayerPair& pair : kDisabledLayerPairs)
    {
        if (pair.m_OnlyWhenRagdollsIgnoreVehicles && !ragdollsIgnoreVehicles)
            continue;
        if ((pair.m_LayerA == a && pair.m_LayerB == b) || (pair.m_LayerA == b && pair.m_LayerB == a))
            return true;
    }
    return false;
}

TEST(CollisionFilter, RaysMeetOnlyTheGroundAndVehicleChassis)
{
    // Runs under both option values, because the ray pairs must not depend on the option.
    for (bool option : { false, true })
    {
        EXPECT_FALSE(IsDisabled(kLayerRayCast, kLayerGround, option));
        EXPECT_FALSE(IsDisabled(kLayerRayCast, kLayerVehicle, option));
        EXPECT_TRUE(IsDisabled(kLayerRayCast, kLayerStatic, option));
        // Covers every ragdoll layer from first to last, inclusive.
        for (int layer = kLayerRagdollFirst; layer <= kLayerRagdollLast; ++layer)
            EXPECT_TRUE(IsDisabled(kLayerRayCast, layer, option)) << layer;
    }
}

TEST(CollisionFilter, RagdollsIgnoreVehiclesOnlyWhenAsked)
{
    for (int layer = kLayerRagdollFirst; layer <= kLayerRagdollLast; ++layer)
    {
        EXPECT_FALSE(IsDisabled(layer, kLayerVehicle, false)) << layer;
        EXPECT_TRUE(IsDisabled(layer, kLayerVehicle, true)) << layer;
    }
}

TEST(CollisionFilter, PairsAreDistinctLayersInRange)
{
    int optional = 0;
    // Each row is compared with every earlier row in either order, so a pair listed as both (a, b)
    // and (b, a) is caught.
    for (int i = 0; i < kNumDisabledLayerPairs; ++i)
    {
        const CollisionLayerPair& pair = kDisabledLayerPairs[i];
        EXPECT_GE(pair.m_LayerA, 0);
        EXPECT_LT(pair.m_LayerA, kNumCollisionLayers);
        EXPECT_GE(pair.m_LayerB, 0);
        EXPECT_LT(pair.m_LayerB, kNumCollisionLayers);
        EXPECT_NE(pair.m_LayerA, pair.m_LayerB);
        optional += pair.m_OnlyWhenRagdollsIgnoreVehicles ? 1 : 0;
        for (int j = 0; j < i; ++j)
        {
            const CollisionLayerPair& other = kDisabledLayerPairs[j];
            bool same = (other.m_LayerA == pair.m_LayerA && other.m_LayerB == pair.m_LayerB) ||
                        (other.m_LayerA == pair.m_LayerB && other.m_LayerB == pair.m_LayerA);
            EXPECT_FALSE(same) << "row " << i << " repeats row " << j;
        }
    }
    // The optional rows must number exactly one per ragdoll layer, matching the ragdoll-vehicle
    // pairs the previous test requires.
    EXPECT_EQ(optional, kLayerRagdollLast - kLayerRagdollFirst + 1);
}
