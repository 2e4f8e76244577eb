// tests/physics/HavokStaticGeometryTest.cpp
//
// Collision geometry from models: which groups make the hull and the static
// triangles, degenerate triangles, triangles that follow a keyframed joint,
// the prop hull cache, and fast props against walls of triangles.
#include "tests/support/PhysicsTestWorld.h"

#include "models/MS3DWriter.h"
#include "physics/Havok.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/physics/FakePhysicsOwners.h"
#include "physics/PropBuoyancyAction.h"

#include <btBulletDynamicsCommon.h>

#include <cstring>

namespace
{
const int kBuildingType = 188;
const int kPropType = 40;

// The axis-aligned extent of a hull along x.
float HullHalfWidth(btConvexShape* shape)
{
    // The AABB includes the margin on each side, so half its width minus one margin is the hull's
    // own half width. For a box from -1 to 1 with margin m, the half width is (1 + m) - m = 1.
    btVector3 low, high;
    shape->getAabb(btTransform::getIdentity(), low, high);
    return (high.x() - low.x()) * 0.5f - shape->getMargin();
}

}   // namespace

class HavokStaticGeometryTest : public PhysicsWorldTest
{
};

TEST_F(HavokStaticGeometryTest, TheFirstCollisionGroupAloneDescribesTheModel)
{
    struct Case
    {
        const char* name;
        const char* firstGroup;
        const char* secondGroup;
        float       hullHalfWidth;     // the first box is 2 wide, the second 6
        int         staticTriangles;
    };
    // With "*collision" first, the hull is that 2-wide box (half width 1) and its 12 triangles (6
    // faces × 2) become static. With no collision group, the hull spans both boxes (half width 3)
    // and nothing is static. With "*collision" second, the hull is again the first box, and no
    // triangles are static.
    const Case kCases[] = {
        { "a collision group first", "*collision", "walls", 1.0f, 12 },
        { "no collision group", "walls", "roof", 3.0f, 0 },
        { "a collision group that is not first", "walls", "*collision", 1.0f, 0 },
    };
    for (const Case& c : kCases)
    {
        MS3DFileData file;
        AddTestBox(&file, c.firstGroup, -1, 0, -1, 1, 2, 1);
        AddTestBox(&file, c.secondGroup, -3, 0, -3, 3, 2, 3);
        CTestEntityModel model(kBuildingType, file);
        btConvexShape* hull = CHavok::CreateModelConvexShape(kBuildingType, 0.0f, -1, 1, 1, 1);
        ASSERT_NE(hull, nullptr) << c.name;
        EXPECT_NEAR(HullHalfWidth(hull), c.hullHalfWidth, 1e-3f) << c.name;
        delete hull;
        EXPECT_EQ(AddWorldCollisionTriShape(-1, kBuildingType, 0, 0, 0, 1, 1, 1, false, IdentityMatrix()),
                  c.staticTriangles) << c.name;
        // Clears the world between cases so one case's triangles do not count in the next.
        CHavok::ResetWorld();
    }
}

TEST_F(HavokStaticGeometryTest, AHullOfOneBoneTakesOnlyItsVertices)
{
    MS3DFileData file;
    const float origin[3] = { 0, 0, 0 };
    int root = CMS3DWriter::AddJoint(&file, "root", "", origin);
    // Both joints sit at the origin, and arm is the child of root. The body box (2 wide) is
    // skinned to root and the 10-wide arm box to arm.
    int arm = CMS3DWriter::AddJoint(&file, "arm", "root", origin);
    AddTestBox(&file, "body", -1, 0, -1, 1, 2, 1, root);
    AddTestBox(&file, "arm", -5, 0, -1, 5, 1, 1, arm);
    CTestEntityModel model(kPropType, file);
    // The hull for bone arm uses only the arm box's vertices: half width 5, times the x scale of
    // 2, gives 10.
    btConvexShape* hull = CHavok::CreateModelConvexShape(kPropType, 0.0f, arm, 2, 1, 1);
    ASSERT_NE(hull, nullptr);
    EXPECT_NEAR(HullHalfWidth(hull), 10.0f, 1e-3f);
    delete hull;
    // Bone 7 does not exist, so there is no hull. kBuildingType has no model once the earlier
    // loop's models are gone, so that call fails with a log line.
    EXPECT_EQ(CHavok::CreateModelConvexShape(kPropType, 0.0f, 7, 1, 1, 1), nullptr);
    EXPECT_EQ(CHavok::CreateModelConvexShape(kBuildingType, 0.0f, -1, 1, 1, 1), nullptr);   // no model
    EXPECT_TRUE(ConsoleHas("invalid source model! Model 188"));
}

