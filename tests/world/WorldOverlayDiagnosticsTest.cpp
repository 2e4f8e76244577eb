// The entity and effect diagnostics of the world overlay pass: which
// entities each group draws, in which colours, the path walk, the field
// shapes, and the values from other tables that are checked before use.
#include "tests/world/WorldOverlayTestFixture.h"

#include "engine/OrientedBox.h"
#include "entities/EntityPath.h"
#include "models/D3DSkinnedMesh.h"
#include "models/EntityRenderRecord.h"
#include "platform/d3d9/D3D9Enums.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/d3d9/GraphicsJournal.h"
#include "world/ControlModes.h"
#include "world/OverlayDiagnostics.h"
#include "world/WeaponDefinition.h"

#include <cmath>

namespace
{
    // An entity whose weapon ray the test sets.
    class CRayEntity : public CTestEntity
    {
    public:
        explicit CRayEntity(int physics) : CTestEntity(physics) {}
        // Fills both origin and direction pairs with fixed vectors, so the trajectory test can
        // count the lines they produce.
        void GetWeaponRay(D3DXVECTOR3* o1, D3DXVECTOR3* d1, D3DXVECTOR3* o2, D3DXVECTOR3* d2) override
        {
            *o1 = D3DXVECTOR3(0, 1, 0);
            *d1 = D3DXVECTOR3(1, 0, 0);
            *o2 = D3DXVECTOR3(0, 2, 0);
            *d2 = D3DXVECTOR3(0, 0, 1);
        }
    };

    void SetBox(CBaseEntity& entity)
    {
        D3DXMATRIX transform;
        D3DXMatrixTranslation(&transform, entity.m_vPosition.x, entity.m_vPosition.y, entity.m_vPosition.z);
        // Sets a box of size (1, 2, 3) at the entity's position, so each box lies around that
        // entity's own x.
        entity.m_Box = OrientedBox(transform, D3DXVECTOR3(1, 2, 3));
    }

    // A path of n + 1 points, point i at (i, 0, 0).
    struct TestPath
    {
        // The path's count is n while n + 1 points are stored, so the walk always has a point at
        // index n, the last one.
        explicit TestPath(int n) : points(n + 1)
        {
            for (int i = 0; i <= n; ++i)
                points[i] = D3DXVECTOR3(static_cast<float>(i), 0, 0);
            path.count = n;
            // The path points into this object's own vector. A copy of a TestPath would still
            // point at the original's points, so keep the object in place while an entity uses it.
            path.points = points.data();
        }
        std::vector<D3DXVECTOR3> points;
        EntityPath               path;
    };

    class ControlledEntity
    {
    public:
        // Swaps the global controlled entity and puts the old one back when the scope ends, so the
        // global is restored even when an ASSERT leaves the test early.
        explicit ControlledEntity(CBaseEntity* entity) : m_pSaved(g_pControlledEntity) { g_pControlledEntity = entity; }
        ~ControlledEntity() { g_pControlledEntity = m_pSaved; }

    private:
        CBaseEntity* m_pSaved;
    };
}

TEST_F(WorldOverlayTest, BoxesLeaveOutDeadSoldiersOnly)
{
    CTestEntity soldier(2), deadSoldier(2), deadVehicle(3);
    m_pHarness->Place(&soldier, 1, 0, D3DXVECTOR3(0, 0, 0));
    m_pHarness->Place(&deadSoldier, 2, 0, D3DXVECTOR3(10, 0, 0));
    m_pHarness->Place(&deadVehicle, 3, 0, D3DXVECTOR3(20, 0, 0));
    // Both entities of kind 2 and 3 are marked dead, but only the dead soldier loses its box. Two
    // boxes of 12 edges each give 24 lines.
    deadSoldier.m_State = deadVehicle.m_State = kStateDead;
    for (CBaseEntity* e : { static_cast<CBaseEntity*>(&soldier), static_cast<CBaseEntity*>(&deadSoldier),
                            static_cast<CBaseEntity*>(&deadVehicle) })
        SetBox(*e);
    gv_debug_entity_obb = 1.0f;
    gv_debug_decals = 1.0f;   // its flush draws the boxes
    Run();
    EXPECT_EQ(CountLines(kEntityBoxColour), 24);
    // The dead soldier stands at x 10, so any box vertex with x between 9 and 11 would have to be
    // part of its box.
    for (const auto& batch : Batches())
        for (const LineVertex& v : batch)
            if (v.m_Colour == kEntityBoxColour)
                EXPECT_NE(v.m_vPosition.x > 9 && v.m_vPosition.x < 11, true) << "the dead soldier's box";
}

