// The projectile pool on the world harness: flight and life, the hit test
// of the stretch flown, the impacts by what is hit, and the owner rules.
#include "engine/ConsoleVariables.h"
#include "entities/EntityDescription.h"
#include "entities/EntityTable.h"
#include "models/D3DSkinnedMesh.h"
#include "terrain/GPUBuildings.h"
#include "terrain/GPUFoliage.h"
#include "terrain/Water.h"
#include "tests/support/WorldHarness.h"
#include "world/GameRules.h"
#include "world/GameWorld.h"
#include "world/ProjectileHits.h"
#include "world/ProjectilePool.h"
#include "world/ProjectileServices.h"
#include "world/VehicleSeats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
    struct ImpactRecord
    {
        std::vector<int32_t> sounds;          // bullet-impact surfaces
        struct Decal
        {
            bool        world;                // written straight into the ring
            int32_t     slot, type;
            float       size;
            D3DXVECTOR3 position;
        };
        std::vector<Decal> decals;
    };
    ImpactRecord* g_pImpacts = nullptr;

    const ProjectileServices kRecordingServices = {
        [](int32_t surface, const D3DXVECTOR3&) { g_pImpacts->sounds.push_back(surface); },
        [](const char*) {},
        [](const char*, const D3DXVECTOR3&) {},
        [](const D3DXVECTOR3& p, const D3DXVECTOR3&, int32_t type, float scale, float) {
            g_pImpacts->decals.push_back({ true, -1, type, scale, p });
        },
        [](const D3DXVECTOR3& p, const D3DXVECTOR3&, int32_t slot, int32_t, int32_t type, float size, float) {
            g_pImpacts->decals.push_back({ false, slot, type, size, p });
        },
        [](float, float, float) {},
    };

    const float kHigh = 1600.0f;                       // above the flat ground
    const D3DXVECTOR3 kEast(1.0f, 0.0f, 0.0f);
    const int32_t kOwnerSlot = 10;
    const int32_t kTargetType = 50;                   // a one-box model, 4.5 units a side
}

class ProjectileTest : public EntityHarnessTest
{
protected:
    ProjectileTest()
    {
        m_Settings.m_bPhysics = true;   // the flat ground
        m_Settings.m_StartMs = 10000.0;
    }

    void SetUp() override
    {
        EntityHarnessTest::SetUp();
        m_pHarness->MakeDescriptionList(kMaxEntityTypes);
        g_pImpacts = &m_Impacts;
        g_ProjectileServices = kRecordingServices;
        SetProjectileHitSearch(HIT_SEARCH_GRID);
        ClearProjectiles();
        UpdateProjectiles(&g_GameWorld);   // the driver's own clock starts here
        m_Owner = Entity(kOwnerSlot, kPhysicsWheeled, D3DXVECTOR3(0.0f, kHigh, 0.0f), 0);
    }

    void TearDown() override
    {
        for (const auto& e : m_Entities)
            if (e->m_ID >= 0 && g_pEntities[e->m_ID] == e.get())
                g_pEntities[e->m_ID] = nullptr;
        m_pModel.reset();
        ClearProjectiles();
        ResetVehicleSeats();
        gv_worldspeed = 1.0f;
        gv_friendly_fire = 0.0f;
        g_CurrentGameplayMode = kGameModeVigilante;
        g_ProjectileServices = kGameProjectileServices;
        g_pImpacts = nullptr;
        EntityHarnessTest::TearDown();
    }

    // An entity of the physics type, a box of 4.5 units standing at the
    // position, with 1000 health, in the slot.
    CTestEntity* Entity(int32_t slot, int physics, const D3DXVECTOR3& position, uint8_t team = 1,
                        int32_t type = kTargetType)
    {
        if (!m_pModel)
            MakeModel(0);
        m_Entities.push_back(std::make_unique<CTestEntity>(physics));
        CTestEntity* e = m_Entities.back().get();
        m_pHarness->Place(e, slot, type, position);
        e->m_Team = team;
        e->m_Health = 1000;
        e->UpdateBoundingBox();
        return e;
    }

