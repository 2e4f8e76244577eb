/*
 * Tests the entity table's type lookups and detail range, then the factory that spawns entities
 * into slots, removal and the references it must clear, the per-frame entity pass with its timed
 * removals, and the price and cash helpers. EntityTableTest puts stack entities straight into
 * g_pEntities and reads the console's newest line. EntityFactoryTest goes through SpawnEntity,
 * Spawn and AddEntity on the rules fixture, and checks the calls recorded by the fake Services().
 * Slots below kNetworkedEntities (918, as the first local slot shows) are the networked range; the
 * rest, up to kMaxEntities, are local.
 */
#include "engine/Console.h"
#include "entities/EntityTable.h"

#include "engine/ConsoleVariables.h"
#include "engine/GameEngine.h"
#include "entities/BaseEntity.h"
#include "entities/EntityDescription.h"
#include "entities/ServerModelCache.h"
#include "models/D3DSkinnedMesh.h"
#include "models/EntityRenderRecord.h"
#include "platform/d3d9/D3DXMath.h"
#include "render/VisibilityCells.h"
#include "tests/support/WorldHarness.h"
#include "world/ControlModes.h"
#include "world/VehicleSeats.h"
#include "world/WeaponDefinition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

namespace
{
    // Tests put entities of their own into the table directly; they are
    // taken out again before the harness empties the table.
    class EntityTableTest : public EntityHarnessTest
    {
    protected:
        // Builds a 267-entry description list whose physics type is the index modulo 10, so type 3
        // maps to 3 and type 265 to 5; the lookup cases below rely on these values.
        void SetUp() override
        {
            EntityHarnessTest::SetUp();
            m_pHarness->MakeDescriptionList(267);
            for (int i = 0; i < 267; ++i)
                m_pHarness->SetPhysicsType(i, i % 10);
        }

        // The tests store addresses of their own local entities, which are already destroyed when
        // TearDown runs, so every slot is nulled before the base teardown walks the table.
        void TearDown() override
        {
            for (CBaseEntity*& entity : g_pEntities)
                entity = nullptr;
            EntityHarnessTest::TearDown();
        }

        // Index 0 of the console's lines is read as the newest; the tests blank it by writing a
        // terminator at [0][0] before a call they want to check.
        static const char* NewestConsoleLine()
        {
            return g_Console.m_Lines[0];
        }
    };
}

// Type 266 is in the 267-entry list but still refused with physics type 0, so the bound comes from
// the model tables, not the description list; the 12 is echoed in parentheses in the message.
TEST_F(EntityTableTest, PhysicsTypeLookupRefusesTypesOutsideTheModelTables)
{
    struct Case { int32_t type; int32_t physics; bool logged; };
    const Case kCases[] = {
        { 3, 3, false }, { 265, 5, false },
        { -1, 0, true }, { 266, 0, true },   // in the list, but beyond the model tables
        { 300, 0, true },
    };
    for (const Case& c : kCases)
    {
        // Blanking the newest line first keeps a message from an earlier case from matching, or
        // spoiling the match for, the current one.
        g_Console.m_Lines[0][0] = 0;
        EXPECT_EQ(GetEntityPhysicsTypeFromModel(c.type, 12), c.physics) << c.type;
        char expected[128];
        snprintf(expected, sizeof(expected), "Invalid entity type %d (12) in GetEntityPhysicsTypeFromModel()!",
                 c.type);
        EXPECT_EQ(strcmp(NewestConsoleLine(), expected) == 0, c.logged) << c.type;
    }
}

// 266 is the last list entry and gets its description's name; 267 is past the list and -4 is
// negative, and both get the invalid text, with the line logged for 267.
TEST_F(EntityTableTest, TextNameIsTheDescriptionOrTheInvalidText)
{
    EXPECT_STREQ(GetTextNameFromEntityEnum(266), "Type 266");
    EXPECT_STREQ(GetTextNameFromEntityEnum(267), "_ERROR_INVALID_STRING_");
    EXPECT_STREQ(NewestConsoleLine(), "Invalid entity type 267 in GetTextNameFromEntityEnum()!");
    EXPECT_STREQ(GetTextNameFromEntityEnum(-4), "_ERROR_INVALID_STRING_");
}

TEST_F(EntityTableTest, DetailRangeGrowsWithSizeAndScale)
{
    // Size 10 at scale 1 reaches 10 x 0.225 x 9 + 15 = 35.25.
    CBaseEntity entity;
    entity.m_Size = 10.0f;
    // The function takes a slot index, not a pointer, so the stack entity has to sit in a slot of
    // the table.
    g_pEntities[40] = &entity;
    struct Case { int16_t type; float distance; bool force; bool beyond; };
    // Distance 35.25 equals the range yet counts as beyond, so the check is at-or-past; 35.0 is
    // within unless the force flag is set, which makes it beyond.
    const Case kCases[] = {
        { 0, 35.25f, false, true },
        { 0, 35.0f, false, false },
        { 0, 35.0f, true, true },
        { 185, 25.0f, false, true },    // scale 0.333 whatever the argument
        { 186, 19.0f, false, true },    // scale 0.15
        { 187, 30.0f, false, false },   // scale 0.75: 30.19
    };
    for (const Case& c : kCases)
    {
        entity.m_Type = c.type;
        entity.m_CameraDistance = c.distance;
        EXPECT_EQ(IsEntityBeyondDetailRange(40, 1.0f, c.force), c.beyond) << c.type << " at " << c.distance;
    }
    // A slot with no entity is reported as beyond, so callers skip it.
    EXPECT_TRUE(IsEntityBeyondDetailRange(41, 1.0f, false));   // empty slot
}

