// tests/entities/EntityTestWorld.h
//
// What the tests of the shared entity update, paths and network placement
// share: a clock the test moves (the engine's timer), a physics world with
// its ground, a description list of 267 types (every type a prop unless the
// test names another physics type for it), entities of any class code in
// slots of the table, entity models made of one box per joint, a camera at a
// fixed point that sees everything in front of it, and a services table
// that records what the shared update asks of the other subsystems. Each
// test gets these fresh and the globals back as they were.
#pragma once

#include "engine/VX_Timer.h"
#include "entities/BaseEntity.h"
#include "entities/EntityCommonUpdate.h"
#include "entities/EntityDescription.h"
#include "entities/VehicleDefinition.h"
#include "models/D3DSkinnedMesh.h"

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

// An entity that reports the class code the test gives it.
class CTestEntity : public CBaseEntity
{
public:
    explicit CTestEntity(int physics) : m_Physics(physics) {}
    int32_t GetPhysicsType() override { return m_Physics; }

    int m_Physics;
};

// A model of one box per joint (joint j's box 20 model units wide, centred
// at x = 40 j, its vertices bound to j), installed as the level-0 mesh of a
// type while it lives; without joints one unbound box.
class CTestModel
{
public:
    CTestModel(int type, int joints);
    ~CTestModel();

    int              m_Type;
    CD3DSkinnedMesh* m_pMesh;
    CD3DSkinnedMesh* m_pSaved;
};

// What the shared update asked of the other subsystems.
struct RecordedServices
{
    struct Particle
    {
        int         kind;
        D3DXVECTOR3 position;
        float       size;
        float       lifeMs;
    };

    bool                 connected = false;
    std::vector<int>     locallyControlled;        // slots
    bool                 singleType = false;
    bool                 lightsFound = true;
    int                  lightQueries = 0;
    int                  cellAtPoint = -1;         // the answer of both cell look-ups
    int                  cellQueries = 0;
    float                waterHeight = 1050.0f;
    std::vector<Particle> particles;
    std::vector<D3DXVECTOR3> explosions;
};

extern RecordedServices g_Recorded;
extern const CommonUpdateServices kRecordingServices;

class EntityUpdateWorldTest : public testing::Test
{
protected:
    static const int kTypeCount = 267;
    const D3DXVECTOR3 m_Camera{ 0.0f, 1600.0f, 0.0f };

    void SetUp() override;
    void TearDown() override;

    void SetPhysicsType(int type, int physics, const char* identifier = nullptr);
    // Puts the entity into the slot, of the type, at the distance from the
    // camera along +x, with that camera distance stored.
    void Place(CBaseEntity* entity, int slot, int type, float distance);
    // Moves the clock on and runs the shared update of every placed entity.
    void Frame(double ms = 33.333333);
    bool ConsoleHas(const std::string& text) const;
    int  CountConsoleLines(const std::string& text) const;
    int  CountParticles(int kind) const;

    CEntityTestClock          m_Clock;
    std::vector<CBaseEntity*> m_Placed;

private:
    VX_Timer*                      m_pSavedTimer = nullptr;
    std::vector<EntityDescription> m_SavedDescriptions;
    VehicleDefinition              m_SavedVehicles[kMaxVehicleDefinitions];
    float                          m_SavedVariables[4] = {};
    int32_t                        m_SavedGameMode = 0;
    bool                           m_SavedIndoorLevel = false;
};