    // The one-box model of the target type, its triangles of the surface.
    void MakeModel(int32_t surface)
    {
        m_pModel.reset();
        m_pModel = std::make_unique<CTestModel>(kTargetType, 1);
        m_pModel->m_pMesh->m_vBoxMin = D3DXVECTOR3(-10.0f, 0.0f, -10.0f);
        m_pModel->m_pMesh->m_vBoxMax = D3DXVECTOR3(10.0f, 20.0f, 10.0f);
        m_pModel->m_pMesh->m_TextureIds[0][0] = surface;
    }

    void Fire(const D3DXVECTOR3& from, const D3DXVECTOR3& direction, int32_t kind = PROJECTILE_KIND_BULLET,
              int32_t owner = kOwnerSlot, int32_t damage = 25, float speed = 1500.0f)
    {
        AddProjectile(from.x, from.y, from.z, direction.x, direction.y, direction.z, speed, kind, owner, damage);
    }

    void Frames(int count, double ms = 33.0)
    {
        for (int i = 0; i < count; ++i)
        {
            m_pHarness->Advance(ms);
            UpdateProjectiles(&g_GameWorld);
        }
    }

    int Active() const { return CountActiveProjectiles(&g_GameWorld); }

    int CountDecals(bool world, int32_t type) const
    {
        int n = 0;
        for (const ImpactRecord::Decal& d : m_Impacts.decals)
            n += d.world == world && d.type == type ? 1 : 0;
        return n;
    }

    ImpactRecord                              m_Impacts;
    std::unique_ptr<CTestModel>               m_pModel;
    std::vector<std::unique_ptr<CTestEntity>> m_Entities;
    CTestEntity*                              m_Owner = nullptr;
};

// What one bullet does to what it meets, by class, kind and surface: the
// damage is dealt once, the marks and the sound follow the class, and glass
// on a building lets the bullet fly on.
TEST_F(ProjectileTest, ImpactTable)
{
    struct Case
    {
        const char* name;
        int         physics;
        int32_t     kind;
        int32_t     surface;        // the model's material
        int32_t     healthLost;
        bool        stopped;
        int32_t     sound;          // -1 none
        int32_t     decalType;      // -1 none
        float       decalSize;
        int32_t     particleKind;   // one kind the impact must spawn
        int         particles;      // how many of it
    };
    const Case kCases[] = {
        { "car, bullet",          kPhysicsWheeled, 0, 0, 25, true, IMPACT_SURFACE_METAL, 0, 0.66f, 6, 7 },
        { "car glass, bullet",    kPhysicsWheeled, 0, 7, 25, true, IMPACT_SURFACE_GLASS, 4, 0.66f, 14, 24 },
        { "tank, bullet",         kPhysicsTreaded, 0, 0, 0, true, IMPACT_SURFACE_CAR, 0, 0.66f, 6, 7 },
        { "tank, heavy bullet",   kPhysicsTreaded, 1, 0, 25, true, IMPACT_SURFACE_CAR, 0, 1.32f, 6, 7 },
        { "monster, bullet",      kPhysicsMonster, 0, 0, 25, true, IMPACT_SURFACE_BODY, -1, 0.0f, 21, 30 },
        { "building, bullet",     kPhysicsBuilding, 0, 0, 0, true, IMPACT_SURFACE_EARTH, 0, 0.66f, 11, 45 },
        { "building metal",       kPhysicsBuilding, 0, 3, 0, true, IMPACT_SURFACE_METAL, 0, 0.66f, 11, 3 },
        { "building glass",       kPhysicsBuilding, 0, 7, 0, false, IMPACT_SURFACE_GLASS, 4, 0.66f, 14, 24 },
        { "building open part",   kPhysicsBuilding, 0, 9, 0, false, -1, 6, 0.25f, 14, 0 },
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        m_Impacts = ImpactRecord();
        Services().particles.clear();
        MakeModel(c.surface);
        // Tested at 99.5 and then over 99.5 to 149: the whole box in one stretch.
        CTestEntity* target = Entity(20, c.physics, D3DXVECTOR3(120.0f, kHigh - 2.0f, 0.0f));
        Fire(D3DXVECTOR3(50.0f, kHigh, 0.0f), kEast, c.kind);
        Frames(3);
        EXPECT_EQ(target->m_Health, 1000 - c.healthLost);
        EXPECT_EQ(Active(), c.stopped ? 0 : 1);
        if (c.sound >= 0)
        {
            ASSERT_FALSE(m_Impacts.sounds.empty());
            EXPECT_EQ(m_Impacts.sounds[0], c.sound);
        }
        else
            EXPECT_TRUE(m_Impacts.sounds.empty());
        if (c.decalType >= 0)
        {
            ASSERT_EQ(m_Impacts.decals.size(), 1u);
            EXPECT_FALSE(m_Impacts.decals[0].world);
            EXPECT_EQ(m_Impacts.decals[0].slot, 20);
            EXPECT_EQ(m_Impacts.decals[0].type, c.decalType);
            EXPECT_FLOAT_EQ(m_Impacts.decals[0].size, c.decalSize);
        }
        else
            EXPECT_TRUE(m_Impacts.decals.empty());
        EXPECT_EQ(Services().CountParticles(c.particleKind), c.particles);
        ClearProjectiles();
        g_pEntities[20] = nullptr;
    }
}

