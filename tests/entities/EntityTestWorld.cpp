// tests/entities/EntityTestWorld.cpp
#include "engine/Console.h"
#include "tests/entities/EntityTestWorld.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "entities/EntityTable.h"
#include "models/MS3DWriter.h"
#include "models/MS3DXModel.h"
#include "physics/Havok.h"
#include "platform/system/Random.h"
#include "render/Camera.h"
#include "world/ControlModes.h"
#include "world/GameRules.h"
#include "world/SavedWorldState.h"
#include "world/VehicleSeats.h"

#include <algorithm>
#include <cstring>
#include <utility>

// Read by the recording functions for their canned answers and written by them as counts and
// lists; SetUp resets it to a default-constructed value, so each test starts with zero queries, no
// particles and the defaults from the header.
RecordedServices g_Recorded;

namespace
{
    // Each recording function returns a field of g_Recorded, so a test changes an answer by
    // setting that field before calling Frame.
    bool RecordedIsConnected()
    {
        return g_Recorded.connected;
    }

    // A linear search, so an empty list means no slot is locally controlled, and a slot listed
    // twice still counts once.
    bool RecordedIsLocallyControlled(int32_t slot)
    {
        const std::vector<int>& slots = g_Recorded.locallyControlled;
        return std::find(slots.begin(), slots.end(), slot) != slots.end();
    }

    // Position and radius are ignored; only the number of queries and one fixed answer matter.
    bool RecordedGatherLights(float, float, float, int32_t)
    {
        ++g_Recorded.lightQueries;
        return g_Recorded.lightsFound;
    }

    // Both cell look-ups share one counter and one answer, so cellQueries is the sum of point and
    // box queries.
    int32_t RecordedCellAtPoint(float, float, float)
    {
        ++g_Recorded.cellQueries;
        return g_Recorded.cellAtPoint;
    }

    int32_t RecordedCellContaining(const OrientedBox&)
    {
        ++g_Recorded.cellQueries;
        return g_Recorded.cellAtPoint;
    }

    bool RecordedSingleType()
    {
        return g_Recorded.singleType;
    }

    // Only kind, position, size and lifetime are kept; the remaining arguments are dropped, so
    // tests cannot check them.
    void RecordedParticle(int32_t kind, D3DXVECTOR3 position, float size, float lifeMs, D3DXVECTOR3, float, float)
    {
        g_Recorded.particles.push_back({ kind, position, size, lifeMs });
    }

    // Only the centre of each explosion is kept, in call order.
    void RecordedExplosion(D3DXVECTOR3 position, D3DXVECTOR3, float, int32_t, int32_t, float)
    {
        g_Recorded.explosions.push_back(position);
    }

    float RecordedWaterHeight()
    {
        return g_Recorded.waterHeight;
    }
}

// Positional aggregate initialisation, so this order must match the member order of
// CommonUpdateServices.
const CommonUpdateServices kRecordingServices = {
    RecordedIsConnected, RecordedIsLocallyControlled, RecordedGatherLights, RecordedCellAtPoint,
    RecordedCellContaining, RecordedSingleType, RecordedParticle, RecordedExplosion, RecordedWaterHeight,
};

