// tests/entities/SoldierHarness.h
//
// The soldier's tests over the world harness: the rules description list
// (soldiers are type 2), the weapon table, no physics, the clock at 10 s,
// the default key bindings, the camera level along +x at distance 7, no
// animation blending, the computer control of soldiers switched off
// (gv_ai_aggression -1: the tests drive every soldier themselves), and a recording stand-in for the soldier's services
// (entities/SoldierServices.h) that notes every cue, projectile, footstep
// and network message, answers the headquarters test from a point the test
// sets, and puts the game's table back when it goes.
//
// The soldier's bones stand at the identity, so a joint of the weapon model
// lies at the soldier's position plus the joint's place scaled by 0.405.
// Input is written straight into the engine's input devices, as the frame's
// input step leaves it.
#pragma once

#include "entities/SoldierEntity.h"
#include "tests/support/WorldHarness.h"

#include <memory>
#include <string>
#include <vector>

struct SoldierRecord
{
    struct Shot
    {
        D3DXVECTOR3 start;
        D3DXVECTOR3 direction;
        float       speed;
        int32_t     kind;
        int32_t     owner;
        int32_t     value;
    };

    std::vector<std::string> cues;           // 2D and 3D cue names
    std::vector<Shot>        shots;
    std::vector<std::string> messages;       // network messages by name
    int                      footsteps = 0;
    // The headquarters' zone: within kHeadquartersRadius of this point in
    // the ground plane; none while x is kSpawnPointUnset.
    D3DXVECTOR3              headquarters{ -999999.0f, 0.0f, 0.0f };
    bool                     underWater = false;
    // Called for every shot when set: the test's own projectile pool.
    void                   (*onShot)(const Shot& shot) = nullptr;

    int Count(const std::string& cue) const;
};

const float kHeadquartersRadius = 12.0f;

class SoldierTest : public EntityRulesTest
{
protected:
    SoldierTest();
    void SetUp() override;
    void TearDown() override;

    // A soldier of type 2 through the factory at the point, with the weapon
    // in slot 0 (its clip and reserve as given), facing heading 0.
    CSoldierEntity* MakeSoldier(const D3DXVECTOR3& at, int32_t weapon, int32_t clip, int32_t reserve);
    // The weapon's view model as a box model of four joints (muzzle 1,
    // ejection 2 and magazine 3 of every weapon row), for the test's life.
    void GiveWeaponModel(int32_t weapon);
    // The soldier is the player's; its first input step runs with nothing held.
    void Control(CSoldierEntity* soldier);

    // Input as the devices hold it: keys by action, mouse buttons.
    void HoldAction(int action, bool down);
    void HoldMouse(int button, bool down);
    void ReleaseAll();

    // Moves the clock on and gives the controlled soldier its input step.
    void InputFrame(CSoldierEntity* soldier, double ms = kHarnessFrameMs);

    SoldierRecord& Record() { return m_Record; }

    SoldierRecord m_Record;
    std::vector<std::unique_ptr<CTestModel>> m_Models;
};
