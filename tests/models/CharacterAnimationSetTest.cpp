// tests/models/CharacterAnimationSetTest.cpp
#include "models/CharacterAnimationSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

// Spot-checks slots by index, including the last slot and the named flashlight slot, then pins
// both constants, so a reordered, shortened or grown table fails here rather than in code that
// indexes it.
TEST(CharacterAnimationSet, SlotsHoldTheirActions)
{
    struct Slot { int slot; const char* action; };
    static const Slot kSlots[] = {
        { 0, "Idle" },
        { 7, "Walk" },
        { 79, "Run_New" },
        { kUseFlashlightSlot, "UseFlashlight" },
        { 109, "G3Idle" },
        { kNumCharacterAnimations - 1, "InjuredWalk" },
    };
    for (const Slot& s : kSlots)
        EXPECT_STREQ(kCharacterAnimations[s.slot].m_Action, s.action) << "slot " << s.slot;
    EXPECT_EQ(kUseFlashlightSlot, 83);
    EXPECT_EQ(kNumCharacterAnimations, 113);
}

TEST(CharacterAnimationSet, EveryActionNamesOneFile)
{
    std::set<std::string> actions;
    // The range-for visits every entry of the array; insert().second is false for a name already
    // seen, so a duplicate action is reported by name.
    for (const CharacterAnimation& a : kCharacterAnimations)
    {
        // ASSERT ends the test before strlen or insert would read through a null pointer.
        ASSERT_NE(a.m_Action, nullptr);
        EXPECT_GT(std::strlen(a.m_Action), 0u);
        EXPECT_TRUE(actions.insert(a.m_Action).second) << "twice: " << a.m_Action;
    }
}

TEST(CharacterAnimationSet, SlotsPlayAtTheirSpeeds)
{
    struct Speed { const char* action; float speed; };
    static const Speed kSpeeds[] = {
        { "Idle", 0.25f },        { "G3Idle", 0.25f },        { "Crouch", 0.35f },
        { "Scared", 0.35f },      { "CrouchWalk", 0.65f },    { "Walk", 0.625f },
        { "WalkBack", 0.725f },   { "SMGIdle", 0.31f },       { "Swimming", 0.55f },
        { "TreadWater", 0.45f },  { "Robbery", 0.32f },       { "Run", 1.0f },
        { "SMGRun", 1.0f },       { "UseFlashlight", 1.0f },  { "InjuredWalk", 1.0f },
    };
    for (const Speed& s : kSpeeds)
    {
        const CharacterAnimation* found = nullptr;
        // The scan keeps the last match; because EveryActionNamesOneFile rejects duplicate names,
        // that is also the only match.
        for (const CharacterAnimation& a : kCharacterAnimations)
            if (std::strcmp(a.m_Action, s.action) == 0)
                found = &a;
        ASSERT_NE(found, nullptr) << s.action;
        EXPECT_FLOAT_EQ(found->m_Speed, s.speed) << s.action;
    }
}

// Starts one past G3Idle, whose slot 109 is pinned in SlotsHoldTheirActions, and runs to the end
// of the table.
TEST(CharacterAnimationSet, SlotsAfterG3IdlePlayAtNormalSpeed)
{
    for (int slot = 110; slot < kNumCharacterAnimations; ++slot)
        EXPECT_FLOAT_EQ(kCharacterAnimations[slot].m_Speed, 1.0f) << "slot " << slot;
}

// ---------------------------------------------------------------------------
// Loading the set, its dummy fall-back, the phase of a slot and the device
// reset's rebuild of the vertex buffers.

#include "engine/Direct3D.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "platform/system/Paths.h"
#include "tests/models/SkinnedMeshFixture.h"
#include "tests/platform/d3d9/GraphicsTestDevice.h"
#include "tests/support/LoggedRootTest.h"