TEST_F(HavokStaticGeometryTest, ADegenerateTriangleIsSkippedAndCounted)
{
    MS3DFileData file;
    AddTestBox(&file, "*collision", -10, 0, -10, 10, 20, 10);
    // A triangle with two equal corners at the end of the collision group.
    MS3DTriangle bad = file.triangles[0];
    bad.vertexIndices[2] = bad.vertexIndices[1];
    file.triangles.push_back(bad);
    file.groups[0].triangleIndices.push_back(static_cast<uint16_t>(file.triangles.size() - 1));
    file.triangles.back().groupIndex = 0;
    CTestEntityModel model(kBuildingType, file);
    // The counter is reset so it counts only the triangles added by this call.
    CHavok::m_nStaticTriangles = 0;
    // With scale 0.225 the 20-wide box's +x face lies at x 100 + 10 × 0.225 = 102.25. A point 2
    // units above the base at 1523.5 is within the scaled height of 4.5, so it touches that face's
    // two triangles.
    EXPECT_EQ(AddWorldCollisionTriShape(-1, kBuildingType, 100, 1523.5f, 50, 0.225f, 0.225f, 0.225f, true,
                                        IdentityMatrix()),
              12);
    EXPECT_EQ(CHavok::m_nStaticTriangles, 12);
    EXPECT_EQ(CountStaticTriangles(), 12);
    EXPECT_TRUE(ConsoleHas("WARNING: found 1 degenerate triangles in model"));
    // The triangles stand where the building does, scaled.
    EXPECT_EQ(TrianglesAt(btVector3(100 + 10 * 0.225f, 1523.5f + 2, 50)), 2);
}

TEST_F(HavokStaticGeometryTest, KeyframedTrianglesFollowTheirOwnersJoint)
{
    MS3DFileData file;
    const float origin[3] = { 0, 0, 0 };
    int door = CMS3DWriter::AddJoint(&file, "keyframed", "", origin);
    AddTestBox(&file, "*collision", -1, 0, -1, 1, 2, 1, door);
    CTestEntityModel model(kBuildingType, file);
    CFakePhysicsOwners owners;
    CFakePhysicsOwners::Owner& holder = owners.Place(910, kBuildingType, D3DXVECTOR3(10, 1523.5f, 10));
    // Passing owner slot 910 makes the triangles follow that owner. Each of the 12 triangles
    // becomes its own kinematic body in m_KeyframedBodies.
    EXPECT_EQ(AddWorldCollisionTriShape(910, kBuildingType, 10, 1523.5f, 10, 1, 1, 1, false, IdentityMatrix()), 12);
    ASSERT_EQ(CHavok::m_KeyframedBodies.size(), 12u);
    btRigidBody* body = CHavok::m_KeyframedBodies[0].m_pBody;
    EXPECT_TRUE(body->isKinematicObject());

    // Moves bone 0 by 40 and advances the clock 16 ms. The test expects the triangle body at x 10
    // + 0.225 × 40 = 19.
    D3DXMatrixTranslation(&holder.m_BoneMatrices[0], 40.0f, 0.0f, 0.0f);
    m_Clock.m_Now += 16.0;
    CHavok::UpdateKeyframedBodies();
    EXPECT_NEAR(body->getWorldTransform().getOrigin().x(), 10 + 0.225f * 40.0f, 1e-3f);

    // The slot is reused by another owner: the triangles no longer follow it.
    const int32_t holderID = holder.m_Record.m_UniqueID;
    // holderID is read before this Place because Place replaces the owner at slot 910. The new
    // owner would also default to id 1000 + 910, so it is given holderID + 1 to count as a
    // different entity.
    CFakePhysicsOwners::Owner& other = owners.Place(910, kBuildingType);
    other.m_Record.m_UniqueID = holderID + 1;
    D3DXMatrixTranslation(&other.m_BoneMatrices[0], 400.0f, 0.0f, 0.0f);
    m_Clock.m_Now += 16.0;
    CHavok::UpdateKeyframedBodies();
    // The body stays at x 19 even though the new owner's bone moved 400.
    EXPECT_NEAR(body->getWorldTransform().getOrigin().x(), 10 + 0.225f * 40.0f, 1e-3f);

    // Two updates in one millisecond and a bone beyond the skeleton move nothing wildly.
    CFakePhysicsOwners::Owner& back = owners.Place(910, kBuildingType, D3DXVECTOR3(10, 1523.5f, 10));
    // The original id is back, so this owner is followed again. Then a bone index of 99, beyond
    // the one-joint skeleton, and two updates with no clock advance between them must still leave
    // a finite position.
    back.m_Record.m_UniqueID = holderID;
    D3DXMatrixTranslation(&back.m_BoneMatrices[0], 40.0f, 0.0f, 0.0f);
    model.m_pMesh->m_SourceVertices[0].boneIndices[0] = 99.0f;
    CHavok::UpdateKeyframedBodies();
    CHavok::UpdateKeyframedBodies();
    CHavok::StepBy(0.016);
    EXPECT_TRUE(std::isfinite(body->getWorldTransform().getOrigin().x()));
}