// A bullet into the ground ends there with a crater decal and a puff of
// dirt; a heavy bullet's are twice as large.
TEST_F(ProjectileTest, GroundHitLeavesADecalAndParticles)
{
    const struct { int32_t kind; float scale; float size; } kCases[] = { { 0, 1.0f, 1.0f }, { 1, 2.0f, 2.0f } };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.kind);
        m_Impacts = ImpactRecord();
        Services().particles.clear();
        Fire(D3DXVECTOR3(300.0f, kFixtureGroundHeight + 30.0f, 300.0f), D3DXVECTOR3(0.0f, -1.0f, 0.0f), c.kind);
        Frames(3);
        EXPECT_EQ(Active(), 0);
        ASSERT_EQ(m_Impacts.decals.size(), 1u);
        EXPECT_TRUE(m_Impacts.decals[0].world);
        EXPECT_EQ(m_Impacts.decals[0].type, 3);
        EXPECT_FLOAT_EQ(m_Impacts.decals[0].size, c.scale);
        EXPECT_NEAR(m_Impacts.decals[0].position.y, kFixtureGroundHeight, 0.5f);
        EXPECT_EQ(Services().CountParticles(10), 1);
        EXPECT_EQ(Services().CountParticles(11), 25);
        ASSERT_EQ(m_Impacts.sounds.size(), 1u);
        EXPECT_EQ(m_Impacts.sounds[0], IMPACT_SURFACE_EARTH);
    }
}

// A shell that lands explodes: the explosion damages what stands near.
TEST_F(ProjectileTest, ShellExplodesOnTheGround)
{
    CTestEntity* near = Entity(21, kPhysicsWheeled, D3DXVECTOR3(330.0f, kFixtureGroundHeight, 300.0f));
    Fire(D3DXVECTOR3(300.0f, kFixtureGroundHeight + 30.0f, 300.0f), D3DXVECTOR3(0.0f, -1.0f, 0.0f),
         PROJECTILE_KIND_SHELL, kOwnerSlot, 1000, 3500.0f);
    Frames(2);
    EXPECT_EQ(Active(), 0);
    EXPECT_LT(near->m_Health, 1000);
    EXPECT_GT(near->m_Health, 0);
}

// The owner's own shots pass through it, wherever they start.
TEST_F(ProjectileTest, OwnersShotsNeverHitIt)
{
    m_Owner->m_vPosition = D3DXVECTOR3(100.0f, kHigh - 2.0f, 0.0f);
    m_Owner->UpdateBoundingBox();
    Fire(D3DXVECTOR3(50.0f, kHigh, 0.0f), kEast);
    Frames(3);
    EXPECT_EQ(m_Owner->m_Health, 1000);
    EXPECT_EQ(Active(), 1);
    EXPECT_TRUE(m_Impacts.sounds.empty());
}