TEST_F(WorldOverlayTest, AINavigationLevelsChooseTheirMarks)
{
    CTestEntity vehicle(3), target(1);
    m_pHarness->Place(&vehicle, 1, 0, D3DXVECTOR3(0, 5, 0));
    m_pHarness->Place(&target, 2, 0, D3DXVECTOR3(50, 5, 0));
    TestPath path(5);
    vehicle.m_pPath = &path.path;
    vehicle.m_PathIndex = 0;
    vehicle.m_PathStep = 1;
    vehicle.m_pTarget = &target;
    vehicle.m_bFollowsStreetNodes = true;
    vehicle.m_StreetNode = -1;   // no node: the ground corners are still drawn
    vehicle.m_Size = 40.0f;
    vehicle.m_Team = 1;
    vehicle.m_matOrientation = IdentityMatrix();

    struct Level { float value; int paths; int corners; int targets; };
    // Each level gives the switch value and the expected counts of path, corner and target lines.
    // Levels 1 and 3 draw 4 path lines and the target, level 4 drops the path, and level 5 drops
    // the target as well.
    const Level kLevels[] = { { 1, 4, 0, 1 }, { 3, 4, 0, 1 }, { 4, 0, 0, 1 }, { 5, 0, 0, 0 } };
    for (const Level& level : kLevels)
    {
        SCOPED_TRACE(level.value);
        gv_debug_ai_nav = level.value;
        // Set again each round, so every level starts with no street node.
        vehicle.m_StreetNode = -1;
        Run();
        EXPECT_EQ(CountLines(kPathColour), level.paths);
        EXPECT_EQ(CountLines(kTargetColour), level.targets);
        EXPECT_EQ(CountLines(kTeam1FacingColour), 4) << "the facing line and its cross";
        EXPECT_EQ(CountLines(kGroundCornerColour), 0) << "without a street node";
    }
    // The facing line of a vehicle is 0.225 times its model radius.
    gv_debug_ai_nav = 5.0f;
    Run();
    const LineVertex* facing = FirstLine(kTeam1FacingColour);
    ASSERT_NE(facing, nullptr);
    // The identity orientation faces +z, so the line runs 40 × 0.225 = 9 units along z.
    EXPECT_FLOAT_EQ(facing[1].m_vPosition.z - facing[0].m_vPosition.z, 40.0f * 0.225f);
}

TEST_F(WorldOverlayTest, APathIsWalkedToItsLastPointEvenWithAStepOfZero)
{
    CTestEntity prop(1);
    // Points 0 to 5 lie at x 0 to 5 and the walk starts at index 0.
    m_pHarness->Place(&prop, 1, 0, D3DXVECTOR3(0, 0, 0));
    TestPath path(5);
    prop.m_pPath = &path.path;
    prop.m_PathIndex = 0;
    gv_debug_ai_nav = 1.0f;

    struct Case { uint8_t step; std::vector<float> targets; };
    // A step of 0 gives the same line ends as a step of 1, so the walk still reaches the last
    // point at x 5. A step of 2 ends at 2 and then 5.
    const Case kCases[] = { { 1, { 2, 3, 5, 5 } }, { 0, { 2, 3, 5, 5 } }, { 2, { 2, 5 } } };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(static_cast<int>(c.step));
        prop.m_PathStep = c.step;
        Run();
        std::vector<float> ends;
        for (const auto& batch : Batches())
            for (size_t i = 0; i + 1 < batch.size(); i += 2)
                if (batch[i].m_Colour == kPathColour)
                    ends.push_back(batch[i + 1].m_vPosition.x);
        EXPECT_EQ(ends, c.targets);
    }
}

