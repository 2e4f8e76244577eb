/*
 * Builds a complete test world around the entity code and gives the engine back as it found it.
 * The constructor first saves the engine globals it touches and swaps in recording entity-world
 * services. It then starts the harness clock, seeds the generator, opens the recording device, and
 * optionally starts a physics world and lays out the fixture city; the destructor undoes these in
 * roughly reverse order. Frame steps move the harness clock, set g_FrameStep against
 * kHarnessFrameMs and run whichever steps the settings' bit mask selects. The gtest fixtures build
 * one harness per test in SetUp and drop it in TearDown.
 */
#include "engine/Console.h"
#include "tests/support/WorldHarness.h"

#include "city/Traffic.h"
#include "city/TrafficLights.h"
#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "entities/EntityDescription.h"
#include "entities/EntityModels.h"
#include "entities/EntityTable.h"
#include "entities/EntityWorldServices.h"
#include "entities/VehicleDefinition.h"
#include "models/D3DSkinnedMesh.h"
#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "physics/Havok.h"
#include "platform/system/Random.h"
#include "render/Camera.h"
#include "render/VisibilityCells.h"
#include "tests/support/EngineDevice.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"
#include "world/SavedWorldState.h"
#include "world/VehicleSeats.h"

#include <algorithm>
#include <cstring>
#include <deque>

// ---------------------------------------------------------------------------
// The recording services.

namespace
{
    // The one record shared by every recording service below and by Services(); SaveGlobals resets
    // it to a default-constructed value at each harness start, so counts and lists never carry
    // over from an earlier harness.
    HarnessServices g_HarnessServices;

    bool HarnessIsConnected() { return g_HarnessServices.connected; }

    // A linear search over the slots the test listed; an empty list means no slot is locally
    // controlled.
    bool HarnessIsLocallyControlled(int32_t slot)
    {
        const std::vector<int32_t>& slots = g_HarnessServices.locallyControlled;
        return std::find(slots.begin(), slots.end(), slot) != slots.end();
    }

    int32_t HarnessPing() { return g_HarnessServices.ping; }

    // Records the occupant, then forwards to the game's own exit routine so the seat and vehicle
    // state change as in the game, and returns that routine's answer. The decal and emitter
    // services below follow the same pattern; the rest only record and answer from the record.
    bool HarnessExitVehicle(int32_t occupant)
    {
        g_HarnessServices.exits.push_back(occupant);
        return kGameEntityWorldServices.m_pfnExitVehicle(occupant);
    }

    void HarnessClearDecals(int32_t slot)
    {
        g_HarnessServices.decalClears.push_back(slot);
        kGameEntityWorldServices.m_pfnClearEntityDecals(slot);
    }

    // The push scale is accepted but not recorded; a test sees only the five fields of Explosion.
    void HarnessExplosion(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float size, bool effectsOnly,
                          int32_t attacker, float /*pushScale*/)
    {
        g_HarnessServices.explosions.push_back({ position, direction, size, effectsOnly, attacker });
    }

    void HarnessParticle(int32_t kind, const D3DXVECTOR3& position, float size, float lifeMs,
                         const D3DXVECTOR3& /*velocity*/, float /*rotation*/, float /*frame*/)
    {
        g_HarnessServices.particles.push_back({ kind, position, size, lifeMs });
    }

    void HarnessFillEmitterPoints(CBaseEntity* entity)
    {
        g_HarnessServices.emitterFills.push_back(entity->m_ID);
        kGameEntityWorldServices.m_pfnFillEmitterPoints(entity);
    }

    // The coordinates and the last argument are ignored: each call counts one query and returns
    // lightsFound as the test set it.
    bool HarnessGatherLights(float, float, float, int32_t)
    {
        ++g_HarnessServices.lightQueries;
        return g_HarnessServices.lightsFound;
    }

    int32_t HarnessCellAtPoint(float, float, float)
    {
        ++g_HarnessServices.cellQueries;
        return g_HarnessServices.cellAtPoint;
    }

    // Both cell look-ups share one counter and one answer, so a test cannot tell which of the two
    // was asked.
    int32_t HarnessCellContaining(const OrientedBox&)
    {
        ++g_HarnessServices.cellQueries;
        return g_HarnessServices.cellAtPoint;
    }