TEST_F(HavokStaticGeometryTest, PropHullsAreCachedByType)
{
    MS3DFileData file;
    AddTestBox(&file, "*collision", -1, -1, -1, 1, 1, 1);
    const int kHighType = 300;   // beyond the first 256 types
    CTestEntityModel model(kHighType, file);
    // Mode 2 never builds a hull.
    EXPECT_EQ(CHavok::AddPropBody(2, kHighType, -1, 0, 0, 0, 1, 1, false, 1, 1, 1, 0.05f, -1, 0, 1600, 0, 1, 0, 0, 0, 1),
              nullptr);
    // The mode 2 call with no cached hull adds no body, so only the one body already in the world,
    // the ground, is counted.
    EXPECT_EQ(CHavok::CountBodies(), 1);
    btRigidBody* first =
        CHavok::AddPropBody(1, kHighType, -1, 0, 0, 0, 1, 1, false, 1, 1, 1, 0.05f, -1, 0, 1600, 0, 1, 0, 0, 0, 1);
    ASSERT_NE(first, nullptr);
    btRigidBody* second =
        CHavok::AddPropBody(2, kHighType, -1, 0, 0, 0, 1, 1, false, 1, 1, 1, 0.05f, -1, 50, 1600, 0, 1, 0, 0, 0, 0);
    ASSERT_NE(second, nullptr);
    // Mode 2 reuses the hull cached by the mode 1 call, so both bodies share one shape.
    EXPECT_EQ(first->getCollisionShape(), second->getCollisionShape());
    // Mode 0 replaces the cached hull; the bodies keep theirs and go on.
    btRigidBody* third =
        CHavok::AddPropBody(0, kHighType, -1, 0, 0, 0, 1, 1, false, 1, 1, 1, 0.05f, -1, 100, 1600, 0, 1, 0, 0, 0, 1);
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third->getCollisionShape(), first->getCollisionShape());
    // The world is stepped with all three bodies, then again after the two sharing the replaced
    // hull are removed, so that hull must stay usable by them until removal.
    CHavok::StepBy(0.1);
    CHavok::RemoveBody(first);
    CHavok::RemoveBody(second);
    CHavok::StepBy(0.1);
    // Types kShapeCacheSize and -1 are outside the cache and give no body.
    EXPECT_EQ(CHavok::AddPropBody(1, CHavok::kShapeCacheSize, -1, 0, 0, 0, 1, 1, false, 1, 1, 1, 0.05f, -1,
                                  0, 1600, 0, 1, 0, 0, 0, 1),
              nullptr);
    EXPECT_EQ(CHavok::AddPropBody(1, -1, -1, 0, 0, 0, 1, 1, false, 1, 1, 1, 0.05f, -1, 0, 1600, 0, 1, 0, 0, 0, 1),
              nullptr);
}

TEST_F(HavokStaticGeometryTest, OnlyFloatingPropsGetBuoyancy)
{
    MS3DFileData file;
    AddTestBox(&file, "*collision", -1, -1, -1, 1, 1, 1);
    CTestEntityModel floating(kPropType, file);
    CTestEntityModel sinking(75, file);
    struct Case { int type; bool fixed; bool action; };
    // Type 40 floats and type 75 does not, though both use the same box. A buoyancy action is
    // added only for a floating prop that is not fixed. Every prop gets a listener.
    const Case kCases[] = { { kPropType, false, true }, { kPropType, true, false }, { 75, false, false } };
    for (const Case& c : kCases)
    {
        btRigidBody* body = CHavok::AddPropBody(1, c.type, -1, 0, 0, 0, 1, 1, c.fixed, 1, 1, 1, 0.05f, -1,
                                                0, 1600, 0, 1, 0, 0, 0, 1);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(CHavok::GetBodyInfo(body)->m_pAction != nullptr, c.action) << c.type << " " << c.fixed;
        EXPECT_NE(CHavok::GetBodyInfo(body)->m_pListener, nullptr);
    }
}

