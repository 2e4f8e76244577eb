/*
 * Sets up and undoes the shared state for entity-world tests. SetUp saves the engine timer, world
 * speed, view position, entity descriptions and vehicle rows, then installs a still test clock,
 * one fresh description per type, a single truck vehicle row and the recording fakes. Those fakes
 * read their answers from g_ServiceCalls and append each call to it, so a test sets fields there
 * before acting and checks the vectors after. TearDown removes the remaining entities and then
 * puts each saved item back.
 */
#include "engine/Console.h"
#include "tests/entities/EntityWorldFixture.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "physics/Havok.h"
#include "render/VisibilityCells.h"
#include "world/ControlModes.h"
#include "world/VehicleSeats.h"

#include <cstring>
#include <utility>

// SetUp resets this to a default-constructed record, so answers and recorded calls never carry
// over between tests.
ServiceCalls g_ServiceCalls;

namespace
{
    bool FakeIsConnected() { return g_ServiceCalls.connected; }
    int32_t FakePing() { return g_ServiceCalls.ping; }
    bool FakeExitVehicle(int32_t occupant)
    {
        g_ServiceCalls.exits.push_back(occupant);
        return false;
    }
    void FakeClearDecals(int32_t slot) { g_ServiceCalls.decalClears.push_back(slot); }
    void FakeExplosion(const D3DXVECTOR3& position, const D3DXVECTOR3& /*direction*/, float size, bool damage,
                       int32_t attacker, float /*pushScale*/)
    {
        g_ServiceCalls.explosions.push_back({ position, size, damage, attacker });
    }
    void FakeParticle(int32_t kind, float /*x*/, float /*y*/, float /*z*/, float size, double lifeMs, float /*vx*/,
                      float /*vy*/, float /*vz*/)
    {
        g_ServiceCalls.particles.push_back({ kind, size, lifeMs });
    }
    void FakeFillEmitterPoints(CBaseEntity* entity) { g_ServiceCalls.emitterFills.push_back(entity->m_ID); }
    int32_t FakeWaterHeight() { return g_ServiceCalls.waterHeight; }
    bool FakeEditor() { return g_ServiceCalls.editor; }

    // Aggregate initialisation is by position, so the entries must follow the order of
    // EntityWorldServices' members.
    const EntityWorldServices kFakeServices = { &FakeIsConnected, &FakePing,        &FakeExitVehicle,
                                                &FakeClearDecals, &FakeExplosion,   &FakeParticle,
                                                &FakeFillEmitterPoints, &FakeWaterHeight, &FakeEditor };

    // The ten types 0 to 9 keep their own index, kTypeOddPhysics gets 12, the tank and
    // ENTITY_TYPE_TRAVELLER get 3, the civilian, 166 to 168 and the plain soldier get 2, and any
    // other type falls to 1; type 20 gives 3, type 50 gives 1.
    int PhysicsTypeOf(int type)
    {
        switch (type)
        {
        case kTypeBuilding: case kTypeProp: case kTypeSoldier: case kTypeTruck: case kTypeWheeled:
        case kTypeHelicopter: case kTypeAirplane: case kTypeBoat: case kTypeMonster: case kTypeZeppelin:
            return type;
        case kTypeOddPhysics: return 12;
        case kTypeTank: return 3;
        case kTypeCivilian: case 166: case 167: case 168: case kTypePlainSoldier: return 2;
        case ENTITY_TYPE_TRAVELLER: return 3;
        default: return 1;
        }
    }
}

void EntityWorldTest::SetUp()
{
    m_pSavedTimer = g_Engine.m_pTimer;
    g_Engine.m_pTimer = &m_Clock;
    m_SavedWorldSpeed = gv_worldspeed;
    gv_worldspeed = 1.0f;
    m_SavedView = g_Engine.m_vViewPosition;
    g_Engine.m_vViewPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // Swapping with the still-empty member saves the program's list and leaves the global empty,
    // so each description's Index below matches its position.
    m_SavedDescriptions.swap(g_EntityDescriptions);
    for (int type = 0; type < kMaxEntityTypes; ++type)
    {
        EntityDescription description;
        // Type 7, for instance, becomes "Type7" with the description "Type 7".
        description.Identifier = type == kTypeTruck ? "Truck" : type == kTypeTank ? "Tank" : "Type" + std::to_string(type);
        description.Description = "Type " + std::to_string(type);
        description.PhysicsType = PhysicsTypeOf(type);
        description.Index = type;
        g_EntityDescriptions.push_back(description);
    }
    for (int i = 0; i < kMaxVehicleDefinitions; ++i)
        m_SavedVehicles[i] = std::exchange(g_VehicleDefinitions[i], VehicleDefinition{});
    g_VehicleDefinitions[1].InUse = true;
    snprintf(g_VehicleDefinitions[1].VehicleName, kVehicleNameLength, "%s", "Truck");
    g_VehicleDefinitions[1].Colors = { D3DXCOLOR(1, 0, 0, 1), D3DXCOLOR(0, 0, 1, 1) };
    g_VehicleDefinitions[1].ModelSpawnHeight = 3.0;
    g_ServiceCalls = ServiceCalls();
    g_EntityWorldServices = kFakeServices;
    // Slots are cleared without RemoveEntity, so TearDown removes only what the test put in.
    for (CBaseEntity*& entity : g_pEntities)
        entity = nullptr;
    g_pControlledEntity = nullptr;
    ClearConsole();
}

void EntityWorldTest::TearDown()
{
    // Entities are removed while the fakes, descriptions and test clock are still installed, so
    // removal runs against the test's world.
    for (CBaseEntity*& entity : g_pEntities)
        RemoveEntity(entity, false);
    for (SeatEntry& seat : g_SeatTable)
        seat = SeatEntry();
    g_VisibilityCells.clear();
    g_pControlledEntity = nullptr;
    if (m_bPhysics)
        CHavok::Shutdown();
    g_EntityWorldServices = kGameEntityWorldServices;
    for (int i = 0; i < kMaxVehicleDefinitions; ++i)
        g_VehicleDefinitions[i] = m_SavedVehicles[i];
    m_SavedDescriptions.swap(g_EntityDescriptions);
    g_Engine.m_vViewPosition = m_SavedView;
    gv_worldspeed = m_SavedWorldSpeed;
    g_Engine.m_pTimer = m_pSavedTimer;
}

void EntityWorldTest::StartPhysics()
{
    CHavok::Init();
    CHavok::ResetWorld();
    // The flag is set before the assertion so TearDown shuts physics down even when the check
    // fails; ASSERT_NE returns only from this helper.
    m_bPhysics = true;
    ASSERT_NE(CHavok::m_pWorld, nullptr);
}

bool EntityWorldTest::ConsoleHas(const std::string& text) const
{
    for (const auto& line : g_Console.m_Lines)
    {
        if (strstr(line, text.c_str()))
            return true;
    }
    return false;
}

void EntityWorldTest::ClearConsole()
{
    // Zeroing the whole array leaves every line an empty string.
    memset(g_Console.m_Lines, 0, sizeof(g_Console.m_Lines));
}

CBaseEntity* EntityWorldTest::Spawn(int32_t type, int32_t slot, bool keepPlacement)
{
    // The slot goes to SpawnEntity before the type, and every spawn lands at (10, 1600, -20).
    return SpawnEntity(slot, type, 10.0f, 1600.0f, -20.0f, keepPlacement);
}