// Only a shared entity that exists hits entities: a local owner, no owner and
// a number outside the table all fly through; the team taken at firing is
// -1 for them.
TEST_F(ProjectileTest, OwnersOutsideTheSharedSlotsHitNoEntity)
{
    CTestEntity* local = Entity(950, kPhysicsWheeled, D3DXVECTOR3(0.0f, kHigh, 50.0f), 2);
    CTestEntity* target = Entity(20, kPhysicsWheeled, D3DXVECTOR3(100.0f, kHigh - 2.0f, 0.0f));
    for (int32_t owner : { 950, -1, -5, 5000, 11 /* empty */ })
    {
        SCOPED_TRACE(owner);
        Fire(D3DXVECTOR3(50.0f, kHigh, 0.0f), kEast, PROJECTILE_KIND_BULLET, owner);
        EXPECT_EQ(g_GameWorld.m_Projectiles[0].m_OwnerTeam, owner == 950 ? 2 : -1);
        Frames(3);
        EXPECT_EQ(target->m_Health, 1000);
        EXPECT_EQ(Active(), 1);
        ClearProjectiles();
    }
    EXPECT_EQ(local->m_Health, 1000);
}

// The whole stretch since the last test is tested: a fast bullet that jumps
// past a target between two tests still hits it, and the nearer of two
// targets on the line takes the hit, with the grid and with the plain scan.
TEST_F(ProjectileTest, NearestHitAlongTheWholeStretch)
{
    CTestEntity* nearTarget = Entity(30, kPhysicsWheeled, D3DXVECTOR3(120.0f, kHigh - 2.0f, 0.0f));
    CTestEntity* farTarget = Entity(29, kPhysicsWheeled, D3DXVECTOR3(140.0f, kHigh - 2.0f, 0.0f));
    for (HitSearch search : { HIT_SEARCH_GRID, HIT_SEARCH_SCAN })
    {
        SCOPED_TRACE(search);
        SetProjectileHitSearch(search);
        nearTarget->m_Health = farTarget->m_Health = 1000;
        Fire(D3DXVECTOR3(50.0f, kHigh, 0.0f), kEast, PROJECTILE_KIND_BULLET, kOwnerSlot, 25, 6000.0f);
        Frames(1, 20.0);   // tested at once: 50 to 170, past both targets
        EXPECT_EQ(Active(), 0);
        EXPECT_EQ(nearTarget->m_Health, 975);
        EXPECT_EQ(farTarget->m_Health, 1000);
    }
}

// Team rules: the owner's side is spared unless friendly fire is on outside
// Bank Heist and Gang War.
TEST_F(ProjectileTest, FriendlyFireTable)
{
    const struct { uint8_t team; float friendlyFire; int32_t mode; bool hurt; } kCases[] = {
        { 1, 0.0f, kGameModeVigilante, true },  { 0, 0.0f, kGameModeVigilante, false },
        { 0, 1.0f, kGameModeVigilante, true },  { 0, 1.0f, kGameModeOpenCity, true },
        { 0, 1.0f, kGameModeBankHeist, false }, { 0, 1.0f, kGameModeGangWar, false },
    };
    CTestEntity* target = Entity(20, kPhysicsWheeled, D3DXVECTOR3(100.0f, kHigh - 2.0f, 0.0f));
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << int(c.team) << " " << c.friendlyFire << " " << c.mode);
        target->m_Health = 1000;
        target->m_Team = c.team;
        gv_friendly_fire = c.friendlyFire;
        g_CurrentGameplayMode = c.mode;
        Fire(D3DXVECTOR3(50.0f, kHigh, 0.0f), kEast);
        Frames(2);
        EXPECT_EQ(Active(), 0);
        EXPECT_EQ(target->m_Health, c.hurt ? 975 : 1000);
    }
}