TEST_F(HavokStaticGeometryTest, BodyOperationsIgnoreAMissingBody)
{
    // Every call takes a null body. Setters must return without effect, which leaves this rotation
    // at identity. Getters return zero positions, identity matrices, and for linear velocity the
    // small non-zero y shown below.
    D3DXMATRIX rotation = IdentityMatrix();
    CHavok::RemoveBody(nullptr);
    CHavok::SetBodyPosition(nullptr, 1, 2, 3);
    CHavok::SetBodyRotation(rotation, nullptr);
    CHavok::SetBodyLinearVelocity(nullptr, 1, 2, 3);
    CHavok::AddBodyAngularVelocity(nullptr, 1, 2, 3);
    CHavok::ApplyBodyImpulse(1, 2, 3, 0, 0, 0, nullptr, true);
    CHavok::ApplyBodyAngularImpulse(nullptr, 1, 2, 3);
    EXPECT_EQ(CHavok::GetBodyPosition(nullptr), D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(CHavok::GetEntityBodyPosition(nullptr), D3DXVECTOR3(0, 0, 0));
    EXPECT_TRUE(D3DXMatrixIsIdentity(&rotation));
    D3DXMATRIX m = CHavok::GetEntityBodyRotationMatrix(nullptr);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&m));
    m = CHavok::GetBoneMatrix(nullptr);
    EXPECT_TRUE(D3DXMatrixIsIdentity(&m));
    EXPECT_EQ(CHavok::GetBodyLinearVelocity(nullptr), D3DXVECTOR3(0, 0.000001f, 0));
}

TEST_F(HavokStaticGeometryTest, BodyOperationsMoveAndReadTheBody)
{
    MS3DFileData file;
    AddTestBox(&file, "*collision", -1, -1, -1, 1, 1, 1);
    CTestEntityModel model(kPropType, file);
    // A zero rotation leaves the prop upright instead of collapsing it.
    btRigidBody* body = CHavok::AddPropBody(1, kPropType, -1, 0, 0, 0, 1, 1, false, 1, 1, 1, 0.05f, -1,
                                            5, 1600, 6, 1, 0, 0, 0, 0);
    // The 15th to 17th arguments place the prop at (5, 1600, 6). The last four are all zero, and
    // the prop still reads upright, with m[0][0] of 1.
    ASSERT_NE(body, nullptr);
    D3DXMATRIX m = CHavok::GetBoneMatrix(body);
    EXPECT_NEAR(m.m[0][0], 1.0f, 1e-5f);
    EXPECT_EQ(CHavok::GetBodyPosition(body), D3DXVECTOR3(5, 1600, 6));
    D3DXMATRIX yaw;
    // A quarter turn about y; the body's bone matrix must match D3DX's upper 3×3 for it.
    D3DXMatrixRotationY(&yaw, 1.5707963f);
    CHavok::SetBodyRotation(yaw, body);
    m = CHavok::GetBoneMatrix(body);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(m.m[r][c], yaw.m[r][c], 1e-5f) << r << c;
    CHavok::SetBodyPosition(body, 7, 1700, 8);
    EXPECT_EQ(CHavok::GetBodyPosition(body), D3DXVECTOR3(7, 1700, 8));
    CHavok::SetBodyLinearVelocity(body, 1, 0, 0);
    EXPECT_EQ(CHavok::GetBodyLinearVelocity(body), D3DXVECTOR3(1, 0, 0));
    CHavok::AddBodyAngularVelocity(body, 0, 10, 0);
    EXPECT_NEAR(CHavok::GetBodyAngularVelocity(body).y, 9.0f, 1e-4f);
}

