// The instanced crowd humans: a model of one walking box is loaded into a
// slot and every frame of its walk baked; the crowd-human render records
// become instances of their set; the instanced and the single draws use the
// baked frame of the slot's clock; a buffer that cannot be locked is
// reported, never thrown; a shot is heard only near the camera. On the gl
// backend an instanced human shows where it stands, dimmed by the fog of war
// where it hides the ground.
#include "models/MS3DAnimatedModel.h"

#include "engine/Direct3D.h"
#include "models/D3DSkinnedMesh.h"
#include "models/EntityRenderRecord.h"
#include "models/MS3DWriter.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/system/Paths.h"
#include "tests/models/FakeModelOwners.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"
#include "tests/support/ReadBackTarget.h"
#include "tests/support/RgbeColour.h"
#include "tests/support/ShippedFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
    const int32_t kCrowdType = 165;
    const int32_t kOtherType = 166;
    const int     kBoxCorners = 36;      // 12 triangles
    const int     kFrames = 30;
    const float   kWalk = 10.0f;         // model units the joint moves from frame 0 to frame 24
    const char    kModelPath[] = "data\\models\\crowd.ms3d";

    struct ShotLog
    {
        std::vector<std::string> cues;
        int                      particles = 0;
        int                      lights = 0;
    };

    AnimatedHumanScene s_Scene;
    ShotLog            s_Shots;

    void ReadScene(AnimatedHumanScene* scene) { *scene = s_Scene; }
    void PlayCue(const char* cue, const D3DXVECTOR3&) { s_Shots.cues.push_back(cue); }
    void AddParticle(const D3DXVECTOR3&) { ++s_Shots.particles; }
    void AddLight(const D3DXVECTOR3&) { ++s_Shots.lights; }

    void CopyShader(const char* name)
    {
        const std::string text = ShippedShader(name);
        ASSERT_FALSE(text.empty()) << name;
        sys::CreateDirectories("data\\shaders");
        FILE* out = sys::OpenFile((std::string("data\\shaders\\") + name).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        fwrite(text.data(), 1, text.size(), out);
        fclose(out);
    }

    // A box of 8 x 16 x 8 units standing on the origin, bound to one joint
    // that walks kWalk units along x in the first second (24 frames).
    MS3DFileData WalkingBox()
    {
        MS3DFileData file;
        const float white[4] = { 1, 1, 1, 1 };
        const int material = CMS3DWriter::AddMaterial(&file, "Skin", "skin", white);
        const float origin[3] = { 0, 0, 0 };
        const int joint = CMS3DWriter::AddJoint(&file, "body", "", origin);
        CMS3DWriter::AddKey(&file.joints[joint], false, 0.0f, 0, 0, 0);
        CMS3DWriter::AddKey(&file.joints[joint], false, 1.0f, kWalk, 0, 0);
        const float minimum[3] = { -4, 0, -4 }, maximum[3] = { 4, 16, 4 };
        CMS3DWriter::AddBox(&file, "box", minimum, maximum, material, joint);
        file.animation.framesPerSecond = 24.0f;
        file.animation.currentTime = 0.0f;
        file.animation.totalFrames = kFrames;
        return file;
    }

    float MinimumX(const HumanAnimationVertex* v, int count)
    {
        float x = v[0].position[0];
        for (int i = 1; i < count; ++i)
            x = std::min(x, v[i].position[0]);
        return x;
    }
}