// The rider's own distance 0 would be within its 35.25 range; only the parent's 100 puts it
// beyond, so the check reads the distance of the entity it rides.
TEST_F(EntityTableTest, AttachedEntityUsesItsRootsDistance)
{
    CBaseEntity vehicle, rider;
    vehicle.m_CameraDistance = 100.0f;
    rider.m_Size = 10.0f;
    rider.m_CameraDistance = 0.0f;
    rider.m_pParent = &vehicle;
    g_pEntities[7] = &rider;
    EXPECT_TRUE(IsEntityBeyondDetailRange(7, 1.0f, false));
}

TEST_F(EntityTableTest, ClearingEmptiesTheTableAndDropsControl)
{
    // Slot 3 is in the networked range and slot 900 in the local one; both are counted and both
    // are cleared.
    CBaseEntity a, b;
    g_pEntities[3] = &a;
    g_pEntities[900] = &b;
    EXPECT_EQ(CountEntities(), 2);
    g_pControlledEntity = &a;
    ClearEntityTables();
    EXPECT_EQ(CountEntities(), 0);
    EXPECT_EQ(g_pControlledEntity, nullptr);
}

// ---------------------------------------------------------------------------
// The factory, removal and the entity pass, on the fixture's description list
// and fake services.

namespace
{
    // An empty subclass of the rules fixture, so the factory tests form their own suite on the
    // same setup.
    class EntityFactoryTest : public EntityRulesTest
    {
    };

    // An entity that counts its class updates.
    class CCountingEntity : public CBaseEntity
    {
    public:
        // Counts the class update calls and ignores both arguments, so a test can see whether the
        // entity pass reached this entity.
        void Update(int32_t, int32_t) override { ++m_Updates; }
        int  m_Updates = 0;
    };

    // Builds the entity on the heap and puts it straight into the slot with a matching m_ID,
    // bypassing the factory and its slot search.
    CCountingEntity* PutCountingEntity(int32_t slot)
    {
        CCountingEntity* entity = new CCountingEntity();
        entity->m_ID = slot;
        g_pEntities[slot] = entity;
        return entity;
    }

    // Compares all four channels exactly, since white is set from constants rather than computed.
    bool IsWhite(const D3DXCOLOR& c)
    {
        return c.r == 1.0f && c.g == 1.0f && c.b == 1.0f && c.a == 1.0f;
    }
}

// Each type's row maps to one physics type from 0 to 9. Classes that stand on the ground are
// placed down to y 1523.5 from the requested 1600; helicopter, airplane, boat and zeppelin keep
// 1600. The last type falls to the factory's default case, which logs '10' and makes a plain
// CBaseEntity.
TEST_F(EntityFactoryTest, CreatesTheClassOfThePhysicsTypeAndPlacesTheGroundClasses)
{
    struct Case { int32_t type; int32_t physics; bool grounded; int32_t health; };
    const Case kCases[] = {
        { kTypeBuilding, 0, true, 9999 },   { kTypeProp, 1, true, 9999 },
        { kTypeSoldier, 2, true, 100 },     { kTypeTank, 3, true, 2000 },
        { kTypeWheeled, 4, true, 1500 },    { kTypeHelicopter, 5, false, 5000 },
        { kTypeAirplane, 6, false, 9999 },  { kTypeBoat, 7, false, 2500 },
        { kTypeMonster, 8, true, 200 },     { kTypeZeppelin, 9, false, 9000 },
        { kTypeOddPhysics, 1, true, 9999 },   // a plain base entity
    };
    int32_t slot = 0;
    for (const Case& c : kCases)
    {
        // Slot -1 asks for the lowest free slot, so the entities fill 0, 1, 2 in order; the final
        // false lets the factory apply placement.
        CBaseEntity* entity = SpawnEntity(-1, c.type, 10.0f, 1600.0f, -20.0f, false);
        ASSERT_NE(entity, nullptr) << c.type;
        EXPECT_EQ(entity->m_ID, slot) << c.type;
        EXPECT_EQ(g_pEntities[slot], entity) << c.type;
        EXPECT_EQ(entity->GetPhysicsType(), c.physics) << c.type;
        EXPECT_FLOAT_EQ(entity->m_vPosition.y, c.grounded ? 1523.5f : 1600.0f) << c.type;
        EXPECT_EQ(entity->m_Health, c.health) << c.type;
        ++slot;
    }
    // typeid on the dereferenced pointer yields the dynamic type, so this checks for the exact
    // base class and not for a subclass of it.
    EXPECT_EQ(typeid(*g_pEntities[slot - 1]), typeid(CBaseEntity));
    EXPECT_TRUE(ConsoleHas("Error! default physics type case in AddEntity() '10'!"));
    EXPECT_TRUE(g_pEntities[0]->m_bStaticBody);   // the building's body is fixed
    EXPECT_FALSE(g_pEntities[1]->m_bStaticBody);
}

