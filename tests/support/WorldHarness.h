// tests/support/WorldHarness.h
//
// The world harness: everything a test of world rules needs around the
// entities, made in one object and given back when it goes.
//
//   - a clock the test drives, installed as the engine's timer: it stands
//     still until a frame step (or Advance, SetNow) moves it. The clock is a
//     piece of its own (tests/support/HarnessClock.h);
//   - the program's random generator, seeded;
//   - the engine's device on the recording backend, in a temporary data root
//     of the harness's own (Root());
//   - a physics world (made for the harness when there was none) with the
//     fixture city laid out on its flat ground (tools/fixtures/FixtureCity.h);
//     without the city the world holds only its ground, and a test that asks
//     for no physics gets none;
//   - the entity world's services replaced by recording ones
//     (HarnessServices): each call is recorded and answered from the record,
//     which the test may set; the seat table, the decal pool and the emitter
//     points are also asked the game's way, because their owners are built;
//   - entity descriptions and models written into the data root from rows
//     (tools/fixtures/FixtureEntitySet.h) and loaded the way entering the
//     game loads them, with a drivable vehicle row for each vehicle type; or,
//     for tests of the table's own rules, a plain description list made in
//     memory (MakeDescriptionList);
//   - spawning through the entity factory, and entities of the test's own
//     (CTestEntity, stack or member objects) placed into slots; the harness
//     takes placed entities out of the table before it empties it, and never
//     deletes them;
//   - entity models of one box per joint (CTestModel);
//   - whole frames: each advances the clock by one frame time, sets the
//     frame factor, steps the physics world and runs the entity pass (the
//     shared update, then the class updates in slot order, then the
//     removals), optionally with the world update and the traffic lights in
//     between, in the order the game's frame runs them, and then advances
//     the engine's animation clocks. The traffic manager (which spawns and
//     removes traffic of its own) runs only when a test asks for it
//     (HARNESS_STEP_TRAFFIC); the objective-name refresh does not run.
//
// At the start the frame factor and the world speed are 1, the camera is at
// the origin, the game is neither paused nor over, the mode is Vigilante on
// an outdoor level, nobody is controlled and the seat table is empty. When
// the harness ends, the entity table is emptied (every entity removed as a
// world reset removes them), the models are released, and the description
// list, the vehicle table, the services, the seat table, the visibility
// cells, the city tables, the physics world, the engine's timer, view
// position and plane, pause and round flags, animation clocks, frame factor,
// game mode, indoor flag and the console variables the entity rules read
// are given back; the random generator is reseeded with 1, the program's
// start.
//
// A harness expects an empty entity table; it is not Ready() otherwise.
// One harness at a time; main thread only.
#pragma once

#include "entities/BaseEntity.h"
#include "platform/d3d9/D3D9Types.h"
#include "tests/support/ConsoleLines.h"
#include "tests/support/HarnessClock.h"
#include "tools/fixtures/FixtureCity.h"
#include "tools/fixtures/FixtureEntitySet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CD3DSkinnedMesh;
class CEngineDevice;
class CGraphicsJournal;
class TempRoot;

// What the entity world asked of the world around it while the harness
// lived, and the answers it gets. A harness starts with a fresh record.
struct HarnessServices
{
    struct Explosion
    {
        D3DXVECTOR3 position;
        D3DXVECTOR3 direction;
        float       size;
        bool        effectsOnly;
        int32_t     attacker;
    };
    struct Particle
    {
        int32_t     kind;
        D3DXVECTOR3 position;
        float       size;
        float       lifeMs;
    };

    // Answers.
    bool                 connected = false;
    std::vector<int32_t> locallyControlled;        // slots
    int32_t              ping = 1;
    bool                 lightsFound = true;
    int32_t              cellAtPoint = -1;         // the answer of both cell look-ups
    bool                 singleType = false;
    int32_t              waterHeight = 1050;
    bool                 editor = false;
    // Calls.
    std::vector<Explosion> explosions;
    std::vector<Particle>  particles;
    std::vector<int32_t>   exits;                  // occupant slots
    std::vector<int32_t>   decalClears;            // entity slots
    std::vector<int32_t>   emitterFills;           // entity slots
    int                    lightQueries = 0;
    int                    cellQueries = 0;

    int CountParticles(int32_t kind) const;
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
    CTestModel(const CTestModel&) = delete;
    CTestModel& operator=(const CTestModel&) = delete;