CTestModel::CTestModel(int type, int joints)
    : m_Type(type),
      m_pMesh(new CD3DSkinnedMesh()),
      m_pSaved(pEntityModels[type][0])
{
    MS3DFileData file;
    // Joint j sits at x = 40 j; for example, joint 2 sits at x = 80.
    for (int j = 0; j < joints; ++j)
    {
        const std::string name = "part" + std::to_string(j);
        const float position[3] = { 40.0f * j, 0.0f, 0.0f };
        CMS3DWriter::AddJoint(&file, name.c_str(), "", position);
    }
    // std::max gives one box even with zero joints; that box gets joint -1, meaning unbound.
    for (int j = 0; j < std::max(joints, 1); ++j)
    {
        // Box j spans x from 40 j - 10 to 40 j + 10, y 0 to 20 and z -10 to 10; for example, box 1
        // covers x 30 to 50.
        const float minimum[3] = { 40.0f * j - 10.0f, 0.0f, -10.0f };
        const float maximum[3] = { 40.0f * j + 10.0f, 20.0f, 10.0f };
        CMS3DWriter::AddBox(&file, ("box" + std::to_string(j)).c_str(), minimum, maximum, -1, joints > 0 ? j : -1);
    }
    std::vector<uint8_t> bytes;
    CMS3DWriter::WriteMemory(file, &bytes);
    CMS3DXModel* model = new CMS3DXModel();
    // EXPECT_TRUE records a failed load but lets the constructor go on.
    EXPECT_TRUE(model->LoadMemory(bytes.data(), bytes.size(), "data\\models\\test.ms3d"));
    m_pMesh->m_pModel = model;
    m_pMesh->m_Subsets.push_back(MeshSubset{ 0, 0, 0, 0 });
    // One skinned vertex is made for each triangle corner, so a model vertex shared by several
    // triangles is repeated.
    for (const MS3DXTriangle& triangle : model->m_Triangles)
        for (uint16_t index : triangle.vertexIndices)
        {
            const MS3DXVertex& v = model->m_Vertices[index];
            SkinnedVertex out = {};
            memcpy(out.position, v.position, sizeof(out.position));
            // The whole weight goes to the vertex's one bone, so it follows its joint rigidly.
            out.weights[0] = 1.0f;
            out.boneIndices[0] = static_cast<float>(v.boneIndex);
            m_pMesh->m_SourceVertices.push_back(out);
        }
    m_pMesh->m_Subsets[0].m_Count = static_cast<int32_t>(m_pMesh->m_SourceVertices.size());
    m_pMesh->m_Joints.resize(joints, SkinnedJoint{});
    pEntityModels[type][0] = m_pMesh;
}

// Restores the saved mesh before releasing the test mesh, so the table never points at freed
// memory.
CTestModel::~CTestModel()
{
    pEntityModels[m_Type][0] = m_pSaved;
    m_pMesh->Release();
    delete m_pMesh;
}

void EntityUpdateWorldTest::SetUp()
{
    // The real timer is swapped for the test clock, which starts at 10000 ms and only moves when
    // Frame or a test moves it.
    m_pSavedTimer = g_Engine.m_pTimer;
    g_Engine.m_pTimer = &m_Clock;
    m_Clock.m_Now = 10000.0;
    // The member list starts empty, so after the swap the global list is empty and holds only the
    // test types below.
    m_SavedDescriptions.swap(g_EntityDescriptions);
    for (int i = 0; i < kMaxVehicleDefinitions; ++i)
        m_SavedVehicles[i] = std::exchange(g_VehicleDefinitions[i], VehicleDefinition{});
    // All 267 types get PhysicsType 1 and Index equal to their position; SetPhysicsType changes
    // single types afterwards.
    for (int i = 0; i < kTypeCount; ++i)
    {
        EntityDescription description;
        description.Identifier = "Type" + std::to_string(i);
        description.Description = "Test type " + std::to_string(i);
        description.PhysicsType = 1;
        description.Index = i;
        g_EntityDescriptions.push_back(description);
    }
    // Indices 0 to 3 must match the restore order in TearDown.
    m_SavedVariables[0] = gv_worldspeed;
    m_SavedVariables[1] = gv_muzzleflash_timescale;
    m_SavedVariables[2] = gv_log_net_traffic;
    m_SavedVariables[3] = g_fOrbitCameraDistance;
    g_Recorded = RecordedServices();
    g_CommonUpdateServices = kRecordingServices;
    g_Engine.m_vViewPosition = -m_Camera;
    g_Engine.m_ViewPlane = D3DXPLANE{ 0.0f, 0.0f, 0.0f, -1.0f };   // everything lies in front
    g_Engine.m_Paused = false;
    g_Engine.m_RoundOver = false;
    g_FrameStep = 1.0;
    m_SavedGameMode = std::exchange(g_CurrentGameplayMode, kGameModeVigilante);
    m_SavedIndoorLevel = std::exchange(g_SavedWorldState.IsIndoorLevel, false);
    g_pControlledEntity = nullptr;
    for (SeatEntry& seat : g_SeatTable)
        seat = SeatEntry();
    // A fixed seed makes random draws in the update the same on every run.
    sys::srand(7);
    CHavok::Init();
    CHavok::ResetWorld();
    CHavok::m_fTimeStep = 1.0 / 30.0;
    // Checked after ResetWorld; a failed ASSERT in SetUp stops the test before its body runs.
    ASSERT_NE(CHavok::m_pWorld, nullptr);
    // Clearing the console means ConsoleHas and CountConsoleLines only see lines written during
    // this test.
    memset(g_Console.m_Lines, 0, sizeof(g_Console.m_Lines));
}