class InstancedHumanTest : public LoggedRootTest
{
protected:
    void SetUp() override
    {
        LoggedRootTest::SetUp();
        ASSERT_TRUE(m_Device.Create(m_Backend, 64, 64)) << m_Device.Error();
        m_SavedDevice = g_pD3DDevice;
        g_pD3DDevice = m_Device.Device();
        CopyShader("Common.fxh");
        CopyShader("FogOfWar.fxh");
        CopyShader("entityrender.shader");
        ID3DXBuffer* errors = nullptr;
        const HRESULT hr = D3DXCreateEffectFromFileA(m_Device.Device(), "data\\shaders\\entityrender.shader", nullptr,
                                                     nullptr, 0, nullptr, &m_pEffect, &errors);
        ASSERT_EQ(hr, S_OK) << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "");
        m_SavedEffect = pEntityEffect;
        pEntityEffect = m_pEffect;
        m_SavedServices = g_AnimatedHumanServices;
        g_AnimatedHumanServices = { &ReadScene, &PlayCue, &AddParticle, &AddLight };
        s_Scene = AnimatedHumanScene();
        s_Shots = ShotLog();
        m_Owners = std::make_unique<CFakeModelOwners>();
        for (int i = 0; i < kMaxEntityRenderRecords; ++i)
        {
            m_SavedRecords[i] = g_EntityRenderRecords[i];
            g_EntityRenderRecords[i] = CEntityRenderRecord();
        }
        sys::CreateDirectories("data\\models");
        ASSERT_TRUE(CMS3DWriter::WriteFile(kModelPath, WalkingBox()));
        ASSERT_TRUE(LoadAnimatedHuman(0, kModelPath, kCrowdType)) << Log();
        m_Device.Device()->BeginScene();   // the draws run inside a frame's scene
        m_InScene = true;
    }

    void TearDown() override
    {
        if (m_InScene)
            m_Device.Device()->EndScene();
        for (int slot = 0; slot < kMaxAnimatedHumans; ++slot)
            ReleaseAnimatedHumanResources(slot);
        for (int i = 0; i < kMaxEntityRenderRecords; ++i)
            g_EntityRenderRecords[i] = m_SavedRecords[i];
        m_Owners.reset();
        g_AnimatedHumanServices = m_SavedServices;
        pEntityEffect = m_SavedEffect;
        if (m_pEffect)
            m_pEffect->Release();
        g_pD3DDevice = m_SavedDevice;
        LoggedRootTest::TearDown();
    }

    // A crowd entity of the type in the slot, and the record that places it.
    void Place(int record, int32_t slot, int32_t type, const D3DXVECTOR3& position, float heading, uint8_t team = 255)
    {
        ModelOwner& e = m_Owners->Place(slot, type).m_Record;
        e.m_bHuman = 1;
        e.m_vPosition = position;
        e.m_Heading = heading;
        g_EntityRenderRecords[record].Set(slot, position.x, position.y, position.z, 1.0f, kCrowdHumanRecordKind, 0,
                                          team);
    }

    std::vector<HumanInstance> Instances(int32_t set)
    {
        AnimatedHumanSlot& human = g_AnimatedHumans[0];
        std::vector<HumanInstance> out(static_cast<size_t>(human.m_InstanceCount[set]));
        void* data = nullptr;
        EXPECT_EQ(human.m_pInstanceBuffer[set]->Lock(0, 0, &data, D3DLOCK_READONLY), S_OK);
        if (data && !out.empty())
            memcpy(out.data(), data, out.size() * sizeof(HumanInstance));
        human.m_pInstanceBuffer[set]->Unlock();
        return out;
    }

    EGraphicsBackend                           m_Backend = EGraphicsBackend::kRecording;
    CGraphicsTestDevice                        m_Device;
    ID3DXEffect*                               m_pEffect = nullptr;
    std::unique_ptr<CFakeModelOwners>          m_Owners;
    bool                                       m_InScene = false;

private:
    IDirect3DDevice9*     m_SavedDevice = nullptr;
    ID3DXEffect*          m_SavedEffect = nullptr;
    AnimatedHumanServices m_SavedServices = {};
    CEntityRenderRecord   m_SavedRecords[kMaxEntityRenderRecords];
};

// Every frame of the walk is baked: one run of the box's corners a frame,
// scaled into the world, the joint's walk showing from frame to frame, and
// the index buffer counting the corners through.
TEST_F(InstancedHumanTest, EveryFrameOfTheWalkIsBakedIntoTheAnimationBuffer)
{
    AnimatedHumanSlot& human = g_AnimatedHumans[0];
    EXPECT_EQ(human.m_NumFrames, kFrames);
    EXPECT_EQ(human.m_VerticesPerFrame, kBoxCorners);
    EXPECT_EQ(human.m_EntityType, kCrowdType);
    void* data = nullptr;
    ASSERT_EQ(human.m_pAnimationBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), S_OK);
    const HumanAnimationVertex* v = static_cast<const HumanAnimationVertex*>(data);
    const float step = kAnimatedHumanBakeScale;
    EXPECT_NEAR(MinimumX(v, kBoxCorners), -4.0f * step, 1e-4f);                                   // frame 0
    EXPECT_NEAR(MinimumX(v + 12 * kBoxCorners, kBoxCorners), (kWalk / 2 - 4.0f) * step, 1e-4f);   // half way
    EXPECT_NEAR(MinimumX(v + 24 * kBoxCorners, kBoxCorners), (kWalk - 4.0f) * step, 1e-4f);       // the last key
    EXPECT_NEAR(MinimumX(v + 29 * kBoxCorners, kBoxCorners), (kWalk - 4.0f) * step, 1e-4f);       // held after it
    float top = 0.0f;
    for (int i = 0; i < kBoxCorners; ++i)
        top = std::max(top, v[i].position[1]);
    EXPECT_NEAR(top, 16.0f * step, 1e-4f);
    human.m_pAnimationBuffer->Unlock();
    ASSERT_EQ(human.m_pIndexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), S_OK);
    const uint32_t* indices = static_cast<const uint32_t*>(data);
    EXPECT_EQ(indices[0], 0u);
    EXPECT_EQ(indices[kFrames * kBoxCorners - 1], static_cast<uint32_t>(kFrames * kBoxCorners - 1));
    human.m_pIndexBuffer->Unlock();
}