    int              m_Type;
    CD3DSkinnedMesh* m_pMesh;
    CD3DSkinnedMesh* m_pSaved;
};

// The rules description list (CWorldHarness::MakeRulesDescriptionList):
// every type below kMaxEntityTypes, with the physics types the table's rules
// single out at these numbers.
const int kTypeBuilding     = 0;     // physics 0
const int kTypeProp         = 1;     // physics 1
const int kTypeSoldier      = 2;     // physics 2
const int kTypeTruck        = 3;     // physics 3, "Truck", with vehicle row 1 of two colours
const int kTypeWheeled      = 4;     // physics 4
const int kTypeHelicopter   = 5;     // physics 5
const int kTypeAirplane     = 6;     // physics 6
const int kTypeBoat         = 7;     // physics 7
const int kTypeMonster      = 8;     // physics 8
const int kTypeZeppelin     = 9;     // physics 9
const int kTypeOddPhysics   = 12;    // physics 12: no class of its own
const int kTypeTank         = 20;    // physics 3, "Tank", without a vehicle row
const int kTypePlainSoldier = 100;   // physics 2
const int kTypeCivilian     = 165;   // physics 2 (so are 166 to 168)
// Every other type is a prop, but the traveller (physics 3).

// Where SpawnPlain puts its entities.
const D3DXVECTOR3 kHarnessSpawnPoint(10.0f, 1600.0f, -20.0f);

// What a frame step runs beside the clock and the frame factor.
enum HarnessFrameStep : uint32_t
{
    HARNESS_STEP_PHYSICS        = 1u << 0,   // CHavok::StepWorld
    HARNESS_STEP_WORLD          = 1u << 1,   // CGameWorld::Update
    HARNESS_STEP_TRAFFIC_LIGHTS = 1u << 2,   // UpdateTrafficLights
    HARNESS_STEP_ENTITIES       = 1u << 3,   // UpdateAllEntities
    HARNESS_STEP_TRAFFIC        = 1u << 4,   // UpdateCityTraffic, before the traffic lights; off unless asked
};

// The engine's frame unit: a frame of this length has a frame factor of 1
// (30 frames a second).
const double kHarnessFrameMs = 33.33333206176758;

struct WorldHarnessSettings
{
    unsigned int m_Seed    = 1;
    double       m_StartMs = 0.0;                 // the clock at the start
    double       m_FrameMs = kHarnessFrameMs;     // one frame step
    uint32_t     m_Steps   = HARNESS_STEP_PHYSICS | HARNESS_STEP_ENTITIES;
    bool         m_bCity   = true;                // lay out the fixture city
    bool         m_bPhysics = true;               // false: no physics world, and no city
};

class CWorldHarness
{
public:
    explicit CWorldHarness(const WorldHarnessSettings& settings = WorldHarnessSettings());
    ~CWorldHarness();
    CWorldHarness(const CWorldHarness&) = delete;
    CWorldHarness& operator=(const CWorldHarness&) = delete;

    // True when the device, the physics world and (when asked for) the city
    // are there and the entity table was empty at the start.
    bool Ready() const;

    // Writes the rows' description file and models into the data root and
    // loads them the way entering the game does (LoadAllGPUEntityModels).
    // True when the description list then holds every row at its number
    // with the row's identifier; false with a log line otherwise.
    bool LoadDescriptions(const std::vector<FixtureEntityType>& types = GetFixtureEntityTypes());

    // A description list made in memory: `count` types numbered from 0,
    // identifier "Type<n>", description "Type <n>", each a prop; the vehicle
    // table emptied. Tests then give single types the physics types they
    // need (SetPhysicsType) and fill vehicle rows of their own.
    void MakeDescriptionList(int count);
    void SetPhysicsType(int32_t type, int32_t physics, const char* identifier = nullptr);
    // The rules list above, with vehicle row 1 for the truck.
    void MakeRulesDescriptionList();

    // A networked entity of the type through the factory (SpawnTeamEntity);
    // null when the factory made none.
    CBaseEntity* Spawn(int32_t type, const D3DXVECTOR3& position, uint8_t team = 255, bool keepPlacement = true,
                       int32_t slot = -1);
    // One through SpawnEntity (the team the factory gives) at the spawn
    // point.
    CBaseEntity* SpawnPlain(int32_t type, int32_t slot = -1, bool keepPlacement = true);

