/*
 * Gives the soldier tests a harness that swaps the game's SoldierServices for recording functions.
 * These functions push every projectile, sound cue and network message into the current test's
 * SoldierRecord, reached through s_pRecord. SetUp points s_pRecord at the record and installs the
 * recording table, then saves the input, camera and animation globals it overwrites. TearDown
 * restores those globals, reinstalls the game services and only then clears the pointer. Fixtures
 * build soldiers with MakeSoldier, which spawns through the entity harness and fills inventory
 * slot 0. Weapon models from GiveWeaponModel live until TearDown.
 */
#include "tests/entities/SoldierHarness.h"

#include "engine/ConsoleVariables.h"
#include "platform/d3d9/D3DXMath.h"
#include "engine/DirectInput.h"
#include "engine/GameEngine.h"
#include "engine/KeyBindings.h"
#include "entities/EntityCommonUpdate.h"
#include "entities/EntityTable.h"
#include "entities/PlayerView.h"
#include "entities/SoldierServices.h"
#include "render/Camera.h"
#include "world/ControlModes.h"
#include "world/WeaponDefinition.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
    // Set only between SetUp and TearDown. Every recording function dereferences it
    // unconditionally.
    SoldierRecord* s_pRecord = nullptr;

    // Records the shot first, then calls the test's onShot hook if one is set, so the hook already
    // sees the shot in the list.
    void AddProjectile(const D3DXVECTOR3& start, const D3DXVECTOR3& direction, float speed, int32_t kind,
                       int32_t owner, int32_t value)
    {
        const SoldierRecord::Shot shot{ start, direction, speed, kind, owner, value };
        s_pRecord->shots.push_back(shot);
        if (s_pRecord->onShot)
            s_pRecord->onShot(shot);
    }

    // Measures horizontal distance only, and the y argument is ignored. The test is strictly less
    // than the radius: a puncher 5 units from the headquarters is near, one at 20 is not.
    bool IsNearHeadquarters(float x, float, float z)
    {
        const D3DXVECTOR3& hq = s_pRecord->headquarters;
        return std::hypot(x - hq.x, z - hq.z) < kHeadquartersRadius;
    }

    // The network senders only record a message name, which tests count with std::count.
    void SendUseItem(int32_t, const D3DXVECTOR3&, const D3DXVECTOR3&) { s_pRecord->messages.push_back("UseItem"); }
    void SendReload(int32_t) { s_pRecord->messages.push_back("ReloadItemRequest"); }
    void SendDrop(int32_t) { s_pRecord->messages.push_back("DropItemRequest"); }
    void BroadcastShot(CServer*, int32_t, const D3DXVECTOR3&, const D3DXVECTOR3&, int32_t, int32_t)
    {
        s_pRecord->messages.push_back("Shot");
    }
    void CountShot() {}
    // Both cue players record only the name, and Play3DCue ignores the position, so
    // SoldierRecord::Count can count by name alone.
    void PlayCue(const char* name) { s_pRecord->cues.push_back(name); }
    void Play3DCue(const char* name, const D3DXVECTOR3&) { s_pRecord->cues.push_back(name); }
    void PlayFootstep(int32_t, const D3DXVECTOR3&, float) { ++s_pRecord->footsteps; }
    bool UnderWater(const D3DXVECTOR3&) { return s_pRecord->underWater; }

    // Always reports ground material 1 at zero distance.
    bool SampleGround(const D3DXVECTOR3&, int32_t* material, float* distance)
    {
        *material = 1;
        *distance = 0.0f;
        return true;
    }

    bool Outdoors() { return false; }
    float NoSnow() { return 0.0f; }
    // Always returns false, with the output point left untouched.
    bool FreeRay(const D3DXVECTOR3&, const D3DXVECTOR3&, D3DXVECTOR3*) { return false; }
    void NoCycle() {}
    void NoDecal(const D3DXVECTOR3&, float, float) {}
    void NoScreenBlood() {}

    // Aggregate initialization is positional, so these entries must follow the field order of
    // SoldierServices.
    const SoldierServices kRecordingServices = {
        &AddProjectile, &IsNearHeadquarters, &SendUseItem, &SendReload, &SendDrop, &BroadcastShot, &CountShot,
        &PlayCue, &Play3DCue, &PlayFootstep, &UnderWater, &SampleGround, &Outdoors,
        &NoSnow, &FreeRay, &NoCycle, &NoDecal, &NoScreenBlood,
    };

    // Holds the globals that SetUp overwrites, so TearDown can put them back. There is a single
    // static copy for the test that is running.
    struct SavedInput
    {
        uint8_t bindings[kKeyBindingCount];
        double  sensitivity;
        float   blending;
        double  gameStart;
        float   yaw, pitch, distance;
        float   aggression;
    };
    SavedInput s_Saved;
}

// Counts exact matches of the cue name among all cues recorded so far.
int SoldierRecord::Count(const std::string& cue) const
{
    return static_cast<int>(std::count(cues.begin(), cues.end(), cue));
}

SoldierTest::SoldierTest()
{
    // Tests compare m_LastShotTime with 0.0, which stays apart from this 10000 ms start.
    m_Settings.m_StartMs = 10000.0;
}