// A small prop thrown at a wall of static triangles stops at the wall, however
// fast it flies (props reach 3000 units a second).
TEST_F(HavokStaticGeometryTest, AFastPropStopsAtAWallOfTriangles)
{
    MS3DFileData wall;
    // The wall box is 2 thick, 80 tall and 80 deep. Placed at x 40, its faces lie at x 39 and 41.
    // The 1-wide prop starts at x 0, y 1563.5, which is 40 above the wall's base, halfway up the
    // wall.
    AddTestBox(&wall, "*collision", -1, 0, -40, 1, 80, 40);
    CTestEntityModel wallModel(kBuildingType, wall);
    MS3DFileData box;
    AddTestBox(&box, "*collision", -0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f);
    CTestEntityModel boxModel(kPropType, box);
    const float wallX = 40.0f;
    ASSERT_GT(AddWorldCollisionTriShape(-1, kBuildingType, wallX, 1523.5f, 0, 1, 1, 1, false, IdentityMatrix()), 0);
    const float kSpeeds[] = { 150.0f, 500.0f, 1000.0f, 3000.0f };
    for (float speed : kSpeeds)
    {
        btRigidBody* prop = CHavok::AddPropBody(1, kPropType, -1, 0, 0, 0, 1, 1.0f, false, 1, 1, 1, 0.05f, -1,
                                                0.0f, 1563.5f, 0.0f, 1, 0, 0, 0, 1);
        ASSERT_NE(prop, nullptr);
        CHavok::SetBodyLinearVelocity(prop, speed, 0.0f, 0.0f);
        for (int i = 0; i < 30; ++i)
            CHavok::StepBy(CHavok::kFixedStep);
        // The prop's centre must stay short of 39, the wall's near face. A prop that tunnels
        // through would end past it.
        EXPECT_LT(CHavok::GetBodyPosition(prop).x, wallX - 1.0f) << speed;
        // Each speed's prop is removed so the next one flies alone.
        CHavok::RemoveBody(prop);
    }
}

// A building's fixed triangles are one body; a hit on it still finds the
// model triangle it struck, through the hit's triangle index.
TEST_F(HavokStaticGeometryTest, AHitFindsTheModelTriangleItStruck)
{
    MS3DFileData file;
    AddTestBox(&file, "*collision", -10, 0, -10, 10, 20, 10);
    CTestEntityModel model(kBuildingType, file);
    ASSERT_EQ(AddWorldCollisionTriShape(-1, kBuildingType, 100, 1523.5f, 50, 1, 1, 1, false, IdentityMatrix()), 12);
    // All 12 triangles make up one body, so a hit alone cannot tell which model triangle it
    // struck.
    EXPECT_EQ(CHavok::CountBodies(), 2);   // the ground and one building

    struct TriangleRay : btCollisionWorld::ClosestRayResultCallback
    {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
        {
            // Records the triangle index from the shape info of the hit reported to this callback,
            // or -1 if there is none, then lets the closest-hit logic run.
            m_Triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
        }
        int m_Triangle = -1;
    };
    // Down onto the roof, and sideways into the +x wall.
    struct Case { btVector3 from, to; int axis; float side; };
    // The roof ray at (103, 52) drops onto the box top, so the struck triangle's corners all have
    // model y 20. The side ray at y 1530 travels toward -x into the face at model x 10.
    const Case kCases[] = {
        { btVector3(103, 1600, 52), btVector3(103, 1500, 52), 1, 20.0f },
        { btVector3(150, 1530, 51), btVector3(100, 1530, 51), 0, 10.0f },
    };
    for (const Case& c : kCases)
    {
        TriangleRay ray(c.from, c.to);
        ray.m_collisionFilterGroup = kLayerVehicle;   // as a wheel's ray, which meets static geometry
        CHavok::m_pWorld->rayTest(c.from, c.to, ray);
        ASSERT_TRUE(ray.hasHit());
        ASSERT_STREQ(CHavok::GetBodyName(ray.m_collisionObject), kBodyNameStaticGeometry);
        // Maps the hit's triangle index to a position in group 0's triangle list, which indexes
        // file.triangles.
        const int source = CHavok::GetStaticTriangleSource(ray.m_collisionObject, ray.m_Triangle);
        ASSERT_GE(source, 0);
        const MS3DTriangle& struck = file.triangles[file.groups[0].triangleIndices[static_cast<size_t>(source)]];
        for (uint16_t corner : struck.vertexIndices)
            EXPECT_FLOAT_EQ(file.vertices[corner].position[c.axis], c.side) << c.axis;
    }
    // The first object in the world's array is not a static triangle body here, so it has no
    // source triangle and returns -1.
    EXPECT_EQ(CHavok::GetStaticTriangleSource(CHavok::m_pWorld->getCollisionObjectArray()[0], 0), -1);
}