// Life: 15000 ms of world time, so at world speed 2 a projectile flies twice
// as fast and ends after 7500 ms.
TEST_F(ProjectileTest, LifeFollowsTheWorldSpeed)
{
    const struct { float speed; double lifeMs; } kCases[] = { { 1.0f, 15000.0 }, { 2.0f, 7500.0 } };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.speed);
        gv_worldspeed = c.speed;
        Fire(D3DXVECTOR3(0.0f, 3000.0f, 0.0f), kEast, PROJECTILE_KIND_BULLET, -1, 0, 100.0f);
        Frames(10, 100.0);
        EXPECT_NEAR(g_GameWorld.m_Projectiles[0].m_vPosition.x, 100.0f * c.speed, 0.01f);
        Frames(static_cast<int>(c.lifeMs / 100.0) - 11, 100.0);
        EXPECT_EQ(Active(), 1);
        Frames(1, 100.0);
        EXPECT_EQ(Active(), 0);
    }
    gv_worldspeed = 1.0f;
}

// A shot fired in the city's outer streets (by its ring road, near the
// Vigilante headquarters) flies on; one that crosses the circle at the
// world's edge ends at once, though still inside the world's box.
TEST_F(ProjectileTest, OuterStreetShotsFlyUntilTheWorldEdgeCircle)
{
    const struct { D3DXVECTOR3 start; int active; } kCases[] = {
        { D3DXVECTOR3(-3259.0f, 3000.0f, 7265.0f), 1 },
        { D3DXVECTOR3(8600.0f, 3000.0f, 0.0f), 1 },
        { D3DXVECTOR3(18100.0f, 3000.0f, 18100.0f), 0 },   // 25597 out, inside the world's box
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.start.x);
        ClearProjectiles();
        Fire(c.start, kEast, PROJECTILE_KIND_BULLET, -1, 0, 1500.0f);
        Frames(1);
        EXPECT_EQ(Active(), c.active);
    }
}

// A full pool loses the next shot and keeps the shots in flight.
TEST_F(ProjectileTest, FullPoolDropsTheNewShot)
{
    for (int i = 0; i < kMaxProjectiles; ++i)
        Fire(D3DXVECTOR3(0.0f, 3000.0f, static_cast<float>(i)), kEast, PROJECTILE_KIND_BULLET, -1, 7);
    Fire(D3DXVECTOR3(0.0f, 3000.0f, 0.0f), kEast, PROJECTILE_KIND_SHELL, -1, 999);
    EXPECT_EQ(Active(), kMaxProjectiles);
    for (const Projectile& p : g_GameWorld.m_Projectiles)
        ASSERT_EQ(p.m_Damage, 7);
    EXPECT_FLOAT_EQ(g_GameWorld.m_Projectiles[kMaxProjectiles - 1].m_vPosition.z, kMaxProjectiles - 1.0f);
}

// An owner standing where its target stands pushes the tank along the
// projectile's own way, never by a vector of no length.
TEST_F(ProjectileTest, OwnerOnTheTargetPushesAlongTheShot)
{
    static char body;
    CTestEntity* tank = Entity(20, kPhysicsTreaded, D3DXVECTOR3(100.0f, kHigh - 2.0f, 0.0f));
    tank->m_bUseCharacterBody = true;
    tank->m_pCharacterBody = reinterpret_cast<CCharacterBody*>(&body);   // collects the impulse
    tank->m_vPendingImpulse = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_Owner->m_vPosition = tank->m_vPosition;
    const int32_t hit = UpdateProjectileHits(D3DXVECTOR3(50.0f, kHigh, 0.0f), D3DXVECTOR3(150.0f, kHigh, 0.0f),
                                             kOwnerSlot, PROJECTILE_KIND_HEAVY_BULLET, kEast, 50);
    tank->m_pCharacterBody = nullptr;
    tank->m_bUseCharacterBody = false;
    EXPECT_EQ(hit, 20);
    EXPECT_TRUE(std::isfinite(tank->m_vPendingImpulse.x));
    EXPECT_FLOAT_EQ(tank->m_vPendingImpulse.x, 1000.0f);   // 500 x 2 for a heavy bullet
    EXPECT_FLOAT_EQ(tank->m_vPendingImpulse.y, 0.0f);
}

