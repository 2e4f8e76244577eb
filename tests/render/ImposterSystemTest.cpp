// The imposter system on the recording backend: the records' quads in their
// atlas cells, the refresh interval and model rules, which entities get a
// picture and a drawn quad, and what a frame without the atlas does.
#include "render/ImposterSystem.h"

#include "engine/GameEngine.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Clock.h"
#include "tests/support/ConsoleLines.h"
#include "tests/support/EngineDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace
{
    int64_t g_FakeNs = 0;
    int64_t FakeCounter() { return g_FakeNs; }

    std::map<int32_t, ImposterEntity> s_Entities;
    std::vector<int32_t>              s_Pictures;

    bool GetFakeEntity(int32_t slot, ImposterEntity* out)
    {
        auto found = s_Entities.find(slot);
        if (found == s_Entities.end())
            return false;
        *out = found->second;
        return true;
    }
    void RecordPicture(int32_t slot, int32_t, const D3DXVECTOR3&) { s_Pictures.push_back(slot); }
    bool NotMainMenu() { return false; }

    ImposterEntity Entity(float x, int32_t type, bool inView = true, bool pastModelReach = true)
    {
        ImposterEntity e;
        e.position = D3DXVECTOR3(x, 10.0f, 0.0f);
        e.size = 10.0f;
        e.cameraDistance = 100.0f;
        e.type = type;
        e.physicsType = 1;
        e.rootInView = inView;
        e.pastModelReach = pastModelReach;
        return e;
    }

    class Imposters : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE(m_Device.Device(), nullptr);
            g_FakeNs = std::max(g_FakeNs, sys::ReadCounter()) + 100'000'000'000;
            sys::SetCounterSource(FakeCounter);
            g_ImposterServices = { &GetFakeEntity, &RecordPicture, &NotMainMenu };
            s_Entities.clear();
            s_Pictures.clear();
            ASSERT_TRUE(g_ImposterRenderTexture[0].Init());
            g_ImposterSystem.AllocImposters();
            LookFrom(D3DXVECTOR3(0.0f, 10.0f, -100.0f));
        }
        void TearDown() override
        {
            g_ImposterSystem.Release();
            g_ImposterRenderTexture[0].Release();
            g_ImposterServices = kGameImposterServices;
            sys::SetCounterSource(nullptr);
        }

        // The view from `eye` towards the origin's column at height 10.
        void LookFrom(const D3DXVECTOR3& eye)
        {
            D3DXMATRIX view, projection;
            const D3DXVECTOR3 at(0.0f, 10.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
            D3DXMatrixLookAtLH(&view, &eye, &at, &up);
            D3DXMatrixPerspectiveFovLH(&projection, 1.5707964f, 4.0f / 3.0f, 1.0f, 5000.0f);
            m_Device.Device()->SetTransform(D3DTS_VIEW, &view);
            m_Device.Device()->SetTransform(D3DTS_PROJECTION, &projection);
            g_Engine.m_vViewPosition = -eye;
        }

        std::vector<int32_t> Update(double afterMs = 0.0)
        {
            g_FakeNs += static_cast<int64_t>(afterMs * 1'000'000.0);
            s_Pictures.clear();
            UpdateImposters(&g_ImposterSystem, 0);
            return s_Pictures;
        }

        CEngineDevice m_Device;
    };
}