TEST_F(WorldOverlayTest, GravityFieldsAreRingsOrAFan)
{
    // The alpha byte follows the opacity: 0.5 gives 0x7F, 1 gives 0xFF and 0 gives 0x00. The lower
    // bytes depend on the second argument.
    EXPECT_EQ(GravityFieldColour(0.5f, 2), 0x7F00FF00u);
    EXPECT_EQ(GravityFieldColour(1.0f, 1), 0xFFFF0000u);
    EXPECT_EQ(GravityFieldColour(0.0f, 7), 0x00FFFFFFu);

    // Records 0, 1 and 254 are global. They are saved and cleared here and copied back at the end,
    // so other tests see them unchanged.
    CEntityRenderRecord saved[3] = { g_EntityRenderRecords[0], g_EntityRenderRecords[1], g_EntityRenderRecords[254] };
    for (CEntityRenderRecord* r : { &g_EntityRenderRecords[0], &g_EntityRenderRecords[1], &g_EntityRenderRecords[254] })
        r->m_nKind = 0;
    g_EntityRenderRecords[0].Set(-1, 0, 0, 0, 10.0f, 1, 2, 255);
    g_EntityRenderRecords[0].m_fOpacity = 0.5f;
    // This puts record 254 at x 100 with radius 8. These are the numbers the expected fan end
    // below is built from.
    g_EntityRenderRecords[254].Set(-1, 100, 0, 0, 8.0f, 2, 1, 255);
    gv_debug_grav_fields = 1.0f;
    // The clock is held at 0 so the fan's expected position can be repeated.
    m_World.clock = 0.0f;
    Run();
    // Record 0, drawn at half opacity, gives 360 ring lines.
    EXPECT_EQ(CountLines(0x7F00FF00), 360);
    EXPECT_EQ(CountLines(0xFFFF0000), 4) << "the last record, 254, is a fan";
    const LineVertex* fan = FirstLine(0xFFFF0000);
    ASSERT_NE(fan, nullptr);
    EXPECT_FLOAT_EQ(fan[1].m_vPosition.y, 2.0f);   // a quarter of the radius up
    // 8 × sin 35° ≈ 4.589, so the fan line ends near x 95.411.
    EXPECT_NEAR(fan[1].m_vPosition.x, 100 - 8 * std::sin(35 * 3.14159265f / 180), 1e-3);
    EXPECT_TRUE(AllFinite());
    g_EntityRenderRecords[0] = saved[0];
    g_EntityRenderRecords[1] = saved[1];
    g_EntityRenderRecords[254] = saved[2];
}

TEST_F(WorldOverlayTest, ADecalBoneOutsideTheSkeletonIsNotLookedUp)
{
    CTestEntity vehicle(3);
    m_pHarness->Place(&vehicle, 4, 0, D3DXVECTOR3(100, 0, 0));
    vehicle.m_bInView = true;
    vehicle.m_Ragdoll = -1;
    // The first decal names the vehicle's slot 4 and bone 127. The second names neither.
    m_World.decals = { { D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(0, 1, 0), 4, 127 },
                       { D3DXVECTOR3(5, 0, 0), D3DXVECTOR3(0, 0, 1), -1, -1 } };
    gv_debug_decals = 1.0f;
    Run();
    ASSERT_EQ(CountLines(kDecalNormalColour), 2);
    const LineVertex* onEntity = FirstLine(kOverlayWhite);
    ASSERT_NE(onEntity, nullptr);
    // The bone is ignored; the decal moves with the entity.
    EXPECT_FLOAT_EQ(onEntity[0].m_vPosition.x, 101.0f - 0.5f);
    EXPECT_FLOAT_EQ(onEntity[0].m_vPosition.y, 2.0f);

    vehicle.m_Ragdoll = 0;   // the ragdoll's 36 matrices are not read either
    Run();
    EXPECT_EQ(CountLines(kDecalNormalColour), 2);

    vehicle.m_bInView = false;
    Run();
    EXPECT_EQ(CountLines(kDecalNormalColour), 1) << "a decal on an entity out of view is skipped";
}

TEST_F(WorldOverlayTest, SkeletonsCheckParentsAndTheHeldWeapon)
{
    const int32_t type = 40;
    // Model type 40 gets three joints. Joint 2's parent, 99, does not exist, so only joint 1 gets
    // a bone line. Three joints times three cross lines give 9 white lines.
    CTestModel model(type, 3);
    model.m_pMesh->m_Joints[0].m_Parent = -1;
    model.m_pMesh->m_Joints[1].m_Parent = 0;
    model.m_pMesh->m_Joints[2].m_Parent = 99;   // beyond the model's joints
    CTestEntity soldier(2);
    m_pHarness->Place(&soldier, 1, type, D3DXVECTOR3(0, 0, 0));
    soldier.m_Team = 0;
    // Row 3 of the global weapon table is changed for this test and copied back at the end.
    const WeaponDefinition savedWeapon = g_WeaponTable[3];
    g_WeaponTable[3].m_ViewModel = 7;
    g_WeaponTable[3].m_MuzzleJoint = 2;
    m_World.serverJoint = true;
    gv_debug_entity_bones = 0.5f;

    struct Case { int32_t slot; int32_t weapon; uint16_t viewModel; int crosses; };
    // Each case gives the slot, the weapon id, the view model of row 3 and the number of muzzle
    // crosses expected.
    const Case kCases[] = {
        { 0, 3, 7, 1 },        // a row of the table: the muzzle is marked
        { 12, 3, 7, 1 },       // the slot is limited to 0..7
        { 0, 20, 7, 0 },       // a weapon id past the table
        { 0, -1, 7, 0 },
        { 0, 3, 65535, 0 },    // no view model
        { 0, 3, 9000, 0 },     // a view model past the entity types
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.weapon);
        soldier.m_CurrentSlot = static_cast<int8_t>(c.slot);
        for (InventorySlot& slot : soldier.m_Inventory)
            slot.m_Weapon = -1;
        // This follows the pass's limit: slot 12 writes the weapon into slot 7, which is where the
        // pass reads it.
        soldier.m_Inventory[c.slot < 8 ? c.slot : 7].m_Weapon = c.weapon;
        g_WeaponTable[3].m_ViewModel = c.viewModel;
        // Reset each round, so a reading of 7 afterwards can only come from a ServerJoint call
        // made during this round's pass.
        m_World.serverJointType = -1;
        Run();
        EXPECT_EQ(CountLines(kOverlayWhite), 9) << "a cross per joint";
        EXPECT_EQ(CountLines(kTeam0BoneColour), 1) << "only joint 1 has a parent of the model";
        // Each muzzle cross is three lines.
        EXPECT_EQ(CountLines(kMuzzleCrossColour), 3 * c.crosses);
        if (c.crosses)
            EXPECT_EQ(m_World.serverJointType, 7);
    }
    g_WeaponTable[3] = savedWeapon;
}