    bool    HarnessSingleType() { return g_HarnessServices.singleType; }
    int32_t HarnessWaterHeight() { return g_HarnessServices.waterHeight; }
    bool    HarnessEditor() { return g_HarnessServices.editor; }

    // Aggregate initialisation binds by position, so this order must match the field order of
    // EntityWorldServices; SaveGlobals installs this table as g_EntityWorldServices.
    const EntityWorldServices kHarnessServices = {
        &HarnessIsConnected,     &HarnessIsLocallyControlled, &HarnessPing,           &HarnessExitVehicle,
        &HarnessClearDecals,     &HarnessExplosion,           &HarnessParticle,       &HarnessFillEmitterPoints,
        &HarnessGatherLights,    &HarnessCellAtPoint,         &HarnessCellContaining, &HarnessSingleType,
        &HarnessWaterHeight,     &HarnessEditor,
    };
}

// Counts recorded particle calls of one kind; with two calls of kind 3 and one of kind 5,
// CountParticles(3) is 2.
int HarnessServices::CountParticles(int32_t kind) const
{
    return static_cast<int>(std::count_if(particles.begin(), particles.end(),
                                          [kind](const Particle& p) { return p.kind == kind; }));
}

// ---------------------------------------------------------------------------
// Entity models of one box per joint.

CTestModel::CTestModel(int type, int joints)
    : m_Type(type),
      m_pMesh(new CD3DSkinnedMesh()),
      m_pSaved(pEntityModels[type][0])
{
    // Builds an MS3D file in memory. With joints = 2, joint 0 is at x 0 and joint 1 at x 40; box 1
    // spans x 30..50, y 0..20 and z -10..10 and is bound to joint 1.
    MS3DFileData file;
    for (int j = 0; j < joints; ++j)
    {
        const std::string name = "part" + std::to_string(j);
        const float position[3] = { 40.0f * j, 0.0f, 0.0f };
        CMS3DWriter::AddJoint(&file, name.c_str(), "", position);
    }
    // std::max gives one box even with no joints; that box is passed joint -1, so it is bound to
    // none.
    for (int j = 0; j < std::max(joints, 1); ++j)
    {
        const float minimum[3] = { 40.0f * j - 10.0f, 0.0f, -10.0f };
        const float maximum[3] = { 40.0f * j + 10.0f, 20.0f, 10.0f };
        CMS3DWriter::AddBox(&file, ("box" + std::to_string(j)).c_str(), minimum, maximum, -1, joints > 0 ? j : -1);
    }
    std::vector<uint8_t> bytes;
    CMS3DWriter::WriteMemory(file, &bytes);
    CMS3DXModel* model = new CMS3DXModel();
    // A failed load is only logged; construction goes on and the mesh is still installed.
    if (!model->LoadMemory(bytes.data(), bytes.size(), "data\\models\\test.ms3d"))
        g_Console.Printf("CTestModel::[The box model of type %d did not load]", type);
    m_pMesh->m_pModel = model;
    // One subset starting at 0; its vertex count is filled in once all vertices are collected.
    m_pMesh->m_Subsets.push_back(MeshSubset{ 0, 0, 0, 0 });
    // Unrolls the triangles into a flat vertex list, three vertices per triangle with no sharing.
    // Each vertex takes its full weight from its one bone, and the bone index is stored as a
    // float.
    for (const MS3DXTriangle& triangle : model->m_Triangles)
        for (uint16_t index : triangle.vertexIndices)
        {
            const MS3DXVertex& v = model->m_Vertices[index];
            SkinnedVertex out = {};
            memcpy(out.position, v.position, sizeof(out.position));
            out.weights[0] = 1.0f;
            out.boneIndices[0] = static_cast<float>(v.boneIndex);
            m_pMesh->m_SourceVertices.push_back(out);
        }
    // The subset covers every source vertex, which is 3 times the triangle count.
    m_pMesh->m_Subsets[0].m_Count = static_cast<int32_t>(m_pMesh->m_SourceVertices.size());
    // One default joint per model joint; with no joints the list stays empty.
    m_pMesh->m_Joints.resize(joints, SkinnedJoint{});
    // The mesh is installed last. The pointer it replaces was saved in the initialiser list, and
    // the destructor puts that pointer back.
    pEntityModels[type][0] = m_pMesh;
}