TEST_F(EntityFactoryTest, GivesTheNewEntityItsSlotTypeNameAndSpawnValues)
{
    // A fixed clock lets the spawn time be compared exactly.
    m_pHarness->SetNow(4321.5);
    CBaseEntity* entity = SpawnEntity(-1, kTypeSoldier, 30.0f, 1600.0f, -40.0f, false);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->m_Type, kTypeSoldier);
    EXPECT_STREQ(entity->m_Name, "Type 2");
    EXPECT_EQ(entity->m_SpawnTime, 4321.5);
    // Team and side both start at 255 and the trigger link at -1 until something sets them.
    EXPECT_EQ(entity->m_Team, 255);
    EXPECT_EQ(entity->m_Side, 255);
    EXPECT_EQ(entity->m_TriggerLink, -1);
    EXPECT_EQ(entity->m_pParent, nullptr);
    // The spawn position is the one asked for, not the placed one.
    EXPECT_FLOAT_EQ(entity->m_vSpawnPosition.y, 1600.0f);
    EXPECT_FLOAT_EQ(entity->m_vPosition.y, 1523.5f);
    // The factory asks the emitter service once, with the new slot number.
    ASSERT_EQ(Services().emitterFills.size(), 1u);
    EXPECT_EQ(Services().emitterFills[0], entity->m_ID);
    // The log prints the requested position, not the placed one, with one decimal; ID 0 because
    // this is the first spawn.
    char line[256];
    snprintf(line, sizeof(line),
             "     Added entity to world, 'Type 2', (UniqueID = %d) (ID = 0, type = 2, Pos = (30.0,1600.0,-40.0))",
             entity->m_UniqueID);
    EXPECT_TRUE(ConsoleHas(line)) << line;
}

// The dedicated server loads no models: a new entity takes its size and
// height from the server model cache, as the reach checks need them.
TEST_F(EntityFactoryTest, WithoutALoadedModelTheServerModelCacheGivesTheSize)
{
    ASSERT_EQ(pEntityModels[kTypeProp][0], nullptr);
    // The row is restored straight after the spawn and before any ASSERT, so a failing assertion
    // cannot leave the shared cache changed for later tests.
    const ServerModelData saved = g_ServerModelData[kTypeProp];
    g_ServerModelData[kTypeProp].m_ModelSize = 12.5f;
    g_ServerModelData[kTypeProp].m_MaxVertexHeight = 30.0f;
    CBaseEntity* entity = SpawnEntity(-1, kTypeProp, 10.0f, 1600.0f, -20.0f, true);
    g_ServerModelData[kTypeProp] = saved;
    ASSERT_NE(entity, nullptr);
    EXPECT_FLOAT_EQ(entity->m_Size, 12.5f);
    // The entity's model value takes the cache's maximum vertex height.
    EXPECT_FLOAT_EQ(entity->m_ModelValue, 30.0f);
}

TEST_F(EntityFactoryTest, KeepPlacementLeavesThePositionAndSpawnsSilently)
{
    // The final true keeps the requested height of 1600 and suppresses the "Added entity" line.
    CBaseEntity* entity = SpawnEntity(-1, kTypeSoldier, 30.0f, 1600.0f, -40.0f, true);
    ASSERT_NE(entity, nullptr);
    EXPECT_FLOAT_EQ(entity->m_vPosition.y, 1600.0f);
    EXPECT_FALSE(ConsoleHas("Added entity to world"));
}

// Twenty-one props fill slots 0 to 20. Slot 7 is freed before slot 5, yet the next spawns get 5,
// then 7, then 21: the search takes the lowest free slot, not the most recently freed one.
TEST_F(EntityFactoryTest, TakesTheLowestFreeSlotOfTheRangeAgain)
{
    for (int i = 0; i <= 20; ++i)
        ASSERT_NE(Spawn(kTypeProp), nullptr);
    RemoveEntity(g_pEntities[7], false);
    RemoveEntity(g_pEntities[5], false);
    const int32_t kExpected[] = { 5, 7, 21 };
    for (int32_t expected : kExpected)
    {
        CBaseEntity* entity = Spawn(kTypeProp);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->m_ID, expected);
    }
}

TEST_F(EntityFactoryTest, AFullRangeRefusesWhileTheOtherRangeStillTakes)
{
    // Fills the whole networked range, so the next networked spawn must be refused and logged.
    for (int i = 0; i < kNetworkedEntities; ++i)
        ASSERT_NE(Spawn(kTypeProp), nullptr) << i;
    EXPECT_EQ(Spawn(kTypeProp), nullptr);
    EXPECT_TRUE(ConsoleHas("ERROR!  Out of space in entity array (918) unable to spawn entity 'Type 1'(1)!"));
    // A first argument of false asks for the local range, which still has room and starts at
    // kNetworkedEntities.
    CBaseEntity* local = AddEntity(false, kTypeProp, 0, 0, 0, true, -1, IdentityMatrix());
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->m_ID, kNetworkedEntities);
    // Keeps adding until refused; the count that follows shows both ranges completely full.
    while (AddEntity(false, kTypeProp, 0, 0, 0, true, -1, IdentityMatrix()) != nullptr)
    {
    }
    EXPECT_EQ(CountEntities(), kMaxEntities);
    EXPECT_TRUE(
        ConsoleHas("ERROR!  Out of space in NON-NETWORKED entity array (1024) unable to spawn entity 'Type 1'(1)!"));
}

TEST_F(EntityFactoryTest, RefusesATakenSlotAndLeavesItsOccupant)
{
    // The second spawn into slot 12 must neither replace nor change the soldier: its health stays
    // 42 and its physics type stays human rather than the building's.
    CBaseEntity* occupant = Spawn(kTypeSoldier, 12);
    ASSERT_NE(occupant, nullptr);
    occupant->m_Health = 42;
    EXPECT_EQ(Spawn(kTypeBuilding, 12), nullptr);
    EXPECT_EQ(g_pEntities[12], occupant);
    EXPECT_EQ(occupant->m_Health, 42);
    EXPECT_EQ(occupant->GetPhysicsType(), kPhysicsHuman);
    EXPECT_TRUE(ConsoleHas("Error! Tried to spawn entity into already allocated index (12)!"));
}

