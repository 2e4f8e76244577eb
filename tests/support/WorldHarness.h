// tests/support/WorldHarness.h
//
// The world harness: everything a test of world rules needs around the
// entities, made in one object and given back when it goes.
//
//   - a clock the test drives, installed as the engine's timer: it stands
//     still until a frame step (or Advance) moves it;
//   - the program's random generator, seeded;
//   - the engine's device on the recording backend, in a temporary data root
//     of the harness's own (Root());
//   - a physics world (made for the harness when there was none) with the
//     fixture city laid out on its flat ground (tools/fixtures/FixtureCity.h);
//   - entity descriptions and models written into the data root from rows
//     (tools/fixtures/FixtureEntitySet.h) and loaded the way entering the
//     game loads them, with a drivable vehicle row for each vehicle type;
//   - spawning through the entity factory;
//   - whole frames: each advances the clock by one frame time, sets the
//     frame factor, steps the physics world and runs the entity pass (the
//     shared update, then the class updates in slot order, then the
//     removals), optionally with the world update and the traffic lights in
//     between, in the order the game's frame runs them, and then advances
//     the engine's animation clocks. The traffic manager (which spawns and
//     removes traffic of its own) and the objective-name refresh do not run.
//
// When the harness ends, the entity table is emptied (every entity removed
// as a world reset removes them), the models are released, and the
// description list, the vehicle table, the city tables, the physics world,
// the engine's timer, view position, animation clocks, frame factor and
// world speed are given back; the random generator is reseeded with 1, the
// program's start.
//
// A harness expects an empty entity table; it is not Ready() otherwise.
// One harness at a time; main thread only.
#pragma once

#include "platform/d3d9/D3D9Types.h"
#include "tools/fixtures/FixtureCity.h"
#include "tools/fixtures/FixtureEntitySet.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBaseEntity;
class CEngineDevice;
class CGraphicsJournal;
class CHarnessClock;
class TempRoot;

// What a frame step runs beside the clock and the frame factor.
enum HarnessFrameStep : uint32_t
{
    HARNESS_STEP_PHYSICS        = 1u << 0,   // CHavok::StepWorld
    HARNESS_STEP_WORLD          = 1u << 1,   // CGameWorld::Update
    HARNESS_STEP_TRAFFIC_LIGHTS = 1u << 2,   // UpdateTrafficLights
    HARNESS_STEP_ENTITIES       = 1u << 3,   // UpdateAllEntities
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

    // A networked entity of the type through the factory (SpawnTeamEntity);
    // null when the factory made none.
    CBaseEntity* Spawn(int32_t type, const D3DXVECTOR3& position, uint8_t team = 255, bool keepPlacement = true,
                       int32_t slot = -1);

    // Whole frames of the settings' frame time, or of a time of their own.
    void StepFrames(int count);
    void StepFrames(int count, double frameMs);
    // Paused frames: the clock moves and every entity gets only the shared
    // update, as the game's paused frame does.
    void StepPausedFrames(int count);
    // Moves the clock without running a frame.
    void Advance(double ms);

    double Now() const;                        // the harness clock, ms
    void   SetCamera(const D3DXVECTOR3& position);
    void   SetSteps(uint32_t steps) { m_Settings.m_Steps = steps; }

    const TempRoot&     Root() const;
    CGraphicsJournal*   Journal() const;       // the recording device's journal
    const CFixtureCity* City() const { return m_pCity.get(); }

private:
    struct SavedState;

    void RunFrame(double frameMs);
    void StartPhysics();
    void EndPhysics();
    void EmptyEntityTable();

    WorldHarnessSettings           m_Settings;
    std::unique_ptr<SavedState>    m_pSaved;
    std::unique_ptr<CHarnessClock> m_pClock;
    std::unique_ptr<CEngineDevice> m_pDevice;
    std::unique_ptr<CFixtureCity>  m_pCity;
    bool                           m_bTableWasEmpty = false;
    bool                           m_bMadePhysicsWorld = false;
    bool                           m_bModelsLoaded = false;
    int                            m_CityBodies = 0;
};