// Record c x 32 + r owns cell (c, r); out-of-range indices give record 0.
TEST_F(Imposters, EachRecordOwnsItsCellAndABadIndexGivesTheFirst)
{
    const ImposterRecord* r = g_ImposterSystem.GetImposter(1 * 32 + 2);
    ASSERT_NE(r, nullptr);
    const float d = 1.0f / 32.0f;
    EXPECT_FLOAT_EQ(r->cellU, d);
    EXPECT_FLOAT_EQ(r->cellV, 2.0f * d);
    EXPECT_FLOAT_EQ(r->templateQuad[0].u, d);        // (-1, -1): the cell's bottom-left
    EXPECT_FLOAT_EQ(r->templateQuad[0].v, 3.0f * d);
    EXPECT_FLOAT_EQ(r->templateQuad[4].u, 2.0f * d); // (1, 1): its top-right
    EXPECT_FLOAT_EQ(r->templateQuad[4].v, 2.0f * d);
    EXPECT_EQ(r->templateQuad[4].diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(r->needsRefresh, 1);
    ClearConsole();
    for (int bad : { -1, kImposterCount })
        EXPECT_EQ(g_ImposterSystem.GetImposter(bad), g_ImposterSystem.GetImposter(0)) << bad;
    EXPECT_EQ(CountConsoleLines("ERROR: Invalid GetImposter() Index!"), 2);
}

TEST(ImposterRules, RefreshIntervalAndModelVariant)
{
    struct Case
    {
        float distance;
        int   type, physics;
        bool  inView, cellVisible, everyFrame;
        float interval;
    };
    const Case cases[] = {
        { 6000.0f, 1, 1, true, true, false, 1300.0f },   // k clamped to 10
        { 6000.0f, 1, 0, true, true, false, 1950.0f },   // a building
        { 6000.0f, 1, 1, true, false, false, 5200.0f },  // its cell culled
        { 6000.0f, 1, 1, false, true, false, 5200.0f },  // not drawn this frame
        { 6000.0f, 1, 0, false, false, false, 7800.0f },
        { 100.0f, 1, 1, false, true, false, 1600.0f },   // k clamped to 1, x4
        { 999.0f, 1, 1, true, true, false, 100.0f },     // near and in view
        { 1000.0f, 1, 1, true, true, false, 500.0f },
        { 6000.0f, 41, 1, true, true, false, 100.0f },   // a fast type
        { 6000.0f, 94, 0, true, true, false, 150.0f },
        { 6000.0f, 1, 0, false, false, true, 0.0f },     // a picture every frame
    };
    for (const Case& c : cases)
    {
        ImposterEntity e;
        e.cameraDistance = c.distance;
        e.type = c.type;
        e.physicsType = c.physics;
        e.rootInView = c.inView;
        e.refreshEveryFrame = c.everyFrame;
        EXPECT_FLOAT_EQ(ImposterRefreshInterval(e, c.cellVisible), c.interval) << c.distance << " " << c.type;
    }

    ImposterEntity e;
    e.size = 10.0f;   // far model from 10 x 0.225 x 12 + 30 = 57
    e.hasSecondModel = true;
    e.cameraDistance = 56.9f;
    EXPECT_EQ(ImposterModelVariant(e), 0);
    e.cameraDistance = 57.1f;
    EXPECT_EQ(ImposterModelVariant(e), 1);
    e.controlled = true;
    EXPECT_EQ(ImposterModelVariant(e), 0);
    e.controlled = false;
    e.hasSecondModel = false;
    EXPECT_EQ(ImposterModelVariant(e), 0);
}

// Only an entity in view whose model is no longer drawn, on screen with its
// picture and not of type 16 gets a quad; a picture is taken again after its
// interval or when the eye has gone about 26 degrees round it.
TEST_F(Imposters, PicturesAndQuadsFollowTheRules)
{
    s_Entities[0] = Entity(0.0f, 1);
    s_Entities[1] = Entity(0.0f, 16);
    s_Entities[2] = Entity(900.0f, 1);         // far beside the view
    s_Entities[3] = Entity(0.0f, 1, false);    // not drawn this frame
    s_Entities[4] = Entity(0.0f, 1, true, false);   // its own model is drawn
    EXPECT_EQ(Update(), (std::vector<int32_t>{ 0, 2 }));
    EXPECT_EQ(g_ImposterSystem.m_iPrimitiveCount, 2);
    EXPECT_EQ(g_ImposterSystem.m_iActiveCount, kImposterCount);
    const ImposterRecord* r = g_ImposterSystem.GetImposter(0);
    EXPECT_EQ(r->onScreen, 1);
    EXPECT_EQ(r->hasPicture, 1);
    EXPECT_EQ(g_ImposterSystem.GetImposter(2)->onScreen, 0);
    EXPECT_EQ(g_ImposterSystem.GetImposter(3)->inUse, 1);
    EXPECT_EQ(g_ImposterSystem.GetImposter(4)->onScreen, 0);
    EXPECT_EQ(g_ImposterSystem.GetImposter(5)->inUse, 0);
    const float half = 10.0f * 0.225f * 0.55f * 1.3f;
    EXPECT_FLOAT_EQ(r->quad[0].position.x, -half);
    EXPECT_FLOAT_EQ(r->quad[4].position.y, half);
    EXPECT_FLOAT_EQ(r->quad[0].normal.y, 10.0f);   // the entity's place, for the vertex shader
    s_Entities.erase(2);
    s_Entities.erase(3);
    s_Entities.erase(4);

    EXPECT_TRUE(Update(50.0).empty());            // within 100 ms + stagger 0
    EXPECT_EQ(Update(60.0), (std::vector<int32_t>{ 0 }));
    LookFrom(D3DXVECTOR3(-30.0f, 10.0f, -100.0f));   // about 17 degrees round
    EXPECT_TRUE(Update(1.0).empty());
    LookFrom(D3DXVECTOR3(-100.0f, 10.0f, -100.0f));  // 45 degrees round
    EXPECT_EQ(Update(1.0), (std::vector<int32_t>{ 0 }));

    s_Entities.erase(0);
    Update(1.0);
    EXPECT_EQ(g_ImposterSystem.GetImposter(0)->inUse, 0);
    EXPECT_EQ(g_ImposterSystem.m_iPrimitiveCount, 0);
}

// Near the screen's edge no quad is drawn: the imposter's 16 pixels would
// stand past it.
TEST_F(Imposters, AnImposterWithinSixteenPixelsOfTheEdgeIsNotDrawn)
{
    D3DVIEWPORT9 screen;
    m_Device.Device()->GetViewport(&screen);
    D3DXMATRIX view, projection, identity;
    m_Device.Device()->GetTransform(D3DTS_VIEW, &view);
    m_Device.Device()->GetTransform(D3DTS_PROJECTION, &projection);
    D3DXMatrixIdentity(&identity);
    // World x of a point at screen column `pixels` from the left edge, at depth 100.
    auto atColumn = [&](float pixels) {
        D3DXVECTOR3 near(pixels, screen.Height * 0.5f, 0.0f), far(pixels, screen.Height * 0.5f, 1.0f), a, b;
        D3DXVec3Unproject(&a, &near, &screen, &projection, &view, &identity);
        D3DXVec3Unproject(&b, &far, &screen, &projection, &view, &identity);
        const float t = (0.0f - a.z) / (b.z - a.z);
        return a.x + (b.x - a.x) * t;
    };
    s_Entities[0] = Entity(atColumn(15.0f), 1);
    s_Entities[1] = Entity(atColumn(17.0f), 1);
    Update();
    EXPECT_EQ(g_ImposterSystem.GetImposter(0)->onScreen, 0);
    EXPECT_EQ(g_ImposterSystem.GetImposter(1)->onScreen, 1);
    EXPECT_EQ(g_ImposterSystem.m_iPrimitiveCount, 2);
}

// Without the atlas to draw into, the frame's pictures wait: nothing is
// drawn into the scene's target, the records stay due, and the log is not
// told again every frame.
TEST_F(Imposters, WithoutTheAtlasNoPictureIsTakenAndTheRecordStaysDue)
{
    s_Entities[0] = Entity(0.0f, 1);
    g_ImposterRenderTexture[0].Release();
    ClearConsole();
    EXPECT_TRUE(Update().empty());
    EXPECT_TRUE(Update(200.0).empty());
    EXPECT_FALSE(ConsoleHas("GenerateEntityImposters()"));
    EXPECT_EQ(g_ImposterSystem.GetImposter(0)->needsRefresh, 1);
    EXPECT_EQ(g_ImposterSystem.m_iPrimitiveCount, 0);
    ASSERT_TRUE(g_ImposterRenderTexture[0].Init());
    EXPECT_EQ(Update(), (std::vector<int32_t>{ 0 }));
    EXPECT_EQ(g_ImposterSystem.m_iPrimitiveCount, 2);
}

// A target that cannot be bound is said once a frame and takes no picture.
TEST_F(Imposters, AnAtlasThatCannotBeBoundTakesNoPicture)
{
    s_Entities[0] = Entity(0.0f, 1);
    Update();
    g_ImposterSystem.GetImposter(0)->needsRefresh = 1;
    s_Pictures.clear();
    ClearConsole();
    CRenderTexture unbound;
    GenerateEntityImposters(0, &g_ImposterSystem, D3DXVECTOR3(0.0f, 10.0f, -100.0f), &unbound);
    EXPECT_TRUE(s_Pictures.empty());
    EXPECT_EQ(CountConsoleLines("FAILED SetRenderTarget() in GenerateEntityImposters()"), 1);
    EXPECT_EQ(g_ImposterSystem.GetImposter(0)->needsRefresh, 1);
}
