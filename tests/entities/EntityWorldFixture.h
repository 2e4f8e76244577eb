// tests/entities/EntityWorldFixture.h
//
// What the entity table and base entity tests share: a description list of
// their own (every one of the 266 types, with the physics types the table's
// rules single out), an engine clock the test moves, the entity world's
// services replaced by recording fakes (connection, ping, seats, decals,
// explosions, particles, editor, water), and, on request, a real physics
// world with its ground. Everything the fixture changes is put back when the
// test ends, and every entity left in the table is removed.
#pragma once

#include "engine/VX_Timer.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDescription.h"
#include "entities/EntityTable.h"
#include "entities/VehicleDefinition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A clock that stands still until the test moves it.
class CEntityTestClock : public VX_Timer
{
public:
    void   Reset() override { m_Now = 0.0; }
    double GetTime() override { return m_Now; }
    void   Pause() override {}
    void   Resume() override {}

    double m_Now = 0.0;
};

// Types of the fixture's description list and their physics types.
const int kTypeBuilding   = 0;     // physics 0
const int kTypeProp       = 1;     // physics 1
const int kTypeSoldier    = 2;     // physics 2
const int kTypeTruck      = 3;     // physics 3, "Truck", with a vehicle row of two colours
const int kTypeWheeled    = 4;     // physics 4
const int kTypeHelicopter = 5;     // physics 5
const int kTypeAirplane   = 6;     // physics 6
const int kTypeBoat       = 7;     // physics 7
const int kTypeMonster    = 8;     // physics 8
const int kTypeZeppelin   = 9;     // physics 9
const int kTypeOddPhysics = 12;    // physics 12: no class of its own
const int kTypeTank       = 20;    // physics 3, "Tank", without a vehicle row
const int kTypeCivilian   = 165;   // physics 2
const int kTypePlainSoldier = 100; // physics 2
// Every other type below 266 is a prop; the list ends at 266.

// What the fake services saw.
struct ServiceCalls
{
    struct Explosion
    {
        D3DXVECTOR3 position;
        float       size;
        bool        damage;
        int32_t     attacker;
    };
    struct Particle
    {
        int32_t kind;
        float   size;
        double  lifeMs;
    };
    std::vector<Explosion> explosions;
    std::vector<Particle>  particles;
    std::vector<int32_t>   exits;
    std::vector<int32_t>   decalClears;
    std::vector<int32_t>   emitterFills;   // entity slots
    bool                   connected = false;
    int32_t                ping = 1;
    bool                   editor = false;
    int32_t                waterHeight = 1050;
};

extern ServiceCalls g_ServiceCalls;

class EntityWorldTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A real physics world with its ground, shut down by TearDown.
    void StartPhysics();

    bool        ConsoleHas(const std::string& text) const;   // any line holds it
    void        ClearConsole();
    CBaseEntity* Spawn(int32_t type, int32_t slot = -1, bool keepPlacement = true);

    CEntityTestClock m_Clock;

private:
    VX_Timer*                      m_pSavedTimer = nullptr;
    std::vector<EntityDescription> m_SavedDescriptions;
    VehicleDefinition              m_SavedVehicles[kMaxVehicleDefinitions];
    float                          m_SavedWorldSpeed = 1.0f;
    D3DXVECTOR3                    m_SavedView;
    bool                           m_bPhysics = false;
};