namespace
{
    // The search resumes at at + 1, so overlapping matches count: "aa" in "aaa" counts 2.
    int Occurrences(const std::string& text, const std::string& word)
    {
        int count = 0;
        for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
            ++count;
        return count;
    }

    // Writes the fixture human as the file for one action, under data\models with the SoldierAnim_
    // prefix; an ASSERT failure here returns only from this helper.
    void WriteAnimation(const char* action)
    {
        sys::CreateDirectories("data\\models");
        std::string path = std::string("data\\models\\SoldierAnim_") + action + ".ms3d";
        ASSERT_TRUE(CMS3DWriter::WriteFile(path.c_str(), fixture::MakeHuman()));
    }
}

// The entity models that load before the set stay out of these tests: the
// set's table counts the requests instead.
class CharacterAnimationLoad : public LoggedRootTest
{
protected:
    void SetUp() override
    {
        LoggedRootTest::SetUp();
        s_EntityModelLoads = 0;
        // Replaces the entity-model service with a counter, so loading the set counts its requests
        // for entity models without loading any.
        g_CharacterSetServices = { [] { ++s_EntityModelLoads; } };
    }

    void TearDown() override
    {
        DeleteAllGPUEntityModels();
        g_CharacterSetServices = m_SavedServices;
        LoggedRootTest::TearDown();
    }

    static int           s_EntityModelLoads;
    // The default member initializer copies the globals when the fixture is constructed, before
    // SetUp replaces them, so TearDown restores the services the test started with.
    CharacterSetServices m_SavedServices = g_CharacterSetServices;
};

// The counter is static, so SetUp resets it to zero for each test.
int CharacterAnimationLoad::s_EntityModelLoads = 0;

TEST_F(CharacterAnimationLoad, MissingAnimationsFallBackToTheDummy)
{
    // Only Dummy and Walk exist on disk, so Walk loads its own file and each of the other 112
    // slots falls back to the dummy.
    WriteAnimation("Dummy");
    WriteAnimation("Walk");
    LoadAllGPUCharacterAnimations();
    std::string log = Log();
    EXPECT_EQ(Occurrences(log, "Using dummy animation!"), kNumCharacterAnimations - 1);
    EXPECT_NE(log.find("WARNING: Animation 'data\\models\\SoldierAnim_Idle.ms3d' not found!"), std::string::npos);
    EXPECT_EQ(log.find("SoldierAnim_Walk.ms3d' not found"), std::string::npos);
    // One cache per file: the dummy's is written once and read for every other slot.
    EXPECT_EQ(Occurrences(log, "Writing vertex cache"), 2);
    // kCharacterSetSlots may exceed the table; slots past kNumCharacterAnimations must stay null.
    for (int slot = 0; slot < kCharacterSetSlots; ++slot)
    {
        CD3DSkinnedMesh* mesh = pCharacterAnimations[0][slot];
        if (slot >= kNumCharacterAnimations)
        {
            EXPECT_EQ(mesh, nullptr) << "slot " << slot;
            continue;
        }
        ASSERT_NE(mesh, nullptr) << "slot " << slot;
        EXPECT_EQ(mesh->m_Joints.size(), static_cast<size_t>(fixture::kHumanJoints));
        // No device was installed, so the meshes load without vertex buffers.
        EXPECT_EQ(mesh->m_pVertexBuffer, nullptr);   // no device in this test
        // 30 is the frame count of the fixture human that every file holds.
        EXPECT_FLOAT_EQ(mesh->m_fTotalFrames, 30.0f);
    }
    EXPECT_STREQ(g_CharacterSetNames, "SoldierAnim");
    // One request per set load, counted by the service installed in SetUp.
    EXPECT_EQ(s_EntityModelLoads, 1);   // the entity models load with the set
}

