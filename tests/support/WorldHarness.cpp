#include "engine/Console.h"
#include "tests/support/WorldHarness.h"

#include "city/TrafficLights.h"
#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "engine/VX_Timer.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDescription.h"
#include "entities/EntityModels.h"
#include "entities/EntityTable.h"
#include "entities/VehicleDefinition.h"
#include "physics/Havok.h"
#include "platform/system/Random.h"
#include "tests/support/EngineDevice.h"
#include "world/ControlModes.h"
#include "world/GameWorld.h"

#include <algorithm>
#include <deque>

// The harness's clock: it stands still until the harness moves it. It is
// the engine's timer while it lives.
class CHarnessClock : public VX_Timer
{
public:
    explicit CHarnessClock(double startMs)
        : m_Now(startMs), m_pSaved(g_Engine.m_pTimer)
    {
        g_Engine.m_pTimer = this;
    }

    ~CHarnessClock() override { g_Engine.m_pTimer = m_pSaved; }

    void   Reset() override { m_Now = 0.0; }
    double GetTime() override { return m_Now; }
    void   Pause() override {}
    void   Resume() override {}

    double m_Now;

private:
    VX_Timer* m_pSaved;
};

// What the harness changes beside the tables that the fixture city keeps.
struct CWorldHarness::SavedState
{
    double                         frameStep = 1.0;
    float                          worldSpeed = 1.0f;
    D3DXVECTOR3                    viewPosition;
    float                          clocks[3] = {};
    int32_t                        clock3Direction = 0;
    CBaseEntity*                   controlled = nullptr;
    std::vector<EntityDescription> descriptions;
    std::vector<VehicleDefinition> vehicles;
    double                         physicsStep = 0.0;
    double                         physicsElapsedMs = 0.0;
    double                         physicsLastStep = 0.0;
    std::deque<double>             physicsFrameTimes;
};

CWorldHarness::CWorldHarness(const WorldHarnessSettings& settings)
    : m_Settings(settings), m_pSaved(new SavedState())
{
    SavedState& s = *m_pSaved;
    s.frameStep = g_FrameStep;
    s.worldSpeed = gv_worldspeed;
    s.viewPosition = g_Engine.m_vViewPosition;
    s.clocks[0] = g_Engine.m_Clock1;
    s.clocks[1] = g_Engine.m_Clock2;
    s.clocks[2] = g_Engine.m_Clock3;
    s.clock3Direction = g_Engine.m_Clock3Direction;
    s.controlled = g_pControlledEntity;
    s.descriptions.swap(g_EntityDescriptions);
    s.vehicles.assign(g_VehicleDefinitions, g_VehicleDefinitions + kMaxVehicleDefinitions);

    m_pClock.reset(new CHarnessClock(settings.m_StartMs));
    sys::srand(settings.m_Seed);
    m_bTableWasEmpty = CountEntities() == 0;
    if (!m_bTableWasEmpty)
        g_Console.Printf("CWorldHarness::[The entity table holds %d entities before the harness; it is not ready]",
                         CountEntities());
    m_pDevice.reset(new CEngineDevice());
    if (!m_pDevice->Device())
        g_Console.Printf("CWorldHarness::[No recording device; the harness is not ready]");
    StartPhysics();
    if (!settings.m_bCity)
        return;
    m_pCity.reset(new CFixtureCity());
    m_pCity->Build();
    m_CityBodies = m_pCity->AddToPhysicsWorld();
}

CWorldHarness::~CWorldHarness()
{
    SavedState& s = *m_pSaved;
    EmptyEntityTable();
    if (m_bModelsLoaded)
        ReleaseEntityModels();
    g_EntityDescriptions.swap(s.descriptions);
    std::copy(s.vehicles.begin(), s.vehicles.end(), g_VehicleDefinitions);
    m_pCity.reset();
    EndPhysics();
    m_pDevice.reset();
    g_pControlledEntity = s.controlled;
    g_FrameStep = s.frameStep;
    gv_worldspeed = s.worldSpeed;
    g_Engine.m_vViewPosition = s.viewPosition;
    g_Engine.m_Clock1 = s.clocks[0];
    g_Engine.m_Clock2 = s.clocks[1];
    g_Engine.m_Clock3 = s.clocks[2];
    g_Engine.m_Clock3Direction = s.clock3Direction;
    sys::srand(1);
    m_pClock.reset();
}

bool CWorldHarness::Ready() const
{
    const bool city = !m_Settings.m_bCity || (m_pCity && m_CityBodies == kFixtureBuildings);
    return m_bTableWasEmpty && m_pDevice->Device() != nullptr && CHavok::m_pWorld != nullptr && city;
}