// The occupants of a hit car take a third of the damage when the stretch
// crosses them; free seat rows and the owner's own row are left alone.
TEST_F(ProjectileTest, VehicleOccupantsTakeAThird)
{
    Entity(20, kPhysicsWheeled, D3DXVECTOR3(100.0f, kHigh - 2.0f, 0.0f));
    CTestEntity* driver = Entity(21, kPhysicsMonster, D3DXVECTOR3(101.0f, kHigh - 2.0f, 0.0f));
    CTestEntity* away = Entity(22, kPhysicsMonster, D3DXVECTOR3(101.0f, kHigh - 2.0f, 300.0f));
    g_SeatTable[0] = SeatEntry{ 20, 21, kSeatDriver };
    g_SeatTable[1] = SeatEntry{ 20, -1, kSeatDriver };     // a row without an occupant
    g_SeatTable[2] = SeatEntry{ 20, 22, kSeatDriver };
    g_SeatTable[3] = SeatEntry{ 20, kOwnerSlot, kSeatDriver };
    Fire(D3DXVECTOR3(50.0f, kHigh, 0.0f), kEast, PROJECTILE_KIND_BULLET, kOwnerSlot, 30);
    Frames(2);
    EXPECT_EQ(driver->m_Health, 990);
    EXPECT_EQ(away->m_Health, 1000);
    EXPECT_EQ(m_Owner->m_Health, 1000);
}

// Water ends a bullet with a splash when it comes before anything else.
TEST_F(ProjectileTest, WaterStopsTheBullet)
{
    const std::vector<D3DXVECTOR3> saved = WaterPhysicsTriangles;
    WaterPhysicsTriangles = { D3DXVECTOR3(0.0f, 1590.0f, -100.0f), D3DXVECTOR3(0.0f, 1590.0f, 100.0f),
                              D3DXVECTOR3(200.0f, 1590.0f, 0.0f) };
    CTestEntity* below = Entity(20, kPhysicsWheeled, D3DXVECTOR3(100.0f, 1570.0f, 0.0f));
    const int32_t hit = UpdateProjectileHits(D3DXVECTOR3(100.0f, 1600.0f, 0.0f), D3DXVECTOR3(100.0f, 1560.0f, 0.0f),
                                             kOwnerSlot, 0, D3DXVECTOR3(0.0f, -1.0f, 0.0f), 25);
    WaterPhysicsTriangles = saved;
    EXPECT_EQ(hit, PROJECTILE_HIT_WATER);
    EXPECT_EQ(below->m_Health, 1000);
    EXPECT_EQ(Services().CountParticles(14), 128);
    ASSERT_EQ(m_Impacts.sounds.size(), 1u);
    EXPECT_EQ(m_Impacts.sounds[0], IMPACT_SURFACE_WATER);
}

// The headquarters' zone: strictly within 12 units in x and z.
TEST(IsNearHeadquarters, TwelveUnitsAroundEachPlacedHeadquarters)
{
    const std::vector<ProceduralBuilding> savedBuildings = g_ProceduralBuildings;
    const SpecialBuildings savedSpecial = g_SpecialBuildings;
    g_ProceduralBuildings.assign(3, ProceduralBuilding{});
    g_ProceduralBuildings[1].x = 100.0f;
    g_ProceduralBuildings[1].z = 200.0f;
    g_ProceduralBuildings[2].x = -500.0f;
    g_SpecialBuildings = SpecialBuildings();
    g_SpecialBuildings.gangHqIndex[1] = 1;
    g_SpecialBuildings.vigilanteHqIndex = 2;
    g_SpecialBuildings.gangHqIndex[0] = 77;   // out of the list: skipped
    const struct { float x, y, z; bool inside; } kCases[] = {
        { 100.0f, 0.0f, 200.0f, true },  { 111.9f, 5000.0f, 200.0f, true }, { 112.0f, 0.0f, 200.0f, false },
        { -500.0f, 0.0f, 11.0f, true },  { 0.0f, 0.0f, 0.0f, false },
    };
    for (const auto& c : kCases)
        EXPECT_EQ(IsNearHeadquarters(c.x, c.y, c.z), c.inside) << c.x << " " << c.z;
    g_ProceduralBuildings = savedBuildings;
    g_SpecialBuildings = savedSpecial;
}