void SoldierTest::SetUp()
{
    EntityRulesTest::SetUp();
    // The record pointer is set before the recording services go in, so no service ever runs with
    // a null pointer.
    s_pRecord = &m_Record;
    g_SoldierServices = kRecordingServices;
    memcpy(s_Saved.bindings, g_KeyBindings, sizeof(g_KeyBindings));
    s_Saved.sensitivity = g_MouseSensitivity;
    s_Saved.blending = gv_anim_blending;
    s_Saved.gameStart = g_GameStartTime;
    // std::exchange saves the old value and writes the test value in one step.
    s_Saved.yaw = std::exchange(g_OrbitCameraYaw, 0.0f);
    s_Saved.pitch = std::exchange(g_OrbitCameraPitch, 0.0f);
    s_Saved.distance = std::exchange(g_fOrbitCameraDistance, 7.0f);
    s_Saved.aggression = std::exchange(gv_ai_aggression, -1.0f);
    // The weapon table and default controls are set up before tests look up WeaponDefinition rows
    // or bound keys.
    InitWeaponTable();
    ResetControlsToDefaults();
    gv_anim_blending = 0.0f;
    g_GameStartTime = 0.0;
    ReleaseAll();
    ResetPlayerView();
    g_bFirstPersonCamera = 0;
    g_bCinematicCamera = 0;
    // Each test begins with a fresh per-frame budget, so sound limits from an earlier test do not
    // carry over.
    g_EntityFrameBudgets = EntityFrameBudgets();
}

void SoldierTest::TearDown()
{
    ReleaseAll();
    ResetPlayerView();
    while (!m_Models.empty())   // the last installed gives its type back first
        m_Models.pop_back();
    memcpy(g_KeyBindings, s_Saved.bindings, sizeof(g_KeyBindings));
    g_MouseSensitivity = s_Saved.sensitivity;
    gv_anim_blending = s_Saved.blending;
    g_GameStartTime = s_Saved.gameStart;
    g_OrbitCameraYaw = s_Saved.yaw;
    g_OrbitCameraPitch = s_Saved.pitch;
    g_fOrbitCameraDistance = s_Saved.distance;
    gv_ai_aggression = s_Saved.aggression;
    // The game services go back before s_pRecord is cleared, because the recording functions would
    // dereference the null pointer.
    g_SoldierServices = kGameSoldierServices;
    s_pRecord = nullptr;
    EntityRulesTest::TearDown();
}

CSoldierEntity* SoldierTest::MakeSoldier(const D3DXVECTOR3& at, int32_t weapon, int32_t clip, int32_t reserve)
{
    // Returns null if the spawned entity is not a CSoldierEntity.
    CBaseEntity* entity = m_pHarness->Spawn(kTypeSoldier, at);
    CSoldierEntity* soldier = dynamic_cast<CSoldierEntity*>(entity);
    if (soldier == nullptr)
        return nullptr;
    // Slot 0 becomes the current item with the given weapon, clip and reserve. Any earlier
    // contents are replaced.
    soldier->m_Inventory[0] = InventorySlot{ weapon, clip, reserve, {} };
    soldier->m_CurrentSlot = 0;
    soldier->m_Size = 4.0f;
    soldier->m_RandomFactor = 1.0f;
    soldier->SetHeading(0.0f);
    for (D3DXMATRIX& bone : soldier->m_BoneMatrices)
        D3DXMatrixIdentity(&bone);
    // The box is built last, after size, heading and bones are set.
    soldier->BuildBoundingBox();
    return soldier;
}

void SoldierTest::GiveWeaponModel(int32_t weapon)
{
    // The model is created for the weapon's view model type and kept in m_Models until TearDown.
    m_Models.push_back(std::make_unique<CTestModel>(GetWeaponDefinition(weapon).m_ViewModel, 4));
}

void SoldierTest::Control(CSoldierEntity* soldier)
{
    // The soldier becomes the controlled entity before its first input step runs.
    g_pControlledEntity = soldier;
    InputFrame(soldier, 0.0);   // the input step's first call starts its own clock
}

void SoldierTest::HoldAction(int action, bool down)
{
    // Sets or clears 0x80, the high bit that DirectInput state arrays use to mark a key as down.
    g_Engine.m_DirectInput.m_KeyState[GetBoundKey(action)] = down ? 0x80 : 0;
}

void SoldierTest::HoldMouse(int button, bool down)
{
    g_Engine.m_DirectInput.m_MouseState.buttons[button] = down ? 0x80 : 0;
}

// Clears every key and mouse button and marks the pad as disconnected, so no input carries over
// between tests.
void SoldierTest::ReleaseAll()
{
    CDirectInput& input = g_Engine.m_DirectInput;
    memset(input.m_KeyState, 0, sizeof(input.m_KeyState));
    input.m_MouseState = MouseState{};
    input.m_PadConnected = false;
}

void SoldierTest::InputFrame(CSoldierEntity* soldier, double ms)
{
    // The clock advances before ProcessInput, so the input step sees the new time.
    m_pHarness->Advance(ms);
    soldier->ProcessInput();
}