void EntityUpdateWorldTest::TearDown()
{
    // A slot is cleared only if it still points at the placed entity, so a slot later taken by
    // another entity is left alone; the entities are not deleted here.
    for (CBaseEntity* entity : m_Placed)
    {
        if (entity->m_ID >= 0 && entity->m_ID < kMaxEntities && g_pEntities[entity->m_ID] == entity)
            g_pEntities[entity->m_ID] = nullptr;
    }
    CHavok::Shutdown();
    g_pControlledEntity = nullptr;
    for (SeatEntry& seat : g_SeatTable)
        seat = SeatEntry();
    g_CommonUpdateServices = kGameCommonUpdateServices;
    g_CurrentGameplayMode = m_SavedGameMode;
    g_SavedWorldState.IsIndoorLevel = m_SavedIndoorLevel;
    g_Engine.m_Paused = false;
    gv_worldspeed = m_SavedVariables[0];
    gv_muzzleflash_timescale = m_SavedVariables[1];
    gv_log_net_traffic = m_SavedVariables[2];
    g_fOrbitCameraDistance = m_SavedVariables[3];
    // Swapping back returns the saved list to the global, and the test list ends up in the member.
    m_SavedDescriptions.swap(g_EntityDescriptions);
    for (int i = 0; i < kMaxVehicleDefinitions; ++i)
        g_VehicleDefinitions[i] = m_SavedVehicles[i];
    g_Engine.m_pTimer = m_pSavedTimer;
}

// The type index is not range-checked; with a null identifier the type keeps its "Type" name from
// SetUp.
void EntityUpdateWorldTest::SetPhysicsType(int type, int physics, const char* identifier)
{
    g_EntityDescriptions[type].PhysicsType = physics;
    if (identifier)
        g_EntityDescriptions[type].Identifier = identifier;
}

// Neither slot range nor repeats are checked; placing an entity twice puts it in m_Placed twice,
// so Frame updates it twice.
void EntityUpdateWorldTest::Place(CBaseEntity* entity, int slot, int type, float distance)
{
    entity->m_ID = slot;
    entity->m_Type = static_cast<int16_t>(type);
    entity->m_vPosition = m_Camera + D3DXVECTOR3(distance, 0.0f, 0.0f);
    entity->m_CameraDistance = distance;
    g_pEntities[slot] = entity;
    m_Placed.push_back(entity);
}

void EntityUpdateWorldTest::Frame(double ms)
{
    // The clock moves before any update, so every entity in this frame sees the new time.
    m_Clock.m_Now += ms;
    // A 33.333333 ms frame gives a step of 1.0, and 16.67 ms gives about 0.5.
    g_FrameStep = ms / 33.333333;
    for (CBaseEntity* entity : m_Placed)
        entity->UpdateCommon();
}

bool EntityUpdateWorldTest::ConsoleHas(const std::string& text) const
{
    return CountConsoleLines(text) > 0;
}

// strstr matches substrings, so each console line counts at most once however often the text
// appears in it.
int EntityUpdateWorldTest::CountConsoleLines(const std::string& text) const
{
    int count = 0;
    for (const auto& line : g_Console.m_Lines)
        if (strstr(line, text.c_str()))
            ++count;
    return count;
}

int EntityUpdateWorldTest::CountParticles(int kind) const
{
    return static_cast<int>(std::count_if(g_Recorded.particles.begin(), g_Recorded.particles.end(),
                                          [kind](const RecordedServices::Particle& p) { return p.kind == kind; }));
}