CTestModel::~CTestModel()
{
    // The type's slot is restored before the mesh is released, so the model table never points at
    // a freed mesh.
    pEntityModels[m_Type][0] = m_pSaved;
    m_pMesh->Release();
    delete m_pMesh;
}

// ---------------------------------------------------------------------------
// The console.

// What the harness changes beside the tables that the fixture city keeps.
struct CWorldHarness::SavedState
{
    double                         frameStep = 1.0;
    float                          worldSpeed = 1.0f;
    D3DXVECTOR3                    viewPosition;
    float                          clocks[3] = {};
    int32_t                        clock3Direction = 0;
    CBaseEntity*                   controlled = nullptr;
    // SaveGlobals swaps rather than copies into this member, so during the harness the global list
    // starts empty and the caller's list waits here.
    std::vector<EntityDescription> descriptions;
    std::vector<VehicleDefinition> vehicles;
    D3DXPLANE                      viewPlane;
    bool                           paused = false;
    bool                           roundOver = false;
    int32_t                        gameMode = 0;
    bool                           indoorLevel = false;
    float                          muzzleFlashTimescale = 0.0f;
    float                          logNetTraffic = 0.0f;
    float                          orbitCameraDistance = 0.0f;
    std::vector<SeatEntry>         seats;
    // The physics fields below hold CHavok statics; they are filled only when the settings ask for
    // physics.
    EntityWorldServices            services = {};
    double                         physicsStep = 0.0;
    double                         physicsElapsedMs = 0.0;
    double                         physicsLastStep = 0.0;
    std::deque<double>             physicsFrameTimes;
};

CWorldHarness::CWorldHarness(const WorldHarnessSettings& settings)
    : m_Settings(settings), m_pSaved(new SavedState())
{
    // The city adds bodies to the physics world, so without physics there is no city; Ready's city
    // condition then holds on its own.
    if (!m_Settings.m_bPhysics)
        m_Settings.m_bCity = false;
    // Globals are saved and the recording services installed before anything else is built, so the
    // device, physics and city already run against them.
    SaveGlobals();
    m_pClock.reset(new CHarnessClock(settings.m_StartMs));
    sys::srand(settings.m_Seed);
    // The table is checked only once. When it was not empty, Ready stays false and
    // EmptyEntityTable later leaves the table alone.
    m_bTableWasEmpty = CountEntities() == 0;
    if (!m_bTableWasEmpty)
        g_Console.Printf("CWorldHarness::[The entity table holds %d entities before the harness; it is not ready]",
                         CountEntities());
    m_pDevice.reset(new CEngineDevice());
    if (!m_pDevice->Device())
        g_Console.Printf("CWorldHarness::[No recording device; the harness is not ready]");
    if (m_Settings.m_bPhysics)
        StartPhysics();
    if (!m_Settings.m_bCity)
        return;
    m_pCity.reset(new CFixtureCity());
    m_pCity->Build();
    // Ready compares this count with kFixtureBuildings to decide whether the city came up whole.
    m_CityBodies = m_pCity->AddToPhysicsWorld();
}

CWorldHarness::~CWorldHarness()
{
    SavedState& s = *m_pSaved;
    // Test-owned entities are unlinked first, so the delete pass in EmptyEntityTable never frees
    // them. A slot that meanwhile holds another pointer is left for that pass.
    for (const auto& [slot, entity] : m_Placed)
        if (g_pEntities[slot] == entity)
            g_pEntities[slot] = nullptr;
    EmptyEntityTable();
    if (m_bModelsLoaded)
        ReleaseEntityModels();
    // Swapping back returns the caller's list to the engine; the harness's own list then dies with
    // m_pSaved.
    g_EntityDescriptions.swap(s.descriptions);
    // Copies back every saved row, kMaxVehicleDefinitions of them, overwriting the rows the
    // harness filled.
    std::copy(s.vehicles.begin(), s.vehicles.end(), g_VehicleDefinitions);
    // The city goes before the physics world it added bodies to.
    m_pCity.reset();
    if (m_Settings.m_bPhysics)
        EndPhysics();
    m_pDevice.reset();
    // Globals, including the caller's services, come back only after the entities, models, physics
    // and device are gone.
    RestoreGlobals();
    // The generator is reseeded with 1 whatever its state was before the harness.
    sys::srand(1);
    m_pClock.reset();
}