// The city's markers stop a bullet at the nearest of them: a street marker
// marks with an entity-free decal and sparks, a building marker with a world
// decal and dirt. The grids and the scan find the same marker, and a marker
// clear of the stretch is never hit.
TEST_F(ProjectileTest, MarkersStopTheBulletAtTheNearest)
{
    const int32_t kBuildingModel = 188;   // building type 0
    CTestModel buildingModel(kBuildingModel, 1);
    buildingModel.m_pMesh->m_vBoxMin = D3DXVECTOR3(-10.0f, 0.0f, -10.0f);
    buildingModel.m_pMesh->m_vBoxMax = D3DXVECTOR3(10.0f, 20.0f, 10.0f);
    MakeModel(0);
    const FoliageType savedType = g_FoliageTypes[0];
    const int32_t savedFoliage = g_FoliageMarkerCount, savedBuildings = g_BuildingMarkerCount;
    const FoliageMarker savedMarkers[2] = { g_FoliageMarkers[0], g_FoliageMarkers[1] };
    const BuildingMarker savedBuilding = g_BuildingMarkers[0];
    g_FoliageTypes[0].entityModel = kTargetType;
    g_FoliageMarkers[0] = FoliageMarker{ 140.0f, kHigh - 2.0f, 0.0f, 0.0f, 0, {}, 0.0f, 0, 0, 0, 0, 0, 0, 0.0f };
    g_FoliageMarkers[1] = FoliageMarker{ 120.0f, kHigh - 2.0f, 30.0f, 0.0f, 0, {}, 0.0f, 0, 0, 0, 0, 0, 0, 0.0f };
    g_FoliageMarkerCount = 2;
    g_BuildingMarkers[0] = BuildingMarker{};
    g_BuildingMarkers[0].x = 160.0f;
    g_BuildingMarkers[0].y = kHigh - 2.0f;
    g_BuildingMarkers[0].type = 0;
    g_BuildingMarkerCount = 1;
    InvalidateProjectileHitGrid();

    const struct { float fromX; int32_t code; bool worldDecal; int32_t sound; } kCases[] = {
        { 100.0f, PROJECTILE_HIT_MARKER, false, IMPACT_SURFACE_METAL },     // the street marker at 140 first
        { 150.0f, PROJECTILE_HIT_BUILDING, true, IMPACT_SURFACE_EARTH },    // past it: the building marker
    };
    for (HitSearch search : { HIT_SEARCH_GRID, HIT_SEARCH_SCAN })
        for (const auto& c : kCases)
        {
            SCOPED_TRACE(testing::Message() << search << " " << c.fromX);
            SetProjectileHitSearch(search);
            m_Impacts = ImpactRecord();
            const int32_t hit = UpdateProjectileHits(D3DXVECTOR3(c.fromX, kHigh, 0.0f),
                                                     D3DXVECTOR3(c.fromX + 100.0f, kHigh, 0.0f), kOwnerSlot, 0,
                                                     kEast, 25);
            EXPECT_EQ(hit, c.code);
            ASSERT_EQ(m_Impacts.decals.size(), 1u);
            EXPECT_EQ(m_Impacts.decals[0].world, c.worldDecal);
            EXPECT_EQ(m_Impacts.decals[0].slot, -1);
            ASSERT_EQ(m_Impacts.sounds.size(), 1u);
            EXPECT_EQ(m_Impacts.sounds[0], c.sound);
        }

    g_FoliageTypes[0] = savedType;
    g_FoliageMarkers[0] = savedMarkers[0];
    g_FoliageMarkers[1] = savedMarkers[1];
    g_FoliageMarkerCount = savedFoliage;
    g_BuildingMarkers[0] = savedBuilding;
    g_BuildingMarkerCount = savedBuildings;
    InvalidateProjectileHitGrid();
}