TEST_F(EntityFactoryTest, RefusesSlotsAndTypesOutsideTheTables)
{
    // Slot -1 is the "choose a slot" value, so only 1024 and -2 are invalid indices. With slot 3
    // and type 40000 the type error is what gets logged.
    struct Case { int32_t slot; int32_t type; const char* line; };
    const Case kCases[] = {
        { 1024, kTypeProp, "Error! Tried to spawn entity into invalid index (1024)!" },
        { -2, kTypeProp, "Error! Tried to spawn entity into invalid index (-2)!" },
        { -1, -1, "Error! Tried to spawn entity of invalid type -1" },
        { -1, 266, "Error! Tried to spawn entity of invalid type 266" },
        { 3, 40000, "Error! Tried to spawn entity of invalid type 40000" },
    };
    for (const Case& c : kCases)
    {
        // Each case clears the console so ConsoleHas can only match that case's own line.
        ClearConsole();
        EXPECT_EQ(SpawnEntity(c.slot, c.type, 0, 0, 0, true), nullptr) << c.line;
        EXPECT_TRUE(ConsoleHas(c.line)) << c.line;
    }
    EXPECT_EQ(CountEntities(), 0);
}

TEST_F(EntityFactoryTest, AConnectedClientMakesItsOwnEntitiesInLocalSlots)
{
    struct Case { bool connected; int32_t slot; int32_t expected; };
    // Offline, the spawn takes networked slot 0. A connected client's own spawns go to 918 and
    // then 919 in the local range, while a slot the caller names, 5, is used as given.
    const Case kCases[] = {
        { false, -1, 0 },      // offline: the networked range
        { true, -1, 918 },     // a client's own entity: the local range
        { true, 5, 5 },        // a slot the server names is its order
        { true, -1, 919 },
    };
    for (const Case& c : kCases)
    {
        Services().connected = c.connected;
        CBaseEntity* entity = Spawn(kTypeProp, c.slot);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->m_ID, c.expected);
    }
    // While connected, the two cash pickups also land in the local range; the total of 6 is the
    // four spawns plus those two.
    DropCash(0, 1523.5f, 0, 100);
    for (int32_t slot = 0; slot < kNetworkedEntities; ++slot)
    {
        if (g_pEntities[slot] != nullptr)
            EXPECT_NE(g_pEntities[slot]->m_Type, ENTITY_TYPE_CASH_PICKUP) << slot;
    }
    EXPECT_EQ(CountEntities(), 6);
}

// With its local range full a connected client makes nothing, even while
// the networked range is empty: those slots are the server's.
TEST_F(EntityFactoryTest, AConnectedClientWithAFullLocalRangeMakesNothing)
{
    // Fills only the local range: 1024 - 918 = 106 entities, with the networked range left empty.
    Services().connected = true;
    while (Spawn(kTypeProp) != nullptr)
    {
    }
    EXPECT_EQ(CountEntities(), kMaxEntities - kNetworkedEntities);
    DropCash(0, 1523.5f, 0, 100);
    // A networked request from a connected client is refused even though every networked slot is
    // free.
    EXPECT_EQ(AddEntity(true, kTypeProp, 0, 0, 0, true, -1, IdentityMatrix()), nullptr);
    for (int32_t slot = 0; slot < kNetworkedEntities; ++slot)
        EXPECT_EQ(g_pEntities[slot], nullptr) << slot;
    EXPECT_TRUE(
        ConsoleHas("ERROR!  Out of space in NON-NETWORKED entity array (1024) unable to spawn entity 'Type 1'(1)!"));
    CBaseEntity* ordered = Spawn(kTypeProp, 17);   // a slot the server names is still its order
    ASSERT_NE(ordered, nullptr);
    EXPECT_EQ(ordered->m_ID, 17);
}

// Twenty civilians are spawned so the random choice is exercised. Each shirt's red channel must be
// one of eight palette values over 255 and each pants' one of four, with alpha 1.
TEST_F(EntityFactoryTest, DressesCiviliansAtRandomAndOtherSoldiersInWhite)
{
    for (int i = 0; i < 20; ++i)
    {
        CBaseEntity* civilian = Spawn(kTypeCivilian);
        ASSERT_NE(civilian, nullptr);
        const D3DXCOLOR& shirt = civilian->m_ShirtColor;
        const D3DXCOLOR& pants = civilian->m_PantsColor;
        const float kShirtReds[] = { 29, 68, 255, 10, 77, 106, 56, 235 };
        const float kPantsReds[] = { 255, 80, 34, 66 };
        EXPECT_TRUE(std::any_of(std::begin(kShirtReds), std::end(kShirtReds),
                                [&](float red) { return fabsf(red / 255.0f - shirt.r) < 1e-6f; }));
        EXPECT_TRUE(std::any_of(std::begin(kPantsReds), std::end(kPantsReds),
                                [&](float red) { return fabsf(red / 255.0f - pants.r) < 1e-6f; }));
        EXPECT_EQ(shirt.a, 1.0f);
    }
    // A soldier of another type skips the random palette and gets white shirt and pants.
    CBaseEntity* soldier = Spawn(kTypePlainSoldier);
    ASSERT_NE(soldier, nullptr);
    EXPECT_TRUE(IsWhite(soldier->m_ShirtColor));
    EXPECT_TRUE(IsWhite(soldier->m_PantsColor));
}