// The globals the harness sets for its run, and those an entity rule may
// change under it.
void CWorldHarness::SaveGlobals()
{
    SavedState& s = *m_pSaved;
    // std::exchange saves the caller's value and sets the harness's start value in one step. The
    // view plane, animation clocks and console variables are only saved here; they keep their
    // current values during the run.
    s.frameStep = std::exchange(g_FrameStep, 1.0);
    s.worldSpeed = std::exchange(gv_worldspeed, 1.0f);
    s.viewPosition = std::exchange(g_Engine.m_vViewPosition, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    s.viewPlane = g_Engine.m_ViewPlane;
    s.paused = std::exchange(g_Engine.m_Paused, false);
    s.roundOver = std::exchange(g_Engine.m_RoundOver, false);
    s.clocks[0] = g_Engine.m_Clock1;
    s.clocks[1] = g_Engine.m_Clock2;
    s.clocks[2] = g_Engine.m_Clock3;
    s.clock3Direction = g_Engine.m_Clock3Direction;
    s.controlled = std::exchange(g_pControlledEntity, nullptr);
    s.gameMode = std::exchange(g_CurrentGameplayMode, kGameModeVigilante);
    s.indoorLevel = std::exchange(g_SavedWorldState.IsIndoorLevel, false);
    s.muzzleFlashTimescale = gv_muzzleflash_timescale;
    s.logNetTraffic = gv_log_net_traffic;
    s.orbitCameraDistance = g_fOrbitCameraDistance;
    // The seat table is saved and then cleared. The vehicle table is only saved;
    // MakeDescriptionList is what empties it.
    s.seats.assign(g_SeatTable, g_SeatTable + kMaxSeats);
    std::fill(g_SeatTable, g_SeatTable + kMaxSeats, SeatEntry());
    s.descriptions.swap(g_EntityDescriptions);
    s.vehicles.assign(g_VehicleDefinitions, g_VehicleDefinitions + kMaxVehicleDefinitions);
    s.services = g_EntityWorldServices;
    // The record is reset before the harness services are installed, so the first recorded call
    // finds empty lists.
    g_HarnessServices = HarnessServices();
    g_EntityWorldServices = kHarnessServices;
}

void CWorldHarness::RestoreGlobals()
{
    SavedState& s = *m_pSaved;
    g_EntityWorldServices = s.services;
    std::copy(s.seats.begin(), s.seats.end(), g_SeatTable);
    // The visibility cells are cleared rather than restored, since nothing saved them.
    g_VisibilityCells.clear();
    g_pControlledEntity = s.controlled;
    g_FrameStep = s.frameStep;
    gv_worldspeed = s.worldSpeed;
    g_Engine.m_vViewPosition = s.viewPosition;
    g_Engine.m_ViewPlane = s.viewPlane;
    g_Engine.m_Paused = s.paused;
    g_Engine.m_RoundOver = s.roundOver;
    g_Engine.m_Clock1 = s.clocks[0];
    g_Engine.m_Clock2 = s.clocks[1];
    g_Engine.m_Clock3 = s.clocks[2];
    g_Engine.m_Clock3Direction = s.clock3Direction;
    g_CurrentGameplayMode = s.gameMode;
    g_SavedWorldState.IsIndoorLevel = s.indoorLevel;
    gv_muzzleflash_timescale = s.muzzleFlashTimescale;
    gv_log_net_traffic = s.logNetTraffic;
    g_fOrbitCameraDistance = s.orbitCameraDistance;
}

bool CWorldHarness::Ready() const
{
    // Without a city asked for, the city condition holds; with one, the city must exist and have
    // added exactly kFixtureBuildings bodies. The table, device, physics and city conditions must
    // all hold.
    const bool city = !m_Settings.m_bCity || (m_pCity && m_CityBodies == kFixtureBuildings);
    const bool physics = !m_Settings.m_bPhysics || CHavok::m_pWorld != nullptr;
    return m_bTableWasEmpty && m_pDevice->Device() != nullptr && physics && city;
}

// The stepping history starts with the harness's clock, so that the first
// step is one frame long.
void CWorldHarness::StartPhysics()
{
    // The caller's stepping state is saved before Init or any reset can change it.
    SavedState& s = *m_pSaved;
    s.physicsStep = CHavok::m_fTimeStep;
    s.physicsElapsedMs = CHavok::m_fElapsedMs;
    s.physicsLastStep = CHavok::m_fLastStepTime;
    s.physicsFrameTimes = CHavok::m_FrameTimes;
    // A world is created only when none exists; m_bMadePhysicsWorld tells EndPhysics to shut down
    // only a world this harness made.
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
    // An existing world is reset here only when no city will be added.
    if (!m_Settings.m_bCity)
        CHavok::ResetWorld();
}

void CWorldHarness::EndPhysics()
{
    SavedState& s = *m_pSaved;
    // A world that existed before the harness is reset and kept rather than shut down. The saved
    // statics are then put back, including the time step that EntityUpdateTest changes.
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
    // A table that held entities at the start is left as it was, so the harness deletes nothing it
    // did not find empty.
    if (!m_bTableWasEmpty)
        return;
    RemoveAllEntities();
    int left = 0;
    // The loop binds each slot by reference, so nulling the pointer clears the table slot itself.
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
    // Refuses before writing any files, so a harness that is not Ready never touches the data
    // root.
    if (!Ready())
    {
        g_Console.Printf("CWorldHarness::[Not ready; no descriptions loaded]");
        return false;
    }
    for (const FixtureFile& file : MakeFixtureEntityFiles(types))
        m_pDevice->Root().WriteFile(file.m_Path, file.m_Bytes);
    // Models from an earlier call are released before reloading. The flag set below makes the
    // destructor release the last set.
    if (m_bModelsLoaded)
        ReleaseEntityModels();
    LoadAllGPUEntityModels();
    m_bModelsLoaded = true;
    InstallFixtureVehicleDefinitions(types);
    for (const FixtureEntityType& type : types)
    {
        // A row must lie inside the loaded list and carry its own identifier there. For example,
        // type 5 against a list of 3 fails. The first failing row returns false, and later rows go
        // unchecked.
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

void CWorldHarness::MakeDescriptionList(int count)
{
    // The list is replaced, and Index equals the position, so type n is entry n.
    g_EntityDescriptions.clear();
    for (int type = 0; type < count; ++type)
    {
        EntityDescription description;
        description.Identifier = "Type" + std::to_string(type);
        description.Description = "Type " + std::to_string(type);
        description.PhysicsType = kPhysicsProp;
        description.Index = type;
        g_EntityDescriptions.push_back(description);
    }
    std::fill(g_VehicleDefinitions, g_VehicleDefinitions + kMaxVehicleDefinitions, VehicleDefinition{});
}

void CWorldHarness::SetPhysicsType(int32_t type, int32_t physics, const char* identifier)
{
    // An out-of-range type is logged and changes nothing.
    if (type < 0 || type >= static_cast<int32_t>(g_EntityDescriptions.size()))
    {
        g_Console.Printf("CWorldHarness::[Type %d is not in the description list]", type);
        return;
    }
    g_EntityDescriptions[type].PhysicsType = physics;
    // A null identifier keeps the "Type<n>" name that MakeDescriptionList gave.
    if (identifier)
        g_EntityDescriptions[type].Identifier = identifier;
}

void CWorldHarness::Place(CBaseEntity* entity, int32_t slot, int32_t type, const D3DXVECTOR3& position)
{
    // A slot outside the table is logged, and the entity is not touched.
    if (slot < 0 || slot >= kMaxEntities)
    {
        g_Console.Printf("CWorldHarness::[Slot %d is outside the entity table; nothing placed]", slot);
        return;
    }
    // The type is narrowed to int16_t. Placing twice into one slot records both pairs; the
    // destructor unlinks only the pointer still there.
    entity->m_ID = slot;
    entity->m_Type = static_cast<int16_t>(type);
    entity->m_vPosition = position;
    g_pEntities[slot] = entity;
    m_Placed.emplace_back(slot, entity);
}

// Every physics type of the factory at a number of its own, the truck with
// a vehicle row of two colours, the tank without one.
void CWorldHarness::MakeRulesDescriptionList()
{
    // Every type starts as a prop, and the calls below override single types; a later call for the
    // same type replaces an earlier one.
    MakeDescriptionList(kMaxEntityTypes);
    const int32_t kPhysicsAtOwnNumber[] = { kTypeBuilding, kTypeProp,     kTypeSoldier, kTypeTruck,
                                            kTypeWheeled,  kTypeHelicopter, kTypeAirplane, kTypeBoat,
                                            kTypeMonster,  kTypeZeppelin };
    for (int32_t type : kPhysicsAtOwnNumber)
        SetPhysicsType(type, type);
    SetPhysicsType(kTypeTruck, kPhysicsTreaded, "Truck");
    SetPhysicsType(kTypeOddPhysics, 12);
    SetPhysicsType(kTypeTank, kPhysicsTreaded, "Tank");
    // 166, 167 and 168 are set alongside the two named types.
    for (int32_t type : { kTypeCivilian, 166, 167, 168, kTypePlainSoldier })
        SetPhysicsType(type, kPhysicsHuman);
    SetPhysicsType(ENTITY_TYPE_TRAVELLER, kPhysicsTreaded);
    // Only row 1 is filled; the tank gets no vehicle row. snprintf truncates the name to
    // kVehicleNameLength.
    VehicleDefinition& truck = g_VehicleDefinitions[1];
    truck.InUse = true;
    snprintf(truck.VehicleName, kVehicleNameLength, "%s", "Truck");
    truck.Colors = { D3DXCOLOR(1, 0, 0, 1), D3DXCOLOR(0, 0, 1, 1) };
    truck.ModelSpawnHeight = 3.0;
}

CBaseEntity* CWorldHarness::SpawnPlain(int32_t type, int32_t slot, bool keepPlacement)
{
    const D3DXVECTOR3& p = kHarnessSpawnPoint;
    return SpawnEntity(slot, type, p.x, p.y, p.z, keepPlacement);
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

// The unpaused frame's order: physics, world, traffic, traffic lights, the
// entity pass, then the animation clocks.
void CWorldHarness::RunFrame(double frameMs)
{
    Advance(frameMs);
    // The frame factor is the frame's share of the engine's unit; a 66.67 ms frame gives a factor
    // of about 2.
    g_FrameStep = frameMs / kHarnessFrameMs;
    // The mask is read at each frame, so a SetSteps call takes effect on the next frame.
    const uint32_t steps = m_Settings.m_Steps;
    if (steps & HARNESS_STEP_PHYSICS)
        CHavok::StepWorld();
    if (steps & HARNESS_STEP_WORLD)
        g_GameWorld.Update();
    if (steps & HARNESS_STEP_TRAFFIC)
        UpdateCityTraffic();
    if (steps & HARNESS_STEP_TRAFFIC_LIGHTS)
        UpdateTrafficLights();
    if (steps & HARNESS_STEP_ENTITIES)
        UpdateAllEntities();
    // The animation clocks advance at every frame, whatever the mask selects.
    g_Engine.AdvanceAnimationClocks();
}

void CWorldHarness::StepPausedFrames(int count)
{
    StepPausedFrames(count, m_Settings.m_FrameMs);
}

void CWorldHarness::StepPausedFrames(int count, double frameMs)
{
    for (int frame = 0; frame < count; ++frame)
    {
        Advance(frameMs);
        g_FrameStep = frameMs / kHarnessFrameMs;
        // Only the shared update runs, over every non-null slot in slot order; there is no physics
        // step, world update or removal pass.
        for (CBaseEntity* entity : g_pEntities)
            if (entity)
                entity->UpdateCommon();
    }
}

void CWorldHarness::Advance(double ms)
{
    // Only the clock moves; the frame factor keeps the value from the last frame.
    m_pClock->m_Now += ms;
}

void CWorldHarness::SetNow(double ms)
{
    m_pClock->m_Now = ms;
}

double CWorldHarness::Now() const
{
    return m_pClock->m_Now;
}

// The engine keeps the camera position negated.
void CWorldHarness::SetCamera(const D3DXVECTOR3& position)
{
    // A camera at (0, 1600, 0) is stored as (0, -1600, 0).
    g_Engine.m_vViewPosition = -position;
}

HarnessServices& CWorldHarness::Services() const
{
    // The method can be const and still hand out a mutable record, because the record lives at
    // file level, not in the object.
    return g_HarnessServices;
}

const TempRoot& CWorldHarness::Root() const
{
    return m_pDevice->Root();
}

CGraphicsJournal* CWorldHarness::Journal() const
{
    return m_pDevice->Journal();
}

// ---------------------------------------------------------------------------
// Test fixtures.

EntityHarnessTest::EntityHarnessTest()
{
    // Base settings are set here; a derived constructor runs afterwards and may turn them back on,
    // as EntityUpdateTest does for physics.
    m_Settings.m_bCity = false;
    m_Settings.m_bPhysics = false;
}

void EntityHarnessTest::SetUp()
{
    m_pHarness.reset(new CWorldHarness(m_Settings));
    ASSERT_TRUE(m_pHarness->Ready());
    // Clears the console so a test sees only its own lines, not the harness's start-up lines.
    ClearConsole();
}

void EntityHarnessTest::TearDown()
{
    m_pHarness.reset();
}

void EntityRulesTest::SetUp()
{
    EntityHarnessTest::SetUp();
    m_pHarness->MakeRulesDescriptionList();
}

CBaseEntity* EntityRulesTest::Spawn(int32_t type, int32_t slot, bool keepPlacement)
{
    return m_pHarness->SpawnPlain(type, slot, keepPlacement);
}

std::vector<CBaseEntity*> EntitiesOfType(int32_t type)
{
    std::vector<CBaseEntity*> found;
    // Scans the table in slot order and skips empty slots.
    for (CBaseEntity* e : g_pEntities)
        if (e != nullptr && e->m_Type == type)
            found.push_back(e);
    return found;
}

EntityTypesTest::EntityTypesTest()
{
    m_Settings.m_bPhysics = false;
    m_Settings.m_bCity = false;
    m_Settings.m_StartMs = 10000.0;
}

void EntityTypesTest::SetUp()
{
    EntityHarnessTest::SetUp();
    ASSERT_TRUE(m_pHarness->Ready());
    m_pHarness->MakeDescriptionList(kTypeCount);
}

EntityUpdateTest::EntityUpdateTest()
{
    m_Settings.m_bPhysics = true;
    m_Settings.m_StartMs = 10000.0;
    m_Settings.m_Seed = 7;
}

void EntityUpdateTest::SetUp()
{
    EntityHarnessTest::SetUp();
    m_pHarness->MakeDescriptionList(kTypeCount);
    m_pHarness->SetCamera(m_Camera);
    g_Engine.m_ViewPlane = D3DXPLANE{ 0.0f, 0.0f, 0.0f, -1.0f };   // everything lies in front
    // A physics step of one thirtieth of a second; EndPhysics puts the saved step back.
    CHavok::m_fTimeStep = 1.0 / 30.0;
}

void EntityUpdateTest::Place(CBaseEntity* entity, int slot, int type, float distance)
{
    m_pHarness->Place(entity, slot, type, m_Camera + D3DXVECTOR3(distance, 0.0f, 0.0f));
    // Placement is along +x from the camera, so the stored camera distance equals the offset; a
    // distance of 500 puts the entity at (500, 1600, 0).
    entity->m_CameraDistance = distance;
}

void EntityUpdateTest::Frame(double ms)
{
    // One paused frame, one engine frame long by default.
    m_pHarness->StepPausedFrames(1, ms);
}
