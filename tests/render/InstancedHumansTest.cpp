// The release of the instanced humans: every slot gives back the buffers it
// holds (and only those), its model and the shared model are emptied, and a
// second release finds nothing left to do.
#include "render/InstancedHumans.h"

#include "models/MS3DAnimatedModel.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"

#include <gtest/gtest.h>

TEST(InstancedHumans, ReleaseEmptiesEverySlotAndTheSharedModel)
{
    CGraphicsTestDevice device;
    ASSERT_TRUE(device.Create(EGraphicsBackend::kRecording)) << device.Error();
    IDirect3DDevice9* d = device.Device();
    AnimatedHumanSlot& first = g_AnimatedHumans[0];
    AnimatedHumanSlot& last = g_AnimatedHumans[kMaxAnimatedHumans - 1];
    ASSERT_EQ(d->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &first.m_pInstanceBuffer[1], nullptr), S_OK);
    ASSERT_EQ(d->CreateVertexBuffer(96, 0, 0, D3DPOOL_MANAGED, &last.m_pAnimationBuffer, nullptr), S_OK);
    ASSERT_EQ(d->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &last.m_pIndexBuffer, nullptr), S_OK);
    last.m_Model.m_TotalFrames = 90;
    last.m_Model.m_Vertices.resize(3);
    g_AnimatedHumanModel.m_AnimationFPS = 30.0f;
    g_AnimatedHumanModel.m_Triangles.resize(2);

    ReleaseInstancedHumanResources();
    for (const AnimatedHumanSlot& slot : g_AnimatedHumans)
    {
        EXPECT_EQ(slot.m_pInstanceBuffer[0], nullptr);
        EXPECT_EQ(slot.m_pInstanceBuffer[1], nullptr);
        EXPECT_EQ(slot.m_pAnimationBuffer, nullptr);
        EXPECT_EQ(slot.m_pIndexBuffer, nullptr);
        EXPECT_TRUE(slot.m_Model.m_Vertices.empty());
        EXPECT_EQ(slot.m_Model.m_TotalFrames, 30);
    }
    EXPECT_TRUE(g_AnimatedHumanModel.m_Triangles.empty());
    EXPECT_FLOAT_EQ(g_AnimatedHumanModel.m_AnimationFPS, 24.0f);
    EXPECT_FLOAT_EQ(g_AnimatedHumanModel.m_CurrentTime, 1.0f);

    ReleaseInstancedHumanResources();   // nothing left: safe
    EXPECT_EQ(first.m_pInstanceBuffer[1], nullptr);
}