TEST_F(InstancedHumanTest, AModelThatCannotBeReadLeavesTheSlotEmpty)
{
    EXPECT_FALSE(LoadAnimatedHuman(1, "data\\models\\missing.ms3d", kCrowdType));
    EXPECT_EQ(g_AnimatedHumans[1].m_pAnimationBuffer, nullptr);
    EXPECT_NE(Log().find("Unable to load animated human 'data\\models\\missing.ms3d'"), std::string::npos) << Log();
    EXPECT_FALSE(LoadAnimatedHuman(kMaxAnimatedHumans, kModelPath, kCrowdType));
    EXPECT_NE(Log().find("no human slot 16"), std::string::npos) << Log();
}

// The crowd-human records of the slot's type become the instances of their
// set, in record order, lifted by 0.2 and turned by the heading plus 180
// degrees; other types, other kinds and empty owners do not.
TEST_F(InstancedHumanTest, TheCrowdRecordsBecomeTheInstancesOfTheirSet)
{
    Place(0, 100, kCrowdType, D3DXVECTOR3(1, 2, 3), 90.0f);
    Place(1, 101, kOtherType, D3DXVECTOR3(4, 5, 6), 0.0f);
    Place(2, 102, kCrowdType, D3DXVECTOR3(7, 8, 9), 0.0f, 2);   // a team: set 1
    Place(3, 103, kCrowdType, D3DXVECTOR3(-1, 0, -1), 180.0f);
    g_EntityRenderRecords[4].Set(104, 0, 0, 0, 1.0f, kCrowdHumanRecordKind, 0, 255);   // nobody in slot 104
    Place(5, 105, kCrowdType, D3DXVECTOR3(9, 9, 9), 0.0f);
    g_EntityRenderRecords[5].m_nKind = 5;   // an outline, not a crowd human

    UpdateInstancedAnimationBuffer(0, 0, 1.0f);
    UpdateInstancedAnimationBuffer(0, 1, 0.0f);
    const std::vector<HumanInstance> crowd = Instances(0);
    ASSERT_EQ(crowd.size(), 2u);
    EXPECT_FLOAT_EQ(crowd[0].position[0], 1.0f);
    EXPECT_FLOAT_EQ(crowd[0].position[1], 2.2f);
    EXPECT_FLOAT_EQ(crowd[0].position[2], 3.0f);
    // heading 90: a = 270 degrees, cos 0, sin -1
    EXPECT_NEAR(crowd[0].rotation[0], 0.0f, 1e-5f);
    EXPECT_NEAR(crowd[0].rotation[1], -1.0f, 1e-5f);
    EXPECT_NEAR(crowd[0].rotation[2], 1.0f, 1e-5f);
    EXPECT_NEAR(crowd[0].rotation[3], 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(crowd[1].position[0], -1.0f);
    EXPECT_NEAR(crowd[1].rotation[0], 1.0f, 1e-5f);   // heading 180: a = 360 degrees
    const std::vector<HumanInstance> team = Instances(1);
    ASSERT_EQ(team.size(), 1u);
    EXPECT_FLOAT_EQ(team[0].position[0], 7.0f);
    EXPECT_NEAR(team[0].rotation[0], -1.0f, 1e-5f);   // heading 0: a = 180 degrees
}

// The clock runs at 1.175 frames a unit of frame time and starts again at
// the end of the walk; the held slot stands at frame 40.
TEST_F(InstancedHumanTest, TheSlotClockRunsAndWraps)
{
    AnimatedHumanSlot& human = g_AnimatedHumans[0];
    UpdateInstancedAnimationBuffer(0, 0, 10.0f);
    EXPECT_FLOAT_EQ(human.m_AnimationTime, 11.75f);
    UpdateInstancedAnimationBuffer(0, 0, 10.0f);
    EXPECT_FLOAT_EQ(human.m_AnimationTime, 23.5f);
    UpdateInstancedAnimationBuffer(0, 0, 10.0f);   // 35.25 reaches the 30 frames
    EXPECT_FLOAT_EQ(human.m_AnimationTime, 0.0f);
    ASSERT_TRUE(LoadAnimatedHuman(kAnimatedHumanHeldSlot, kModelPath, kCrowdType));
    UpdateInstancedAnimationBuffer(kAnimatedHumanHeldSlot, 0, 3.0f);
    EXPECT_FLOAT_EQ(g_AnimatedHumans[kAnimatedHumanHeldSlot].m_AnimationTime, kAnimatedHumanHeldFrame);
}

// One instanced draw for the whole set: the animation data indexed on
// stream 0 repeated for every instance of stream 1, starting at the clock's
// frame; the shadow pass has its own technique; an empty set draws nothing.
TEST_F(InstancedHumanTest, OneInstancedDrawShowsTheClocksFrameForEveryInstance)
{
    Place(0, 100, kCrowdType, D3DXVECTOR3(0, 0, 0), 0.0f);
    Place(1, 101, kCrowdType, D3DXVECTOR3(5, 0, 0), 0.0f);
    Place(2, 102, kCrowdType, D3DXVECTOR3(9, 0, 0), 0.0f);
    AnimatedHumanSlot& human = g_AnimatedHumans[0];
    UpdateInstancedAnimationBuffer(0, 0, 10.0f);   // frame 11
    CGraphicsJournal* journal = m_Device.Journal();
    journal->Clear();
    RenderInstancedAnimatedHumans(0, 0, false);
    EXPECT_EQ(journal->Count("EffectSetTechnique:InstancedAnimatedHumans"), 1);
    const int data = journal->Find("SetStreamSource", { 0, JournalObject(human.m_pAnimationBuffer), 0, 48 });
    const int instances = journal->Find("SetStreamSource", { 1, JournalObject(human.m_pInstanceBuffer[0]), 0, 32 });
    const int indexed = journal->Find("SetStreamSourceFreq", { 0, D3DSTREAMSOURCE_INDEXEDDATA | 3u });
    const int perInstance = journal->Find("SetStreamSourceFreq", { 1, D3DSTREAMSOURCE_INSTANCEDATA | 1u });
    const int draw = journal->Find("DrawIndexedPrimitive",
                                   { D3DPT_TRIANGLELIST, 0, 0, kFrames * kBoxCorners, 11 * kBoxCorners, 12 });
    EXPECT_TRUE(CGraphicsTestDevice::InOrder({ data, indexed, instances, perInstance, draw })) << journal->Dump();
    EXPECT_EQ(journal->Count("DrawIndexedPrimitive"), 1);
    // The streams are plain again afterwards.
    EXPECT_GT(journal->FindLast("SetStreamSourceFreq", { 0, 1 }), draw);
    EXPECT_GT(journal->FindLast("SetStreamSourceFreq", { 1, 1 }), draw);

    journal->Clear();
    RenderInstancedAnimatedHumans(0, 0, true);
    EXPECT_EQ(journal->Count("EffectSetTechnique:InstancedAnimatedHumansShadow"), 1);
    journal->Clear();
    RenderInstancedAnimatedHumans(0, 1, false);   // nobody in set 1
    EXPECT_EQ(journal->Count("DrawIndexedPrimitive"), 0);
}

// The single draws: one per human of every filled slot, placed by its own
// transform, with the low technique at the lowest shader quality.
TEST_F(InstancedHumanTest, TheSingleDrawsDrawEveryHumanOnItsOwn)
{
    Place(0, 100, kCrowdType, D3DXVECTOR3(0, 0, 0), 0.0f);
    Place(1, 101, kCrowdType, D3DXVECTOR3(5, 0, 0), 0.0f, 3);
    UpdateInstancedAnimationBuffer(0, 0, 0.0f);
    UpdateInstancedAnimationBuffer(0, 1, 0.0f);
    CGraphicsJournal* journal = m_Device.Journal();
    journal->Clear();
    RenderAnimatedHumans(false);
    EXPECT_EQ(journal->Count("EffectSetTechnique:AnimatedHuman"), 2);
    EXPECT_EQ(journal->Count("DrawIndexedPrimitive"), 2);
    EXPECT_EQ(journal->Count("SetStreamSourceFreq"), 0);
    s_Scene.lowShaderQuality = true;
    journal->Clear();
    RenderAnimatedHumans(false);
    EXPECT_EQ(journal->Count("EffectSetTechnique:AnimatedHumanLow"), 2);
}

// An instance buffer that cannot be locked is reported and leaves the set
// empty for the frame; nothing is thrown through the frame.
TEST_F(InstancedHumanTest, AnInstanceBufferThatCannotBeLockedIsReportedNotThrown)
{
    Place(0, 100, kCrowdType, D3DXVECTOR3(0, 0, 0), 0.0f);
    AnimatedHumanSlot& human = g_AnimatedHumans[0];
    void* held = nullptr;
    ASSERT_EQ(human.m_pInstanceBuffer[0]->Lock(0, 0, &held, 0), S_OK);   // a second lock is refused
    EXPECT_NO_THROW(UpdateInstancedAnimationBuffer(0, 0, 1.0f));
    human.m_pInstanceBuffer[0]->Unlock();
    EXPECT_EQ(human.m_InstanceCount[0], 0);
    EXPECT_NE(Log().find("Failed to lock instanced animation data buffer."), std::string::npos) << Log();
    m_Device.Journal()->Clear();
    RenderInstancedAnimatedHumans(0, 0, false);
    EXPECT_EQ(m_Device.Journal()->Count("DrawIndexedPrimitive"), 0);
}

// A shot is heard within 150 units of the camera (one of the three cues),
// always leaves its spark and light, and does nothing while the humans are
// switched off.
TEST_F(InstancedHumanTest, AShotIsHeardOnlyNearTheCamera)
{
    struct Case { const char* what; float distance; bool enabled; size_t cues; int sparks; };
    static const Case kCases[] = {
        { "near", 100.0f, true, 1, 1 },
        { "at the edge", 150.0f, true, 1, 1 },
        { "far", 200.0f, true, 0, 1 },
        { "humans off", 10.0f, false, 0, 0 },
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.what);
        s_Shots = ShotLog();
        s_Scene.cameraPosition = D3DXVECTOR3(0, 0, 0);
        s_Scene.humansEnabled = c.enabled;
        FireHumanLaserShot(D3DXVECTOR3(c.distance, 0, 0));
        ASSERT_EQ(s_Shots.cues.size(), c.cues);
        for (const std::string& cue : s_Shots.cues)
            EXPECT_TRUE(cue == "HumanLaserShoot1" || cue == "HumanLaserShoot2" || cue == "HumanLaserShoot3") << cue;
        EXPECT_EQ(s_Shots.particles, c.sparks);
        EXPECT_EQ(s_Shots.lights, c.sparks);
    }
}