TEST_F(WorldOverlayTest, TheLookRayEndsAtItsEndPointWhenNothingIsHit)
{
    CTestEntity soldier(2);
    m_pHarness->Place(&soldier, 3, 0, D3DXVECTOR3(10, 0, 0));
    soldier.m_matOrientation = IdentityMatrix();   // aim axis +z
    ControlledEntity controlled(&soldier);
    gv_render_debuglines = 1.0f;
    Run();
    const LineVertex* hit = FirstLine(kLookHitColour);
    ASSERT_NE(hit, nullptr);
    // The x line of the cross at (10, 8, -15).
    EXPECT_FLOAT_EQ(hit[0].m_vPosition.x, 9.0f);
    EXPECT_FLOAT_EQ(hit[0].m_vPosition.y, 8.0f);
    EXPECT_FLOAT_EQ(hit[0].m_vPosition.z, -15.0f);
    EXPECT_TRUE(AllFinite());
}

TEST_F(WorldOverlayTest, TrajectoriesAreDepthTestedAndAtTwoOnlyTheControlledEntitys)
{
    CRayEntity soldier(2), vehicle(4);
    m_pHarness->Place(&soldier, 1, 0, D3DXVECTOR3(0, 0, 0));
    m_pHarness->Place(&vehicle, 2, 0, D3DXVECTOR3(0, 0, 0));
    gv_debug_trajectory = 1.0f;
    Run();
    // At level 1 the rays of both entities are drawn: two weapon-ray lines and one aim-ray line.
    EXPECT_EQ(CountLines(kWeaponRayColour), 2);
    EXPECT_EQ(CountLines(kAimRayColour), 1);

    gv_debug_trajectory = 2.0f;
    Run();
    // At level 2, with no entity controlled, nothing is drawn. Depth testing is still turned on
    // and then off again.
    EXPECT_EQ(TotalLines(), 0);
    CGraphicsJournal& journal = *m_pHarness->Journal();
    const int on = journal.Find("SetRenderState", { D3DRS_ZENABLE, 1 });
    const int off = journal.Find("SetRenderState", { D3DRS_ZENABLE, 0 }, on);
    EXPECT_TRUE(on >= 0 && off > on) << journal.Dump();

    ControlledEntity controlled(&vehicle);
    Run();
    // Once the vehicle is controlled, only its ray remains: one weapon line and no aim line.
    EXPECT_EQ(CountLines(kWeaponRayColour), 1);
    EXPECT_EQ(CountLines(kAimRayColour), 0);
}

TEST_F(WorldOverlayTest, ReceivedPositionsNeedAConnection)
{
    CTestEntity vehicle(3);
    m_pHarness->Place(&vehicle, 9, 0, D3DXVECTOR3(0, 0, 0));
    vehicle.m_bUseVehicle = true;
    gv_debug_server_client_positions = 1.0f;
    gv_render_debuglines = 1.0f;   // its flushes draw the group
    Run();
    // Until Connected returns true, no received position is drawn.
    EXPECT_EQ(CountLines(kReceivedLineColour), 0);
    m_World.connected = true;
    Run();
    EXPECT_EQ(CountLines(kReceivedLineColour), 1);
    // The test's Received gives every slot a position, so the vehicle gets one line and a
    // three-line cross.
    EXPECT_EQ(CountLines(kPhysicsBodyCrossColour), 3);
}