TEST_F(EntityFactoryTest, PaintsVehiclesInTheirDefinitionsColours)
{
    for (int i = 0; i < 10; ++i)
    {
        // Each truck colour has green 0 and red plus blue equal to 1, as the definition's colours
        // give, whichever colour was picked.
        CBaseEntity* truck = Spawn(kTypeTruck);
        ASSERT_NE(truck, nullptr);
        EXPECT_EQ(truck->m_Color.g, 0.0f);
        EXPECT_EQ(truck->m_Color.r + truck->m_Color.b, 1.0f);
    }
    CBaseEntity* traveller = Spawn(ENTITY_TYPE_TRAVELLER);
    ASSERT_NE(traveller, nullptr);
    EXPECT_TRUE(IsWhite(traveller->m_Color));
    // A vehicle type with no physics row logs the error under its name and keeps white.
    CBaseEntity* tank = Spawn(kTypeTank);   // no vehicle row: the error line, and white
    ASSERT_NE(tank, nullptr);
    EXPECT_TRUE(IsWhite(tank->m_Color));
    EXPECT_TRUE(ConsoleHas("ERROR! Unable to find vehicle physics definition for entity Tank"));
}

TEST_F(EntityFactoryTest, TeamSpawnSetsTheTeamOfTheNewEntityOnly)
{
    // Team 1 is applied to the new entity. The second call targets the now-taken slot, is refused,
    // and leaves the occupant's team at 1 rather than 0.
    CBaseEntity* entity = SpawnTeamEntity(-1, kTypeSoldier, 0, 0, 0, 1, true);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->m_Team, 1);
    EXPECT_EQ(SpawnTeamEntity(entity->m_ID, kTypeSoldier, 0, 0, 0, 0, true), nullptr);
    EXPECT_EQ(entity->m_Team, 1);
}

// ---------------------------------------------------------------------------
// Removal.

TEST_F(EntityFactoryTest, RemovingTheControlledEntityWarnsAndLetsGoOfIt)
{
    CBaseEntity* player = Spawn(kTypeSoldier, 9);
    ASSERT_NE(player, nullptr);
    g_pControlledEntity = player;
    // The unique id is read before removal because the entity is gone afterwards and the log line
    // must contain it.
    const int32_t uniqueID = player->m_UniqueID;
    RemoveEntity(g_pEntities[9], true);
    EXPECT_EQ(g_pEntities[9], nullptr);
    EXPECT_EQ(g_pControlledEntity, nullptr);
    EXPECT_TRUE(ConsoleHas("WARNING! Player's controlled entity was removed from the world!"));
    char line[160];
    snprintf(line, sizeof(line), "Removing entity from world, 'Type 2', (UniqueID = %d) (ID = 9, type = 2)",
             uniqueID);
    EXPECT_TRUE(ConsoleHas(line));
    // Removal calls the exit and decal-clear services once each, with slot 9.
    EXPECT_EQ(Services().exits, std::vector<int32_t>{ 9 });
    EXPECT_EQ(Services().decalClears, std::vector<int32_t>{ 9 });
}

// Every pointer field of every other entity (and of the strategy camera's)
// that names the removed entity is cleared; fields naming others stay.
TEST_F(EntityFactoryTest, RemovalClearsEveryReferenceToTheEntity)
{
    // Pointers to members let one loop set and check seven different fields through the same
    // index.
    CBaseEntity* CBaseEntity::*kPointerFields[] = { &CBaseEntity::m_pTarget, &CBaseEntity::m_pParent,
                                                    &CBaseEntity::m_pLockedTarget, &CBaseEntity::m_pLink3,
                                                    &CBaseEntity::m_pLink4, &CBaseEntity::m_pLink5,
                                                    &CBaseEntity::m_pThreat };
    CBaseEntity* victim = Spawn(kTypeSoldier);
    CBaseEntity* bystander = Spawn(kTypeSoldier);
    std::vector<CBaseEntity*> holders;
    for (size_t i = 0; i < std::size(kPointerFields); ++i)
        holders.push_back(Spawn(kTypeSoldier));
    for (size_t i = 0; i < holders.size(); ++i)
    {
        // Each holder names the victim in one field and the bystander in the next.
        holders[i]->*kPointerFields[i] = victim;
        // The modulo wraps the last holder back to field 0, so every field also holds a bystander
        // reference that must survive.
        holders[i]->*kPointerFields[(i + 1) % holders.size()] = bystander;
        // Slot-number references are cleared too: a last attacker equal to the victim's slot
        // becomes -1, while an impact attacker naming the bystander is kept.
        holders[i]->m_LastAttacker = victim->m_ID;
        holders[i]->m_ImpactAttacker = bystander->m_ID;
    }
    // The strategy camera entity is not in the table, yet its target and threat fields are still
    // cleared.
    g_CameraEntity.m_pTarget = victim;
    g_CameraEntity.m_pThreat = victim;
    const int32_t victimSlot = victim->m_ID;
    RemoveEntity(g_pEntities[victimSlot], false);
    for (size_t i = 0; i < holders.size(); ++i)
    {
        EXPECT_EQ(holders[i]->*kPointerFields[i], nullptr) << "field " << i;
        EXPECT_EQ(holders[i]->*kPointerFields[(i + 1) % holders.size()], bystander) << "field " << i;
        EXPECT_EQ(holders[i]->m_LastAttacker, -1);
        EXPECT_EQ(holders[i]->m_ImpactAttacker, bystander->m_ID);
    }
    EXPECT_EQ(g_CameraEntity.m_pTarget, nullptr);
    EXPECT_EQ(g_CameraEntity.m_pThreat, nullptr);
}