class InstancedHumanGl : public InstancedHumanTest
{
protected:
    InstancedHumanGl() { m_Backend = EGraphicsBackend::kGl; }

    IDirect3DTexture9* Texture(int side, uint32_t argb)
    {
        IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(m_Device.Device()->CreateTexture(side, side, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), S_OK);
        D3DLOCKED_RECT texels;
        EXPECT_EQ(t->LockRect(0, &texels, nullptr, 0), S_OK);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                static_cast<uint32_t*>(texels.pBits)[y * texels.Pitch / 4 + x] = argb;
        t->UnlockRect(0);
        m_Textures.emplace_back(t, [](IDirect3DTexture9* p) { p->Release(); });
        return t;
    }

    // Six units across from the front; x -1.5 maps to pixel 16, 1.5 to 48.
    void LookAtTheCrowd()
    {
        const D3DXVECTOR3 eye(0, 1.4f, -20), at(0, 1.4f, 0), up(0, 1, 0);
        D3DXMatrixLookAtLH(&s_Scene.view, &eye, &at, &up);
        D3DXMatrixOrthoLH(&s_Scene.projection, 6.0f, 6.0f, 1.0f, 100.0f);
        s_Scene.cameraPosition = eye;
        s_Scene.colourMap = Texture(1, 0xFFFFFFFF);
    }