// The stepping history starts with the harness's clock, so that the first
// step is one frame long.
void CWorldHarness::StartPhysics()
{
    SavedState& s = *m_pSaved;
    s.physicsStep = CHavok::m_fTimeStep;
    s.physicsElapsedMs = CHavok::m_fElapsedMs;
    s.physicsLastStep = CHavok::m_fLastStepTime;
    s.physicsFrameTimes = CHavok::m_FrameTimes;
    if (!CHavok::m_pWorld)
    {
        CHavok::Init();
        m_bMadePhysicsWorld = true;
    }
    if (!CHavok::m_pWorld)
        g_Console.Printf("CWorldHarness::[No physics world; the harness is not ready]");
    CHavok::m_fElapsedMs = 0.0;
    CHavok::m_fLastStepTime = m_pClock->m_Now;
    CHavok::m_FrameTimes.clear();
    if (!m_Settings.m_bCity)
        CHavok::ResetWorld();
}

void CWorldHarness::EndPhysics()
{
    SavedState& s = *m_pSaved;
    if (m_bMadePhysicsWorld)
        CHavok::Shutdown();
    else
        CHavok::ResetWorld();
    CHavok::m_fTimeStep = s.physicsStep;
    CHavok::m_fElapsedMs = s.physicsElapsedMs;
    CHavok::m_fLastStepTime = s.physicsLastStep;
    CHavok::m_FrameTimes = s.physicsFrameTimes;
}

// A world reset removes every entity; whatever a removal left in the table
// (a removal that is still a least body) is deleted here, so that no test
// sees another's entities.
void CWorldHarness::EmptyEntityTable()
{
    if (!m_bTableWasEmpty)
        return;
    RemoveAllEntities();
    int left = 0;
    for (CBaseEntity*& entity : g_pEntities)
    {
        if (!entity)
            continue;
        ++left;
        delete entity;
        entity = nullptr;
    }
    if (left > 0)
        g_Console.Printf("CWorldHarness::[%d entities were left after RemoveAllEntities; deleted]", left);
}

bool CWorldHarness::LoadDescriptions(const std::vector<FixtureEntityType>& types)
{
    if (!Ready())
    {
        g_Console.Printf("CWorldHarness::[Not ready; no descriptions loaded]");
        return false;
    }
    for (const FixtureFile& file : MakeFixtureEntityFiles(types))
        m_pDevice->Root().WriteFile(file.m_Path, file.m_Bytes);
    if (m_bModelsLoaded)
        ReleaseEntityModels();
    LoadAllGPUEntityModels();
    m_bModelsLoaded = true;
    InstallFixtureVehicleDefinitions(types);
    for (const FixtureEntityType& type : types)
    {
        const bool listed = type.m_Type >= 0 && type.m_Type < static_cast<int32_t>(g_EntityDescriptions.size()) &&
                            g_EntityDescriptions[type.m_Type].Identifier == type.m_Identifier;
        if (!listed)
        {
            g_Console.Printf("CWorldHarness::[Type %d '%s' is not in the description list (%d types loaded)]",
                             type.m_Type, type.m_Identifier, static_cast<int>(g_EntityDescriptions.size()));
            return false;
        }
    }
    return true;
}

CBaseEntity* CWorldHarness::Spawn(int32_t type, const D3DXVECTOR3& position, uint8_t team, bool keepPlacement,
                                  int32_t slot)
{
    return SpawnTeamEntity(slot, type, position.x, position.y, position.z, team, keepPlacement);
}

void CWorldHarness::StepFrames(int count)
{
    StepFrames(count, m_Settings.m_FrameMs);
}

void CWorldHarness::StepFrames(int count, double frameMs)
{
    for (int frame = 0; frame < count; ++frame)
        RunFrame(frameMs);
}

// The unpaused frame's order: physics, world, traffic lights, the entity
// pass, then the animation clocks.
void CWorldHarness::RunFrame(double frameMs)
{
    Advance(frameMs);
    g_FrameStep = frameMs / kHarnessFrameMs;
    const uint32_t steps = m_Settings.m_Steps;
    if (steps & HARNESS_STEP_PHYSICS)
        CHavok::StepWorld();
    if (steps & HARNESS_STEP_WORLD)
        g_GameWorld.Update();
    if (steps & HARNESS_STEP_TRAFFIC_LIGHTS)
        UpdateTrafficLights();
    if (steps & HARNESS_STEP_ENTITIES)
        UpdateAllEntities();
    g_Engine.AdvanceAnimationClocks();
}

void CWorldHarness::StepPausedFrames(int count)
{
    for (int frame = 0; frame < count; ++frame)
    {
        Advance(m_Settings.m_FrameMs);
        g_FrameStep = m_Settings.m_FrameMs / kHarnessFrameMs;
        for (CBaseEntity* entity : g_pEntities)
            if (entity)
                entity->UpdateCommon();
    }
}

void CWorldHarness::Advance(double ms)
{
    m_pClock->m_Now += ms;
}

double CWorldHarness::Now() const
{
    return m_pClock->m_Now;
}

// The engine keeps the camera position negated.
void CWorldHarness::SetCamera(const D3DXVECTOR3& position)
{
    g_Engine.m_vViewPosition = -position;
}

const TempRoot& CWorldHarness::Root() const
{
    return m_pDevice->Root();
}

CGraphicsJournal* CWorldHarness::Journal() const
{
    return m_pDevice->Journal();
}