TEST_F(EntityFactoryTest, RemovalFreesTheSeatRowsAndCellsThatNameTheSlot)
{
    CBaseEntity* vehicle = Spawn(kTypeTank);
    CBaseEntity* driver = Spawn(kTypeSoldier);
    CBaseEntity* walker = Spawn(kTypeSoldier);
    // Seat row 4 names the tank as its vehicle and the driver as occupant. Row 6 names another
    // vehicle slot, walker + 100, so removing the tank must leave it.
    g_SeatTable[4] = { static_cast<int16_t>(vehicle->m_ID), static_cast<int16_t>(driver->m_ID), 0 };
    driver->m_Seat = 4;
    g_SeatTable[6] = { static_cast<int16_t>(walker->m_ID + 100), static_cast<int16_t>(walker->m_ID), 0 };
    // Visibility cells that name the removed slot are reset to -1; the cell naming the walker is
    // kept.
    g_VisibilityCells.resize(2);
    g_VisibilityCells[0].entity = vehicle->m_ID;
    g_VisibilityCells[1].entity = walker->m_ID;
    RemoveEntity(g_pEntities[vehicle->m_ID], false);
    EXPECT_EQ(g_SeatTable[4].m_Vehicle, -1);
    EXPECT_EQ(g_SeatTable[4].m_Occupant, -1);
    EXPECT_EQ(g_SeatTable[4].m_Seat, kSeatFree);
    EXPECT_EQ(driver->m_Seat, -1);
    EXPECT_FALSE(driver->IsInVehicle());
    EXPECT_EQ(g_SeatTable[6].m_Occupant, walker->m_ID);   // another vehicle's row
    EXPECT_EQ(g_VisibilityCells[0].entity, -1);
    EXPECT_EQ(g_VisibilityCells[1].entity, walker->m_ID);
}

TEST_F(EntityFactoryTest, RemovalTakesOnlyTheEntityItsTableSlotHolds)
{
    // The local copy is not a table slot, so removal through it is refused with a log and changes
    // neither the slot nor the copy.
    CBaseEntity* entity = Spawn(kTypeProp, 30);
    CBaseEntity* copy = entity;   // not a slot of the table
    RemoveEntity(copy, false);
    EXPECT_EQ(g_pEntities[30], entity);
    EXPECT_EQ(copy, entity);
    EXPECT_TRUE(ConsoleHas("that its table slot does not hold!"));
    CBaseEntity* empty = nullptr;
    // A null pointer is ignored without any log or change.
    RemoveEntity(empty, true);   // an empty slot: nothing at all
    RemoveEntity(g_pEntities[30], false);
    EXPECT_EQ(g_pEntities[30], nullptr);
}

TEST_F(EntityFactoryTest, AReferenceBySlotDoesNotFollowTheSlotToANewEntity)
{
    CBaseEntity* first = Spawn(kTypeTank, 77);
    // The reference names both slot and unique id, so after the entity is removed it resolves to
    // null instead of to whatever later takes slot 77.
    const EntityRef ref = MakeEntityRef(first);
    EXPECT_EQ(ResolveEntityRef(ref), first);
    g_ReflectionSphere = ref;
    RemoveEntity(g_pEntities[77], false);
    EXPECT_EQ(ResolveEntityRef(ref), nullptr);
    CBaseEntity* second = Spawn(kTypeTank, 77);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ResolveEntityRef(ref), nullptr);
    EXPECT_EQ(ResolveEntityRef(g_ReflectionSphere), nullptr);
    EXPECT_EQ(GetLiveEntity(77, second->m_UniqueID), second);
    // A round trip through the owner encoding keeps both slot and unique id, so it still resolves
    // to the second tank.
    EXPECT_EQ(ResolveEntityRef(EntityRefFromOwner(EntityRefToOwner(MakeEntityRef(second)))), second);

    struct Case { int32_t slot; int32_t uniqueID; };
    // The misses are a slot below the table, a slot one past its end, and the empty slot 78 with
    // id -1.
    const Case kMisses[] = { { -1, second->m_UniqueID }, { 1024, second->m_UniqueID }, { 78, -1 } };
    for (const Case& c : kMisses)
        EXPECT_EQ(GetLiveEntity(c.slot, c.uniqueID), nullptr) << c.slot;
    // An entity that no table slot holds gets the empty reference, with slot -1.
    CBaseEntity outside;   // not in the table
    EXPECT_EQ(MakeEntityRef(&outside).m_Slot, -1);
}

TEST_F(EntityFactoryTest, RemovingAllEntitiesResetsTheTablesThatHangOnThem)
{
    // Five soldiers go into slots 0 to 4 and one local prop into the local range, so both ranges
    // are cleared.
    for (int i = 0; i < 5; ++i)
        Spawn(kTypeSoldier);
    AddEntity(false, kTypeProp, 0, 0, 0, true, -1, IdentityMatrix());
    g_pControlledEntity = g_pEntities[2];
    g_SeatTable[100] = { 3, 4, 0 };
    // The state row gets back its own index as slot and -1 as type, not zeros.
    g_EntityStates[10].slot = 99;
    g_EntityRenderRecords[7].m_nKind = 3;
    g_VisibilityCells.resize(3);
    g_ReflectionSphere = MakeEntityRef(g_pEntities[1]);
    RemoveAllEntities();
    EXPECT_TRUE(ConsoleHas("REMOVING all entities from world!"));
    EXPECT_EQ(CountEntities(), 0);
    EXPECT_EQ(g_pControlledEntity, nullptr);
    EXPECT_EQ(g_SeatTable[100].m_Vehicle, -1);
    EXPECT_EQ(g_SeatTable[100].m_Seat, kSeatFree);
    EXPECT_EQ(g_EntityStates[10].slot, 10);
    EXPECT_EQ(g_EntityStates[10].entityType, -1);
    EXPECT_EQ(g_EntityRenderRecords[7].m_nKind, 0);
    EXPECT_TRUE(g_VisibilityCells.empty());
    EXPECT_EQ(g_ReflectionSphere.m_Slot, -1);
    // Removing everything logs its single "REMOVING all entities" line and not a per-entity
    // removal line.
    EXPECT_FALSE(ConsoleHas("Removing entity from world"));
}