    // Puts an entity of the test's own into the slot (as its m_ID), of the
    // type, at the position. The entity stays the test's: the harness takes
    // it out of the table when it ends and never deletes it.
    void Place(CBaseEntity* entity, int32_t slot, int32_t type, const D3DXVECTOR3& position);

    // Whole frames of the settings' frame time, or of a time of their own.
    void StepFrames(int count);
    void StepFrames(int count, double frameMs);
    // Paused frames: the clock moves and every entity gets only the shared
    // update, as the game's paused frame does.
    void StepPausedFrames(int count);
    void StepPausedFrames(int count, double frameMs);
    // Moves the clock without running a frame, or sets it.
    void Advance(double ms);
    void SetNow(double ms);

    double Now() const;                        // the harness clock, ms
    void   SetCamera(const D3DXVECTOR3& position);
    void   SetSteps(uint32_t steps) { m_Settings.m_Steps = steps; }

    HarnessServices&    Services() const;      // the record of the services
    const TempRoot&     Root() const;
    CGraphicsJournal*   Journal() const;       // the recording device's journal
    const CFixtureCity* City() const { return m_pCity.get(); }

private:
    struct SavedState;

    void RunFrame(double frameMs);
    void StartPhysics();
    void EndPhysics();
    void EmptyEntityTable();
    void SaveGlobals();
    void RestoreGlobals();

    WorldHarnessSettings           m_Settings;
    std::unique_ptr<SavedState>    m_pSaved;
    std::unique_ptr<CHarnessClock> m_pClock;
    std::unique_ptr<CEngineDevice> m_pDevice;
    std::unique_ptr<CFixtureCity>  m_pCity;
    std::vector<std::pair<int32_t, CBaseEntity*>> m_Placed;
    bool                           m_bTableWasEmpty = false;
    bool                           m_bMadePhysicsWorld = false;
    bool                           m_bModelsLoaded = false;
    int                            m_CityBodies = 0;
};

// The entities of the table of one type, in slot order.
std::vector<CBaseEntity*> EntitiesOfType(int32_t type);

// Test fixtures over the harness. Each test gets a harness of its own,
// made in SetUp from m_Settings (a derived fixture changes them first) and
// ended in TearDown, and a clear console.
//
// EntityHarnessTest: no city and no physics unless the settings ask.
class EntityHarnessTest : public testing::Test
{
protected:
    EntityHarnessTest();
    void SetUp() override;
    void TearDown() override;

    HarnessServices& Services() const { return m_pHarness->Services(); }
    double           Now() const { return m_pHarness->Now(); }

    WorldHarnessSettings           m_Settings;
    std::unique_ptr<CWorldHarness> m_pHarness;
};

// EntityTypesTest: no city and no physics, the clock at 10 s (a fixture may
// change the settings in its constructor) and 267 description types, to
// which a derived fixture gives its own physics types after SetUp.
class EntityTypesTest : public EntityHarnessTest
{
protected:
    static const int kTypeCount = 267;

    EntityTypesTest();
    void SetUp() override;
};

// EntityRulesTest: the rules description list; Spawn through SpawnPlain.
class EntityRulesTest : public EntityHarnessTest
{
protected:
    void SetUp() override;
    CBaseEntity* Spawn(int32_t type, int32_t slot = -1, bool keepPlacement = true);
};

// EntityUpdateTest: the shared update of entities the test places: a
// physics world with its ground stepped at 30 a second, 267 prop types, the
// clock at 10 s, the generator seeded with 7, and a camera at m_Camera that
// sees everything in front of it.
class EntityUpdateTest : public EntityHarnessTest
{
protected:
    static const int kTypeCount = 267;
    const D3DXVECTOR3 m_Camera{ 0.0f, 1600.0f, 0.0f };

    EntityUpdateTest();
    void SetUp() override;

    void SetPhysicsType(int type, int physics, const char* identifier = nullptr)
    {
        m_pHarness->SetPhysicsType(type, physics, identifier);
    }
    // Puts the entity into the slot, of the type, at the distance from the
    // camera along +x, with that camera distance stored.
    void Place(CBaseEntity* entity, int slot, int type, float distance);
    // Moves the clock on and runs the shared update of every entity in the
    // table (the paused frame).
    void Frame(double ms = kHarnessFrameMs);
    int  CountParticles(int kind) const { return Services().CountParticles(kind); }
};