TEST_F(CharacterAnimationLoad, WithoutADummyEverySlotStaysEmpty)
{
    // No files are written, so each of the 113 slots fails on the dummy and logs the error once.
    LoadAllGPUCharacterAnimations();
    EXPECT_EQ(Occurrences(Log(), "ERROR! Failed to load animation 'data\\models\\SoldierAnim_Dummy.ms3d'!"),
              kNumCharacterAnimations);
    for (int slot = 0; slot < kCharacterSetSlots; ++slot)
        EXPECT_EQ(pCharacterAnimations[0][slot], nullptr) << "slot " << slot;
}

TEST(CharacterAnimationPhase, PhaseIsTheFractionOfSpeedTimesClock)
{
    // The phase is the signed fractional part of the slot's speed times the clock; slots outside
    // the table use speed 1, so slot 300 at t 2.75 gives 0.75.
    struct Case { int slot; double t; float phase; };
    const Case kCases[] = {
        { 0, 5.0, 0.25f },     // Idle: 0.25 x 5 = 1.25
        { 7, 2.0, 0.25f },     // Walk: 0.625 x 2 = 1.25
        { 112, 1.5, 0.5f },
        { 4, -1.5, -0.5f },    // the sign follows the clock
        { -3, 1.25, 0.25f },   // outside the table: normal speed
        { 300, 2.75, 0.75f },
    };
    for (const Case& c : kCases)
        EXPECT_FLOAT_EQ(GetAnimationPhase(c.slot, c.t), c.phase) << "slot " << c.slot << " t " << c.t;
}

TEST_F(CharacterAnimationLoad, ResetRebuildsEveryBufferItCan)
{
    CGraphicsTestDevice device;
    ASSERT_TRUE(device.Create(EGraphicsBackend::kRecording));
    // The global device is saved so it can be restored after the recording device has been
    // installed.
    IDirect3DDevice9* savedDevice = g_pD3DDevice;
    WriteAnimation("Dummy");
    g_pD3DDevice = device.Device();
    LoadAllGPUCharacterAnimations();
    ASSERT_NE(pCharacterAnimations[0][0], nullptr);
    ASSERT_NE(pCharacterAnimations[0][0]->m_pVertexBuffer, nullptr);

    // Deleting must clear the buffer of every slot in the table before the refresh is tested.
    CD3DSkinnedMesh::DeleteAllCriticalGPUCharacterAssets();
    for (int slot = 0; slot < kNumCharacterAnimations; ++slot)
        ASSERT_EQ(pCharacterAnimations[0][slot]->m_pVertexBuffer, nullptr);

    // A mesh that cannot get a buffer is reported, and the meshes after it
    // still get theirs.
    pCharacterAnimations[0][3]->m_pDevice = nullptr;
    // With the global device null, only slot 3, whose own device was cleared, fails; the other
    // slots still get buffers, so the refresh creates them through each mesh's m_pDevice.
    g_pD3DDevice = nullptr;
    // Clearing the journal limits the count below to buffers created by the refresh.
    device.Journal()->Clear();
    CD3DSkinnedMesh::RefreshAllCriticalGPUCharacterAssets();
    g_pD3DDevice = savedDevice;
    EXPECT_NE(Log().find("RefreshAllCriticalGPUCharacterAssets() - pCharacterAnimations ( 0, 3 )"),
              std::string::npos);
    // Every slot holds the dummy's mesh and therefore the same vertex count; at 80 bytes a vertex,
    // one buffer is expected per slot except slot 3, which makes 112.
    const size_t vertices = pCharacterAnimations[0][0]->m_WorkVertices.size();
    EXPECT_EQ(device.Journal()->Count("CreateVertexBuffer", { static_cast<int64_t>(vertices * 80) }),
              kNumCharacterAnimations - 1);
    for (int slot = 0; slot < kNumCharacterAnimations; ++slot)
        EXPECT_EQ(pCharacterAnimations[0][slot]->m_pVertexBuffer != nullptr, slot != 3) << "slot " << slot;
    DeleteAllGPUEntityModels();
}