// ---------------------------------------------------------------------------
// The entity pass and the timed removals.

TEST_F(EntityFactoryTest, PassResetsTheBudgetsAndSkipsClassUpdatesInTheEditor)
{
    // One counting entity in each range, so the pass is shown to update both.
    CCountingEntity* first = PutCountingEntity(3);
    CCountingEntity* second = PutCountingEntity(950);
    g_EntityFrameBudgets.m_TargetScans = 100;
    // Both budgets are set to nonzero values, so seeing them at zero proves the pass reset them.
    g_EntityFrameBudgets.m_ShotSounds[63][1] = 2;
    UpdateAllEntities();
    EXPECT_EQ(g_EntityFrameBudgets.m_TargetScans, 0);
    EXPECT_EQ(g_EntityFrameBudgets.m_ShotSounds[63][1], 0);
    EXPECT_EQ(first->m_Updates, 1);
    EXPECT_EQ(second->m_Updates, 1);
    // In the editor the pass still runs, but the class updates are skipped, so neither count
    // moves.
    Services().editor = true;
    UpdateAllEntities();
    EXPECT_EQ(first->m_Updates, 1);
    EXPECT_EQ(second->m_Updates, 1);
}

// A dead monster goes only strictly after 10000 ms divided by world speed (10001 at speed 1, 5001
// at speed 2). A prop goes once elapsed times speed reaches its lifetime: the rocket at 2000 ms x
// 2 = 4000. Grenade and rocket explode with their size and two particle bursts.
TEST_F(EntityFactoryTest, DeadMonstersAndExpiredPropsLeaveAtWorldSpeed)
{
    struct Case
    {
        const char* name;
        int32_t     type;
        float       speed;
        double      lifetimeMs;   // props; monsters die at time 0 instead
        double      stays;        // ms after which the entity is still there
        double      gone;         // ms after which it is gone
        float       explosion;    // size, 0 for none
    };
    const Case kCases[] = {
        { "dead monster, speed 1", kTypeMonster, 1.0f, 0, 10000, 10001, 0 },
        { "dead monster, speed 2", kTypeMonster, 2.0f, 0, 5000, 5001, 0 },
        { "grenade, speed 1", ENTITY_TYPE_GRENADE, 1.0f, 4000, 3999, 4000, 0.5f },
        { "rocket, speed 2", ENTITY_TYPE_ROCKET, 2.0f, 4000, 1999, 2000, 2.0f },
        { "other prop, speed 1", kTypeProp, 1.0f, 4000, 3999, 4000, 0 },
    };
    for (const Case& c : kCases)
    {
        // Resetting the recorded services for each case keeps explosion and particle counts to
        // that case alone.
        Services() = HarnessServices();
        gv_worldspeed = c.speed;
        // Spawned at 1000.7, the prop is stamped 1000; at 1000 + 3999 its elapsed time is 3999 and
        // it stays, at 1000 + 4000 it is 4000 and it goes. Counting from 1000.7 would leave 3999.3
        // and keep it.
        m_pHarness->SetNow(1000.7);   // the spawn time counts in whole milliseconds
        CBaseEntity* entity = Spawn(c.type, 40);
        ASSERT_NE(entity, nullptr) << c.name;
        if (c.type == kTypeMonster)
        {
            entity->m_State = kStateDead;
            entity->m_KillTime = 1000.0;
        }
        else
        {
            entity->m_LifetimeMs = c.lifetimeMs;
        }
        m_pHarness->SetNow(1000.0 + c.stays);
        ProcessEntityRemovals();
        EXPECT_EQ(g_pEntities[40], entity) << c.name;
        m_pHarness->SetNow(1000.0 + c.gone);
        ProcessEntityRemovals();
        EXPECT_EQ(g_pEntities[40], nullptr) << c.name;
        if (c.explosion == 0.0f)
        {
            EXPECT_TRUE(Services().explosions.empty()) << c.name;
            EXPECT_TRUE(Services().particles.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(Services().explosions.size(), 1u) << c.name;
        EXPECT_EQ(Services().explosions[0].size, c.explosion) << c.name;
        // The explosion is credited to the entity's own slot, 40, and is a real one rather than
        // effects only.
        EXPECT_EQ(Services().explosions[0].attacker, 40) << c.name;
        EXPECT_FALSE(Services().explosions[0].effectsOnly) << c.name;
        ASSERT_EQ(Services().particles.size(), 2u) << c.name;
        EXPECT_EQ(Services().particles[0].kind, 3);
        // The first burst is 18 times the explosion size for 250 ms, the second 9 times for 150
        // ms.
        EXPECT_EQ(Services().particles[0].size, c.explosion * 18.0f) << c.name;
        EXPECT_EQ(Services().particles[0].lifeMs, 250.0);
        EXPECT_EQ(Services().particles[1].size, c.explosion * 9.0f) << c.name;
        EXPECT_EQ(Services().particles[1].lifeMs, 150.0);
    }
}

TEST_F(EntityFactoryTest, OnlyDeadMonstersAndTimedPropsAreRemoved)
{
    // A monster with kill time 0 that is not in the dead state is not removed.
    CBaseEntity* livingMonster = Spawn(kTypeMonster);
    livingMonster->m_KillTime = 0.0;
    // Death removes only monsters and a lifetime removes only props, so a dead soldier and a timed
    // soldier both stay.
    CBaseEntity* deadSoldier = Spawn(kTypeSoldier);
    deadSoldier->m_State = kStateDead;
    CBaseEntity* timedSoldier = Spawn(kTypeSoldier);
    timedSoldier->m_LifetimeMs = 10.0;
    CBaseEntity* untimedProp = Spawn(kTypeProp);
    m_pHarness->SetNow(100000.0);
    ProcessEntityRemovals();
    EXPECT_EQ(CountEntities(), 4);
    // At world speed 0 nothing is removed, not even a prop whose lifetime is only 1 ms.
    gv_worldspeed = 0.0f;   // a world standing still keeps everything
    untimedProp->m_LifetimeMs = 1.0;
    ProcessEntityRemovals();
    EXPECT_EQ(CountEntities(), 4);
}

// ---------------------------------------------------------------------------
// Lookups, prices and cash.

TEST_F(EntityFactoryTest, PricesComeFromTheWeaponTableThenTheFixedPrices)
{
    // Row 12 is saved and restored at the end, so other tests see the table unchanged.
    WeaponDefinition saved = g_WeaponTable[12];
    g_WeaponTable[12].m_PickupModel = 50;
    g_WeaponTable[12].m_ViewModel = 51;
    g_WeaponTable[12].m_Price = 1250.9;
    struct Case { int32_t type; int32_t price; };
    // Both models of the weapon row price at 1250.9, cut to 1250. Vehicles cost 15000, type 226
    // costs 250, types 227 to 230 cost 10000, and 231 and the soldier cost 0.
    const Case kCases[] = {
        { 50, 1250 }, { 51, 1250 }, { kTypeTank, 15000 }, { kTypeTruck, 15000 },
        { 226, 250 }, { 227, 10000 }, { 230, 10000 }, { 231, 0 }, { kTypeSoldier, 0 },
    };
    for (const Case& c : kCases)
        EXPECT_EQ(GetEntityPrice(c.type), c.price) << c.type;
    g_WeaponTable[12] = saved;
}

TEST_F(EntityFactoryTest, AIStateNamesCoverTheSevenStates)
{
    struct Case { int32_t state; const char* name; };
    // States 0 to 6 have names; 7 and -1 fall outside and both give the unknown text.
    const Case kCases[] = { { 0, "Idle" },      { 1, "Taking Cover" }, { 2, "Moving" },   { 3, "Running" },
                            { 4, "Attacking" }, { 5, "Loitering" },    { 6, "*DEAD*" },   { 7, "_UNKNOWN_" },
                            { -1, "_UNKNOWN_" } };
    for (const Case& c : kCases)
        EXPECT_STREQ(GetAIStateName(c.state), c.name) << c.state;
}

TEST_F(EntityFactoryTest, DroppedCashSplitsIntoTwoThrownPickups)
{
    // 101 is split into two pickups of 50 each; the odd unit is not handed out.
    DropCash(5.0f, 1600.0f, 6.0f, 101);
    ASSERT_EQ(CountEntities(), 2);
    for (int slot = 0; slot < 2; ++slot)
    {
        CBaseEntity* cash = g_pEntities[slot];
        ASSERT_NE(cash, nullptr);
        EXPECT_EQ(cash->m_Type, ENTITY_TYPE_CASH_PICKUP);
        EXPECT_EQ(cash->m_Cash, 50);
        // Each pickup expires after 20000 ms and keeps its drop height instead of being placed on
        // the ground.
        EXPECT_EQ(cash->m_LifetimeMs, 20000.0);
        EXPECT_FLOAT_EQ(cash->m_vPosition.y, 1600.0f);   // keeps its height
        for (float v : { cash->m_vBodyImpulse.x, cash->m_vBodyImpulse.y, cash->m_vBodyImpulse.z })
        {
            EXPECT_GE(v, -200.0f);
            EXPECT_LE(v, 200.0f);
        }
    }
    // The two impulses are drawn separately, so their x components differ.
    EXPECT_NE(g_pEntities[0]->m_vBodyImpulse.x, g_pEntities[1]->m_vBodyImpulse.x);
}

TEST_F(EntityFactoryTest, SpendingCashNeedsEnough)
{
    CBaseEntity* buyer = Spawn(kTypeSoldier);
    buyer->m_Cash = 300;
    struct Case { int32_t amount; bool spent; int32_t left; };
    // 301 is more than the 300 held and is refused with nothing spent; 250 then 50 take it exactly
    // to 0; 1 from 0 is refused.
    const Case kCases[] = { { 301, false, 300 }, { 250, true, 50 }, { 50, true, 0 }, { 1, false, 0 } };
    for (const Case& c : kCases)
    {
        EXPECT_EQ(buyer->SpendCash(c.amount), c.spent) << c.amount;
        EXPECT_EQ(buyer->m_Cash, c.left) << c.amount;
    }
}

TEST_F(EntityFactoryTest, CameraDistancesFollowTheNegatedViewPosition)
{
    // Kept placement puts the near prop at (3, 4, 0), so from the origin its distance is 5, the
    // 3-4-5 triangle.
    CBaseEntity* near = SpawnEntity(-1, kTypeProp, 3.0f, 4.0f, 0.0f, true);
    CBaseEntity* far = SpawnEntity(-1, kTypeProp, 0.0f, 0.0f, 100.0f, true);
    g_Engine.m_vViewPosition = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    UpdateEntityCameraDistances();
    EXPECT_FLOAT_EQ(near->m_CameraDistance, 5.0f);
    EXPECT_FLOAT_EQ(far->m_CameraDistance, 100.0f);
    // The stored view position is negated before use, so -100 puts the camera at z = 100 and the
    // far prop at distance 0.
    g_Engine.m_vViewPosition = D3DXVECTOR3(0.0f, 0.0f, -100.0f);   // the camera at z = 100
    UpdateEntityCameraDistances();
    EXPECT_FLOAT_EQ(far->m_CameraDistance, 0.0f);
}