    // The crowd drawn into an RGBE8 scene target of its own (the back
    // buffer keeps no alpha, so its pixels cannot be decoded).
    std::vector<D3DCOLOR> DrawCrowd(bool oneAtATime)
    {
        IDirect3DDevice9* d = m_Device.Device();
        CReadBackTarget target(d, 64, 64);
        EXPECT_TRUE(target.Made());
        d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
        if (oneAtATime)
            RenderAnimatedHumans(false);
        else
            RenderInstancedAnimatedHumans(0, 0, false);
        const std::vector<D3DCOLOR> pixels = m_Device.ReadPixels(target.Surface());
        return pixels;
    }

    std::vector<std::unique_ptr<IDirect3DTexture9, void (*)(IDirect3DTexture9*)>> m_Textures;
};

// Two crowd humans drawn in one instanced draw, read back: each shows where
// it stands and the ground between them stays empty.
TEST_F(InstancedHumanGl, AnInstancedHumanShowsWhereItStands)
{
    const D3DCOLOR background = 0xFF203040;
    IDirect3DTexture9* white = nullptr;
    ASSERT_EQ(m_Device.Device()->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &white, nullptr), S_OK);
    D3DLOCKED_RECT texel;
    ASSERT_EQ(white->LockRect(0, &texel, nullptr, 0), S_OK);
    *static_cast<uint32_t*>(texel.pBits) = 0xFFFFFFFF;
    white->UnlockRect(0);
    // Six units across: a human (1.18 units wide, 2.36 tall from y 0.2)
    // stands at x -1.5 and one at 1.5; the middle row is y 1.4.
    const D3DXVECTOR3 eye(0, 1.4f, -20), at(0, 1.4f, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&s_Scene.view, &eye, &at, &up);
    D3DXMatrixOrthoLH(&s_Scene.projection, 6.0f, 6.0f, 1.0f, 100.0f);
    s_Scene.cameraPosition = eye;
    s_Scene.colourMap = white;
    Place(0, 100, kCrowdType, D3DXVECTOR3(-1.5f, 0, 0), 0.0f);
    Place(1, 101, kCrowdType, D3DXVECTOR3(1.5f, 0, 0), 0.0f);
    UpdateInstancedAnimationBuffer(0, 0, 0.0f);

    IDirect3DDevice9* device = m_Device.Device();
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0);
    RenderInstancedAnimatedHumans(0, 0, false);
    const std::vector<D3DCOLOR> frame = m_Device.ReadPixels();
    white->Release();
    // x -1.5 maps to pixel 16, x 1.5 to 48.
    EXPECT_NE(frame[32 * 64 + 16], background) << "left human";
    EXPECT_NE(frame[32 * 64 + 48], background) << "right human";
    EXPECT_EQ(frame[32 * 64 + 32], background) << "between them";
    EXPECT_EQ(frame[4 * 64 + 16], background) << "above the left one";
}

// In the strategy view the fog of war's texture holds 44 in its red where
// nothing of the player's reveals the ground: a crowd human standing there
// keeps that share of its light, drawn in one instanced draw or on its own;
// where the texture holds 255 it is lit as without one.
TEST_F(InstancedHumanGl, TheFogOfWarDimsTheCrowdItHides)
{
    LookAtTheCrowd();
    Place(0, 100, kCrowdType, D3DXVECTOR3(-1.5f, 0, 0), 0.0f);
    UpdateInstancedAnimationBuffer(0, 0, 0.0f);
    const int pixel = 32 * 64 + 16;
    for (const bool oneAtATime : { false, true })
    {
        s_Scene.fogOfWar = nullptr;
        const float lit = rgbe::DecodedBrightness(DrawCrowd(oneAtATime)[pixel]);
        ASSERT_GT(lit, 0.0f) << oneAtATime;
        for (const uint32_t red : { 255u, 44u })
        {
            s_Scene.fogOfWar = Texture(4, 0xFF00FF00u | red << 16);
            const float seen = rgbe::DecodedBrightness(DrawCrowd(oneAtATime)[pixel]);
            EXPECT_NEAR(seen, lit * red / 255.0f, lit * 0.06f) << red << (oneAtATime ? " drawn alone" : " instanced");
        }
    }
    s_Scene.fogOfWar = nullptr;
}
